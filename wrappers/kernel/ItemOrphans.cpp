// Items that belong to nobody and items once met in a holder, in one table
// under one lock: any thread notes an orphan, the application's thread looks
// items up there when no live holder holds them.
#include "ItemOrphans.h"

#include <QtGui/QStandardItem>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QTreeWidgetItem>

#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "LastingTables.h"

namespace kvqt::members {

namespace {

using owners::kKinds;

struct OrphanTable {
    std::mutex lock;
    std::unordered_set<const void*> items[kKinds];
    std::atomic<size_t> count{0};  // in every set: while none, no look-up takes the lock
    // Undo commands met in a stack, layout items met in a layout: one no
    // holder holds any more was deleted.
    std::unordered_set<const void*> met[kKinds];
};

// Lasting: items outlive the plug-in's statics.
OrphanTable& TheOrphans() { return LastingTable<OrphanTable>(); }

bool InTree(const QTreeWidgetItem* root, const void* item)
{
    if (!root) return false;
    if (root == item) return true;
    for (int i = 0, n = root->childCount(); i < n; ++i)
        if (InTree(root->child(i), item)) return true;
    return false;
}

bool InStandard(const QStandardItem* root, const void* item)
{
    if (!root) return false;
    if (root == item) return true;
    for (int r = 0, rows = root->rowCount(), columns = root->columnCount(); r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (InStandard(root->child(r, c), item)) return true;
    return false;
}

bool InOrphan(ItemKind kind, const void* root, const void* item)
{
    if (root == item) return true;
    if (kind == ItemKind::Tree) return InTree(static_cast<const QTreeWidgetItem*>(root), item);
    if (kind == ItemKind::Standard) return InStandard(static_cast<const QStandardItem*>(root), item);
    return false;
}

}  // namespace

namespace owners {

void MeetItem(ItemKind kind, const void* item)
{
    OrphanTable& o = TheOrphans();
    std::lock_guard<std::mutex> hold(o.lock);
    o.met[int(kind)].insert(item);
}

bool WasMet(ItemKind kind, const void* item)
{
    OrphanTable& o = TheOrphans();
    std::lock_guard<std::mutex> hold(o.lock);
    return o.met[int(kind)].count(item) != 0;
}

bool AmongOrphans(ItemKind kind, const void* item)
{
    OrphanTable& o = TheOrphans();
    std::vector<const void*> roots;
    {
        std::lock_guard<std::mutex> hold(o.lock);
        const auto& set = o.items[int(kind)];
        if (set.count(item)) return true;
        if (kind != ItemKind::Tree && kind != ItemKind::Standard) return false;
        roots.assign(set.begin(), set.end());
    }
    for (const void* root : roots)
        if (InOrphan(kind, root, item)) return true;
    return false;
}

}  // namespace owners

void NoteOrphan(ItemKind kind, const void* item) noexcept
{
    OrphanTable& o = TheOrphans();
    // A layout taken out of its layout is no orphan: nothing would tell when
    // it is deleted (its QLayout exposer serves it while it lives).
    if (kind == ItemKind::LayoutItem && item && const_cast<QLayoutItem*>(static_cast<const QLayoutItem*>(item))->layout())
        return;
    try {
        std::lock_guard<std::mutex> hold(o.lock);
        if (o.items[int(kind)].insert(item).second) ++o.count;
    } catch (...) {
        // Unknown, the item is refused later: safe.
    }
}

bool TakeOrphan(ItemKind kind, const void* item) noexcept
{
    OrphanTable& o = TheOrphans();
    if (o.count.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> hold(o.lock);
    if (o.items[int(kind)].erase(item) == 0) return false;
    --o.count;
    return true;
}

}  // namespace kvqt::members
