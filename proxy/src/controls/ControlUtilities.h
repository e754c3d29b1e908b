// Small utilities shared by the control helpers and the signal listeners:
// mnemonics, native-window coordinates, check states, dates, item identifiers.
#pragma once

#include <windows.h>

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QRect>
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
class QWidget;


// Removes single '&' markers; "&&" becomes "&".
QString StripMnemonic(QString text);

// A point in w's coordinates to the coordinates of the native window that
// holds w (relative to that window's frame); returns the window, NULL when w
// has none (the point is then left as it was).
HWND MapToNativeWindow(QWidget* w, int& x, int& y);
HWND MapPointToNativeWindow(QWidget* w, QPoint& point);
// rect, in w's coordinates, as x, y, width and height relative to the frame
// of the native window that holds w; S_OK.
HRESULT StoreNativeRect(QWidget* w, const QRect& rect, int* x, int* y, int* width, int* height);
// The same for an item of an item view, viewport being the view's viewport:
// only the part of rect inside the viewport is shown, and a click elsewhere
// does not reach the item; an item wholly outside keeps its place with
// width and height 0.
HRESULT StoreVisibleRect(QWidget* viewport, const QRect& rect, int* x, int* y, int* width, int* height);
// The reverse, for a point relative to owner's frame.
void MapFromNativeWindow(QWidget* w, QWidget* owner, QPoint& point);
QWidget* GetNativeWindowOwner(QWidget* w);
bool IsPointInVisibleRegion(QWidget* w, const QPoint& point);
bool IsRectCentreVisible(QWidget* w, const QRect& rect);

// Host codes: 0 unchecked, 1 checked, 2 partially checked; -1 for anything else.
int ToHostCheckState(Qt::CheckState state);
Qt::CheckState ToQtCheckState(int state);
// Selects every item of view, or none.
void SelectAllItems(QAbstractItemView* view, bool select);
// Host codes of QAbstractItemView::SelectionMode; -1 for anything else.
int ToHostSelectionMode(int mode);

// The first QTabBar child of object, NULL when there is none.
QObject* FindTabBar(QObject* object);

// Automation DATE values; -1.0 stands for a date that does not convert.
DATE QDateToVariantDate(const QDate& date);
DATE QDateTimeToVariantDate(const QDateTime& dateTime);
QDate VariantDateToQDate(DATE value);
QDateTime VariantDateToQDateTime(DATE value);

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
