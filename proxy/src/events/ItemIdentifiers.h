// How events name the items of a control: an item identifier is VT_BSTR with
// the item's text when that text is not empty and unique among its siblings,
// otherwise VT_I4 with its 0-based index. Also the small control utilities
// the listeners share with the control helpers.
#pragma once

#include <windows.h>

#include <QString>
#include <Qt>

#include <vector>

class QAbstractItemView;
class QComboBox;
class QDate;
class QDateTime;
class QHeaderView;
class QModelIndex;
class QObject;
class QTableView;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// One collection of items, made on the stack for one call.
class CControlWithItems
{
public:
    virtual int GetItemCount(void* owner) = 0;
    virtual QString GetItemText(void* owner, int i) = 0;
    // Clears *id first unless it holds VT_I4. A text that cannot be copied
    // leaves VT_ERROR with E_OUTOFMEMORY.
    void GetItemId(void* owner, int index, VARIANT* id);

protected:
    ~CControlWithItems() = default;
};

// Children of a tree item, named by their column-0 text.
class CTreeWidgetItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
};

// Header columns of a tree widget.
class CTreeHeaderItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
};

class CComboBoxItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
};

// Tabs of a tab widget, named by their text without mnemonic.
class CTabWidgetItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
};

void GetHeaderSectionId(QHeaderView* header, int visualIndex, VARIANT* id);
void GetListIndexId(QAbstractItemView* view, const QModelIndex& index, VARIANT* id);
void GetTableCellIds(QTableView* table, const QModelIndex& index, VARIANT* rowId, VARIANT* columnId);
void GetTreeHeaderId(QTreeWidget* tree, int column, VARIANT* id);
void GetComboItemId(QComboBox* combo, int index, VARIANT* id);
void GetTabId(QTabWidget* tabs, int index, VARIANT* id);

// Appends the identifiers of the item's path, top-level ancestor first.
void TreeWidgetItemPath(QTreeWidget* tree, QTreeWidgetItem* item, std::vector<VARIANT>& path);

int ToHostCheckState(Qt::CheckState state);
QString StripMnemonic(QString text);
// The first child that is a QTabBar, or NULL.
QObject* FindTabBar(QObject* object);
// Whether the drop-down list is shown, asked on the combo box's GUI thread;
// false when that thread could not be reached.
bool IsComboPopupVisible(QComboBox* combo);

// Automation DATE values; -1.0 for a date that does not convert.
DATE QDateToVariantDate(const QDate& date);
DATE QDateTimeToVariantDate(const QDateTime& dateTime);
