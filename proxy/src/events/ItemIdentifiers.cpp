#include "ItemIdentifiers.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QTreeWidget>

#include "QtTypeTable.h"

namespace {

void SetIndexId(VARIANT* id, int index)
{
    if (id->vt != VT_I4) ::VariantClear(id);
    id->vt = VT_I4;
    id->lVal = index;
}

void SetTextId(VARIANT* id, const QString& text)
{
    if (id->vt != VT_I4) ::VariantClear(id);
    BSTR copy = BstrFromQString(text);
    if (!copy) {
        // Raising from here would unwind through Qt's signal delivery.
        id->vt = VT_ERROR;
        id->scode = E_OUTOFMEMORY;
        return;
    }
    id->vt = VT_BSTR;
    id->bstrVal = copy;
}

bool SameIndex(const QModelIndex& a, const QModelIndex& b)
{
    return a.row() == b.row() && a.column() == b.column() && a.internalPointer() == b.internalPointer() &&
           a.model() == b.model();
}

}  // namespace

int CTreeHeaderItems::GetItemCount(void* owner)
{
    auto* tree = static_cast<QTreeWidget*>(owner);
    return tree->header() ? tree->header()->count() : 0;
}
QString CTreeHeaderItems::GetItemText(void* owner, int i)
{
    auto* tree = static_cast<QTreeWidget*>(owner);
    return tree->header() && tree->headerItem() ? tree->headerItem()->text(i) : QString();
}

void GetHeaderSectionId(QHeaderView* header, int logicalIndex, VARIANT* id)
{
    // Sections are named by the model's number, which moving them leaves alone.
    QAbstractItemModel* model = header ? header->model() : nullptr;
    if (!model) return SetIndexId(id, logicalIndex);
    const Qt::Orientation orientation = header->orientation();
    const QVariant value = model->headerData(logicalIndex, orientation, Qt::DisplayRole);
    bool unique = true;
    for (int i = 0; i < header->count(); ++i)
        if (i != logicalIndex && model->headerData(i, orientation, Qt::DisplayRole) == value) unique = false;
    const QString text = unique ? value.toString() : QString();
    if (text.isEmpty()) return SetIndexId(id, logicalIndex);
    SetTextId(id, text);
}

void GetListIndexId(QAbstractItemView* view, const QModelIndex& index, VARIANT* id)
{
    const QVariant value = index.data(Qt::DisplayRole);
    const int row = index.row();
    const QAbstractItemModel* model = index.model();
    if (value.type() != QVariant::String || !model) return SetIndexId(id, row);
    const QModelIndex root = view->rootIndex();
    const int column = qobject_cast<QListView*>(view) ? static_cast<QListView*>(view)->modelColumn() : 0;
    const int rows = model->rowCount(root);
    for (int i = 0; i < rows; ++i) {
        const QModelIndex other = model->index(i, column, root);
        if (!SameIndex(other, index) && other.data(Qt::DisplayRole) == value) return SetIndexId(id, row);
    }
    const QString text = value.toString();
    if (text.isEmpty()) return SetIndexId(id, row);
    SetTextId(id, text);
}

void GetTableCellIds(QTableView* table, const QModelIndex& index, VARIANT* rowId, VARIANT* columnId)
{
    GetHeaderSectionId(table->verticalHeader(), index.row(), rowId);
    GetHeaderSectionId(table->horizontalHeader(), index.column(), columnId);
}

void GetTreeHeaderId(QTreeWidget* tree, int column, VARIANT* id) { CTreeHeaderItems().GetItemId(tree, column, id); }
