// The items of controls: the collections of combo boxes, tabs and tree items
// with the identifiers events name their items by, selecting every item of a
// view, and the bar that shows a tab widget's tabs.
#pragma once

#include <windows.h>

#include <QString>

#include <vector>

#include "ItemTextCounts.h"

class QAbstractItemModel;
class QAbstractItemView;
class QComboBox;
class QObject;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Selects every item of view, or none.
void SelectAllItems(QAbstractItemView* view, bool select);

// The first QTabBar child of object, NULL when there is none.
QObject* FindTabBar(QObject* object);

// An item collection of a control, for item identifiers: the item's text as
// VT_BSTR when it is non-empty and unique, else its index as VT_I4.
class CControlWithItems
{
public:
    virtual ~CControlWithItems() = default;
    virtual int GetItemCount(void* owner) = 0;
    virtual QString GetItemText(void* owner, int i) = 0;
    // The model that reports every change of the collection's texts; NULL:
    // the texts are compared one by one.
    virtual QAbstractItemModel* GetModel(void*) { return nullptr; }
    // Which of the model's collections the items are, for the counts.
    virtual CItemTextCounts::Key GetCollection(void* owner) { return CItemTextCounts::Children(owner); }
    // counts: the caller's, used on its thread; NULL compares one by one.
    void GetItemId(void* owner, int index, VARIANT* id, CItemTextCounts* counts = nullptr);
};

class CComboBoxItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
    QAbstractItemModel* GetModel(void* owner) override;
    CItemTextCounts::Key GetCollection(void* owner) override;
};

class CTabWidgetItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
};

// Owner: the parent QTreeWidgetItem.
class CTreeWidgetItems : public CControlWithItems
{
public:
    int GetItemCount(void* owner) override;
    QString GetItemText(void* owner, int i) override;
    QAbstractItemModel* GetModel(void* owner) override;
};

void GetComboItemId(QComboBox* combo, int index, VARIANT* id, CItemTextCounts* counts = nullptr);
void GetTabId(QTabWidget* tabs, int index, VARIANT* id);
// Appends the identifiers of item's ancestors, top level first, then item's own.
// The caller owns (and clears) the VARIANTs.
void TreeWidgetItemPath(QTreeWidget* tree, QTreeWidgetItem* item, std::vector<VARIANT>& path,
                        CItemTextCounts* counts = nullptr);
