// Helper object for QTreeWidget, and the waiter for an item's expansion.
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>

#include "ControlHelpers.h"
#include "kvQtItemViewHelpers.h"

class QTreeWidget;
class QTreeWidgetItem;

// Waits on the caller's thread until a tree item has been expanded (or
// collapsed), as told by the tree's own signal.
class TreeWidgetListener
{
public:
    TreeWidgetListener() = default;
    ~TreeWidgetListener();
    TreeWidgetListener(const TreeWidgetListener&) = delete;
    TreeWidgetListener& operator=(const TreeWidgetListener&) = delete;

    bool Watch(QTreeWidget* tree, QTreeWidgetItem* item, bool expand);
    bool Wait(int timeoutMs);
    void Unwatch();

private:
    std::atomic<bool> m_done{false};
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_item = nullptr;
    QMetaObject::Connection m_connection;
    bool m_expand = false;
};

class CkvQtTreeWidgetHelper : public CkvQtBaseControlHelper,
                              public IkvQtTreeWidgetHelper,
                              public IkvQtBaseItemsWidgetHelper,
                              public IkvQtViewPortProviderHelper
{
public:
    BEGIN_COM_MAP(CkvQtTreeWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtTreeWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtTreeViewHelper)
        COM_INTERFACE_ENTRY(IkvQtBaseItemsWidgetHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
    END_COM_MAP()

    STDMETHOD(GetChildCount)(QWidget* widget, VARIANT path, int* count, int* failedAt) override;
    STDMETHOD(GetItemText)(QWidget* widget, VARIANT path, int column, BSTR* text, int* failedAt) override;
    STDMETHOD(IsItemExpanded)(QWidget* widget, VARIANT path, VARIANT_BOOL* expanded, int* failedAt) override;
    STDMETHOD(IsItemSelected)(QWidget* widget, VARIANT path, VARIANT_BOOL* selected, int* failedAt) override;
    STDMETHOD(IsItemVisible)(QWidget* widget, VARIANT path, VARIANT_BOOL* visible, int* failedAt) override;
    STDMETHOD(SetItemExpanded)(QWidget* widget, VARIANT path, VARIANT_BOOL expand, int* failedAt) override;
    STDMETHOD(GetItemRect)(QWidget* widget, VARIANT path, int column, int* x, int* y, int* width, int* height,
                           int* failedAt) override;
    STDMETHOD(ScrollToItem)(QWidget* widget, VARIANT path, int column, int* failedAt) override;
    STDMETHOD(ExpandToItem)(QWidget* widget, VARIANT path, int column, int* failedAt) override;
    STDMETHOD(GetItemCount)(QWidget* widget, int* count) override;
    STDMETHOD(GetSelectionMode)(QWidget* widget, int* mode) override;
    STDMETHOD(SelectAll)(QWidget* widget, VARIANT_BOOL select) override;
    STDMETHOD(GetViewPort)(QWidget* widget, int part, QObject** out) override;
};
