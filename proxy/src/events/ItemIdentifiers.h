// How events name the items of item views: an item identifier is VT_BSTR
// with the item's text when that text is not empty and unique among its
// siblings, otherwise VT_I4 with its 0-based index. The collections of combo
// boxes, tabs and tree items are the control helpers' (ControlItems.h).
#pragma once

#include <windows.h>

#include <QString>

#include "controls/ControlItems.h"
#include "controls/ItemTextCounts.h"

class QAbstractItemView;
class QHeaderView;
class QModelIndex;
class QTableView;
class QTreeWidget;

// Header columns of a tree widget.
class CTreeHeaderItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
};

// counts: the caller's counts of its view's texts, used on its thread.
// A section by its logical index (the model's row or column), which is also
// the number in the identifier.
void GetHeaderSectionId(QHeaderView* header, int logicalIndex, VARIANT* id, CItemTextCounts& counts);
void GetListIndexId(QAbstractItemView* view, const QModelIndex& index, VARIANT* id, CItemTextCounts& counts);
void GetTableCellIds(QTableView* table, const QModelIndex& index, VARIANT* rowId, VARIANT* columnId,
                     CItemTextCounts& counts);
void GetTreeHeaderId(QTreeWidget* tree, int column, VARIANT* id);
