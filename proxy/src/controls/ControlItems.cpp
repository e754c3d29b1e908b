#include "ControlItems.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "HostValues.h"
#include "ItemTextCounts.h"
#include "QtTypeTable.h"

void SelectAllItems(QAbstractItemView* view, bool select)
{
    if (select)
        view->selectAll();
    else
        view->clearSelection();
}

QObject* FindTabBar(QObject* object)
{
    for (QObject* child : object->children())
        if (qobject_cast<QTabBar*>(child)) return child;
    return nullptr;
}

void CControlWithItems::GetItemId(void* owner, int index, VARIANT* id, CItemTextCounts* counts)
{
    const QString text = GetItemText(owner, index);
    bool unique = !text.isEmpty();
    if (unique)
        unique = !CItemTextCounts::SharedWithAnother(
            counts, counts ? GetModel(owner) : nullptr, GetCollection(owner), GetItemCount(owner),
            [this, owner](int i) { return QVariant(GetItemText(owner, i)); }, QVariant(text), index);
    if (id->vt != VT_I4) ::VariantClear(id);
    if (unique) {
        id->vt = VT_BSTR;
        id->bstrVal = BstrFromQString(text);
    } else {
        id->vt = VT_I4;
        id->lVal = index;
    }
}

int CComboBoxItems::GetItemCount(void* owner) { return static_cast<QComboBox*>(owner)->count(); }
QString CComboBoxItems::GetItemText(void* owner, int i) { return static_cast<QComboBox*>(owner)->itemText(i); }
QAbstractItemModel* CComboBoxItems::GetModel(void* owner) { return static_cast<QComboBox*>(owner)->model(); }
CItemTextCounts::Key CComboBoxItems::GetCollection(void* owner)
{
    // The rows under the combo's root at its column, read as itemText
    // reads them: an editable combo shows the edit role. Neither the root,
    // the column nor editability is a change of the model.
    auto* combo = static_cast<QComboBox*>(owner);
    return CItemTextCounts::Rows(combo->rootModelIndex(), combo->modelColumn(),
                                 combo->isEditable() ? Qt::EditRole : Qt::DisplayRole);
}

int CTabWidgetItems::GetItemCount(void* owner) { return static_cast<QTabWidget*>(owner)->count(); }
QString CTabWidgetItems::GetItemText(void* owner, int i)
{
    return StripMnemonic(static_cast<QTabWidget*>(owner)->tabText(i));
}

int CTreeWidgetItems::GetItemCount(void* owner) { return static_cast<QTreeWidgetItem*>(owner)->childCount(); }
QAbstractItemModel* CTreeWidgetItems::GetModel(void* owner)
{
    QTreeWidget* tree = static_cast<QTreeWidgetItem*>(owner)->treeWidget();
    return tree ? tree->model() : nullptr;
}
QString CTreeWidgetItems::GetItemText(void* owner, int i)
{
    QTreeWidgetItem* child = static_cast<QTreeWidgetItem*>(owner)->child(i);
    return child ? child->text(0) : QString();
}

void GetComboItemId(QComboBox* combo, int index, VARIANT* id, CItemTextCounts* counts)
{
    CComboBoxItems items;
    items.GetItemId(combo, index, id, counts);
}

void GetTabId(QTabWidget* tabs, int index, VARIANT* id)
{
    CTabWidgetItems items;
    items.GetItemId(tabs, index, id);
}

namespace {

// QTreeWidget::indexFromItem is protected before Qt 6; a member pointer taken
// through a derived class reaches it without a cast of the tree itself.
struct TreeIndexAccess : QTreeWidget {
    using QTreeWidget::indexFromItem;
};

// item's row under its parent: the tree's model remembers the last row it
// found for an item, where indexOfChild reads the siblings from the first.
int RowInTree(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    if (item->treeWidget() != tree) return parent->indexOfChild(item);
    constexpr auto indexFromItem =
        static_cast<QModelIndex (QTreeWidget::*)(const QTreeWidgetItem*, int) const>(&TreeIndexAccess::indexFromItem);
    return (tree->*indexFromItem)(item, 0).row();
}

}  // namespace

void TreeWidgetItemPath(QTreeWidget* tree, QTreeWidgetItem* item, std::vector<VARIANT>& path,
                        CItemTextCounts* counts)
{
    QTreeWidgetItem* parent = item->parent();
    if (parent)
        TreeWidgetItemPath(tree, parent, path, counts);
    else
        parent = tree->invisibleRootItem();
    VARIANT id;
    ::VariantInit(&id);
    CTreeWidgetItems items;
    items.GetItemId(parent, RowInTree(tree, parent, item), &id, counts);
    path.push_back(id);
}
