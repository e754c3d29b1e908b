// Who holds an item of an item widget or of a standard item model, and
// whether an item pointer a script hands over is still a live item.
//
// Items are no QObjects, so nothing tells when one is freed with its widget
// or model. An item counts as live only when it is found, by comparing
// pointers and never reading through the one asked about, among the items of
// a live holder on the application's thread, or among the items that belong
// to nobody (taken out or cloned through a member) and their children.
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtCore/QAbstractProxyModel>
#include <QtWidgets/private/qtreewidget_p.h>
#include <QtWidgets/private/qtreewidgetitemiterator_p.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "MemberKernel.h"

namespace kvqt::members {

namespace {

// An iterator's tree model is private to Qt; reached by the members' names
// (an explicit instantiation may name private members).
template <auto Member, class Tag>
struct Reach {
    friend constexpr auto Get(Tag) { return Member; }
};
struct IteratorData {
    friend constexpr auto Get(IteratorData);
};
struct IteratorModel {
    friend constexpr auto Get(IteratorModel);
};
template struct Reach<&QTreeWidgetItemIterator::d_ptr, IteratorData>;
template struct Reach<&QTreeWidgetItemIteratorPrivate::m_model, IteratorModel>;

QObject* ModelOf(const QTreeWidgetItemIterator* it) noexcept
{
    const QTreeWidgetItemIteratorPrivate* d = (it->*Get(IteratorData{})).data();
    return d ? static_cast<QObject*>(d->*Get(IteratorModel{})) : nullptr;
}

constexpr int kKinds = int(ItemKind::Standard) + 1;

struct OrphanTable {
    std::mutex lock;
    std::unordered_set<const void*> items[kKinds];
    // Where each item was found last: looked at first next time.
    std::unordered_map<const void*, QPointer<QObject>> lastHolder;
};

// Never freed: items outlive the plug-in's statics.
OrphanTable& TheOrphans()
{
    static OrphanTable* orphans = new OrphanTable;
    return *orphans;
}

// ---- searching a holder ---------------------------------------------------------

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

bool Holds(ItemKind kind, QObject* holder, const void* item)
{
    switch (kind) {
    case ItemKind::List:
        if (auto* list = qobject_cast<QListWidget*>(holder)) {
            for (int i = 0, n = list->count(); i < n; ++i)
                if (list->item(i) == item) return true;
        }
        return false;
    case ItemKind::Table:
        if (auto* table = qobject_cast<QTableWidget*>(holder)) {
            const int rows = table->rowCount(), columns = table->columnCount();
            if (table->itemPrototype() == item) return true;
            for (int c = 0; c < columns; ++c)
                if (table->horizontalHeaderItem(c) == item) return true;
            for (int r = 0; r < rows; ++r) {
                if (table->verticalHeaderItem(r) == item) return true;
                for (int c = 0; c < columns; ++c)
                    if (table->item(r, c) == item) return true;
            }
        }
        return false;
    case ItemKind::Tree:
        if (auto* tree = qobject_cast<QTreeWidget*>(holder))
            return tree->headerItem() == item || InTree(tree->invisibleRootItem(), item);
        return false;
    case ItemKind::Standard:
        if (auto* model = qobject_cast<QStandardItemModel*>(holder)) {
            if (model->itemPrototype() == item) return true;
            for (int c = 0, n = model->columnCount(); c < n; ++c)
                if (model->horizontalHeaderItem(c) == item) return true;
            for (int r = 0, n = model->rowCount(); r < n; ++r)
                if (model->verticalHeaderItem(r) == item) return true;
            return InStandard(model->invisibleRootItem(), item);
        }
        return false;
    default:
        return false;
    }
}

bool Here(QObject* o) noexcept
{
    return o && winplat_QObjectState(o) != WINPLAT_QOBJECT_GONE && o->thread() == QThread::currentThread() &&
           ObjectAliveHere(o);
}

void AddModel(QAbstractItemModel* model, std::vector<QObject*>& out)
{
    // Through proxies to the model they show.
    for (int depth = 0; model && depth < 16; ++depth) {
        if (qobject_cast<QStandardItemModel*>(model)) {
            out.push_back(model);
            return;
        }
        auto* proxy = qobject_cast<QAbstractProxyModel*>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
}

// The live holders of items of that kind on this (the application's) thread.
std::vector<QObject*> Holders(ItemKind kind)
{
    std::vector<QObject*> out;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (!Here(w)) continue;
        switch (kind) {
        case ItemKind::List:
            if (qobject_cast<QListWidget*>(w)) out.push_back(w);
            break;
        case ItemKind::Table:
            if (qobject_cast<QTableWidget*>(w)) out.push_back(w);
            break;
        case ItemKind::Tree:
            if (qobject_cast<QTreeWidget*>(w)) out.push_back(w);
            break;
        case ItemKind::Standard:
            // Standard models are found where views and combo boxes show
            // them, among a window's children and the application's.
            if (auto* view = qobject_cast<QAbstractItemView*>(w)) AddModel(view->model(), out);
            if (auto* combo = qobject_cast<QComboBox*>(w)) AddModel(combo->model(), out);
            if (w->isWindow())
                for (auto* m : w->findChildren<QStandardItemModel*>()) out.push_back(m);
            break;
        default:
            break;
        }
    }
    if (kind == ItemKind::Standard && QCoreApplication::instance())
        for (auto* m : QCoreApplication::instance()->findChildren<QStandardItemModel*>()) out.push_back(m);
    return out;
}

bool InOrphan(ItemKind kind, const void* root, const void* item)
{
    if (root == item) return true;
    if (kind == ItemKind::Tree) return InTree(static_cast<const QTreeWidgetItem*>(root), item);
    if (kind == ItemKind::Standard) return InStandard(static_cast<const QStandardItem*>(root), item);
    return false;
}

bool Find(ItemKind kind, const void* item)
{
    OrphanTable& o = TheOrphans();
    QPointer<QObject> last;
    std::vector<const void*> orphans;
    {
        std::lock_guard<std::mutex> hold(o.lock);
        auto it = o.lastHolder.find(item);
        if (it != o.lastHolder.end()) last = it->second;
        const auto& set = o.items[int(kind)];
        orphans.assign(set.begin(), set.end());
    }
    if (last && Here(last) && Holds(kind, last, item)) return true;
    for (QObject* holder : Holders(kind)) {
        if (holder != last && Holds(kind, holder, item)) {
            std::lock_guard<std::mutex> hold(o.lock);
            o.lastHolder[item] = holder;
            // Put into a holder by the application itself: no longer free.
            o.items[int(kind)].erase(item);
            return true;
        }
    }
    for (const void* root : orphans)
        if (InOrphan(kind, root, item)) return true;
    std::lock_guard<std::mutex> hold(o.lock);
    o.lastHolder.erase(item);
    return false;
}

struct ItemCall {
    ItemKind kind;
    const void* item;
    HRESULT (*fn)(void*);
    void* ctx;
};

}  // namespace

bool ItemAliveHere(ItemKind kind, const void* item) noexcept
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!item || !app || app->thread() != QThread::currentThread()) return false;
    try {
        if (kind == ItemKind::TreeIterator) {
            // Qt keeps an iterator valid while its tree model lives.
            QObject* model = ModelOf(static_cast<const QTreeWidgetItemIterator*>(item));
            return Here(model);
        }
        return Find(kind, item);
    } catch (...) {
        return false;
    }
}

HRESULT OnItemThread(ItemKind kind, const void* item, HRESULT (*fn)(void*), void* ctx) noexcept
{
    if (!item) return E_POINTER;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return E_UNEXPECTED;
    // Item widgets live on the application's thread, and the standard models
    // searched there too.
    ItemCall call{kind, item, fn, ctx};
    return OnObjectThread(
        app,
        [](void* data) noexcept -> HRESULT {
            auto* c = static_cast<ItemCall*>(data);
            return ItemAliveHere(c->kind, c->item) ? c->fn(c->ctx) : E_INVALIDARG;
        },
        &call);
}

void NoteOrphan(ItemKind kind, const void* item) noexcept
{
    OrphanTable& o = TheOrphans();
    try {
        std::lock_guard<std::mutex> hold(o.lock);
        o.items[int(kind)].insert(item);
        o.lastHolder.erase(item);
    } catch (...) {
        // Unknown, the item is refused later: safe.
    }
}

bool TakeOrphan(ItemKind kind, const void* item) noexcept
{
    OrphanTable& o = TheOrphans();
    std::lock_guard<std::mutex> hold(o.lock);
    return o.items[int(kind)].erase(item) != 0;
}

}  // namespace kvqt::members
