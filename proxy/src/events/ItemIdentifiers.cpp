/*
 * Turns a clicked cell, row or header section into the VARIANT that names it to the host. Each
 * naming function reads the display text from the model and falls back to the number when the text
 * is empty or shared with a sibling. Sibling texts are looked up in the CItemTextCounts the caller
 * passes in, except for tree headers, which go through CControlWithItems. The caller must pass an
 * initialized VARIANT and clear it afterwards.
 */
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
    // VT_I4 owns no memory, so only other types need clearing before they are overwritten.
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

void GetHeaderSectionId(QHeaderView* header, int logicalIndex, VARIANT* id, CItemTextCounts& counts)
{
    // Sections are named by the model's number, which moving them leaves alone.
    QAbstractItemModel* model = header ? header->model() : nullptr;
    if (!model) return SetIndexId(id, logicalIndex);
    const Qt::Orientation orientation = header->orientation();
    const QVariant value = model->headerData(logicalIndex, orientation, Qt::DisplayRole);
    const QString text = value.toString();
    if (text.isEmpty()) return SetIndexId(id, logicalIndex);
    const int sections = header->count();
    const auto valueAt = [model, orientation](int i) { return model->headerData(i, orientation, Qt::DisplayRole); };
    // With sections "Name", "Size", "Name", section 0 becomes VT_I4 0 and section 1 becomes
    // VT_BSTR "Size".
    if (CItemTextCounts::SharedWithAnother(&counts, model, CItemTextCounts::Sections(orientation), sections, valueAt,
                                           value, logicalIndex))
        return SetIndexId(id, logicalIndex);
    SetTextId(id, text);
}

void GetListIndexId(QAbstractItemView* view, const QModelIndex& index, VARIANT* id, CItemTextCounts& counts)
{
    const QVariant value = index.data(Qt::DisplayRole);
    const int row = index.row();
    const QAbstractItemModel* model = index.model();
    // Only string data can name a row; a row that displays the number 7 is reported by its index.
    if (value.type() != QVariant::String || !model) return SetIndexId(id, row);
    const QString text = value.toString();
    if (text.isEmpty()) return SetIndexId(id, row);
    const QModelIndex root = view->rootIndex();
    const int column = qobject_cast<QListView*>(view) ? static_cast<QListView*>(view)->modelColumn() : 0;
    const int rows = model->rowCount(root);
    const auto valueAt = [model, column, &root](int i) { return model->index(i, column, root).data(Qt::DisplayRole); };
    // The clicked index is one of the rows only when it is that row's own index.
    const int self = row >= 0 && row < rows && SameIndex(model->index(row, column, root), index) ? row : -1;
    // When self is -1 the index is not among the counted rows, for example because it lies in
    // another column or under another parent.
    if (CItemTextCounts::SharedWithAnother(&counts, const_cast<QAbstractItemModel*>(model),
                                           CItemTextCounts::Rows(root, column), rows, valueAt, value, self))
        return SetIndexId(id, row);
    SetTextId(id, text);
}

void GetTableCellIds(QTableView* table, const QModelIndex& index, VARIANT* rowId, VARIANT* columnId,
                     CItemTextCounts& counts)
{
    GetHeaderSectionId(table->verticalHeader(), index.row(), rowId, counts);
    // Both identifiers come from the headings, not from the cell. Qt's default headings count from
    // 1, so row 2 without a heading of its own is named by the text "3", not by index 2.
    GetHeaderSectionId(table->horizontalHeader(), index.column(), columnId, counts);
}

void GetTreeHeaderId(QTreeWidget* tree, int column, VARIANT* id) { CTreeHeaderItems().GetItemId(tree, column, id); }
