// Reading an item's hint: the offsets of the view, parent and private data
// fields are measured once on items of our own, then the words there are
// copied out of the item's memory where the memory probe finds it readable.
#include "ItemHints.h"

#include <QtGui/QStandardItemModel>
#include <QtGui/private/qstandarditemmodel_p.h>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "ObjectThreads.h"
#include "PrivateMembers.h"
#include "Quellmar/ReadableCopy.h"

namespace kvqt::members {

namespace {

// The fields where an item names its view and parent are private to Qt.
KV_PRIVATE_MEMBER(ListItemView, QListWidgetItem::view);
KV_PRIVATE_MEMBER(TableItemView, QTableWidgetItem::view);
KV_PRIVATE_MEMBER(TreeItemView, QTreeWidgetItem::view);
KV_PRIVATE_MEMBER(TreeItemParent, QTreeWidgetItem::par);
KV_PRIVATE_MEMBER(StandardItemData, QStandardItem::d_ptr);

}  // namespace

namespace owners {

namespace {

template <class Object, class Field>
ptrdiff_t OffsetIn(const Object& object, const Field& field) noexcept
{
    return reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&object);
}

// Where the fields lie in an item (and in a standard item's private data),
// measured once on items of our own.
struct HintFields {
    ptrdiff_t listView, tableView, treeView, treeParent, standardData;
    ptrdiff_t standardModel, standardParent, standardSelf;
};

const HintFields& Fields()
{
    static const HintFields fields = [] {
        const QListWidgetItem list;
        const QTableWidgetItem table;
        const QTreeWidgetItem tree;
        const QStandardItem standard;
        const QStandardItemPrivate& d = *(standard.*Get(StandardItemData{}));
        return HintFields{OffsetIn(list, list.*Get(ListItemView{})),    OffsetIn(table, table.*Get(TableItemView{})),
                          OffsetIn(tree, tree.*Get(TreeItemView{})),    OffsetIn(tree, tree.*Get(TreeItemParent{})),
                          OffsetIn(standard, standard.*Get(StandardItemData{})), OffsetIn(d, d.model),
                          OffsetIn(d, d.parent),                        OffsetIn(d, d.q_ptr)};
    }();
    return fields;
}

// The words at these offsets from at, copied where the memory probe finds
// them readable.
bool ReadWords(const void* at, std::initializer_list<ptrdiff_t> offsets, void** out)
{
    const auto [low, high] = std::minmax(offsets);
    unsigned char bytes[128];
    const size_t span = size_t(high - low) + sizeof(void*);
    const char* from = static_cast<const char*>(at) + low;
    if (span > sizeof bytes || !Quellmar::CopyReadable(from, bytes, span)) return false;
    for (ptrdiff_t offset : offsets) std::memcpy(out++, bytes + (offset - low), sizeof(void*));
    return true;
}

// A holder's address as a QObject, the first base of each holder class: not
// converted as a pointer to its class, which would read its type there.
QObject* Unread(void* holder) noexcept { return reinterpret_cast<QObject*>(holder); }

}  // namespace

bool ReadHint(ItemKind kind, const void* item, Hint& hint)
{
    const HintFields& f = Fields();
    void* words[3] = {};
    switch (kind) {
    case ItemKind::List:
        if (!ReadWords(item, {f.listView}, words)) return false;
        hint.holder = Unread(words[0]);
        return true;
    case ItemKind::Table:
        if (!ReadWords(item, {f.tableView}, words)) return false;
        hint.holder = Unread(words[0]);
        return true;
    case ItemKind::Tree:
        if (!ReadWords(item, {f.treeView, f.treeParent}, words)) return false;
        hint.holder = Unread(words[0]);
        hint.parent = words[1];
        return true;
    case ItemKind::Standard:
        // Its private data, which names the item back.
        if (!ReadWords(item, {f.standardData}, words) || !words[0]) return false;
        if (!ReadWords(words[0], {f.standardModel, f.standardParent, f.standardSelf}, words) || words[2] != item)
            return false;
        hint.holder = Unread(words[0]);
        hint.parent = words[1];
        return true;
    default:
        return false;
    }
}

QObject* HolderHere(ItemKind kind, QObject* o)
{
    if (!o || !ObjectLivesHere(o)) return nullptr;
    const QMetaObject& type = kind == ItemKind::List    ? QListWidget::staticMetaObject
                              : kind == ItemKind::Table ? QTableWidget::staticMetaObject
                              : kind == ItemKind::Tree  ? QTreeWidget::staticMetaObject
                                                        : QStandardItemModel::staticMetaObject;
    return o->metaObject()->inherits(&type) ? o : nullptr;
}

}  // namespace owners

}  // namespace kvqt::members
