// Helper object for QTreeWidget, and the waiter for an item's expansion.
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

#include "BaseControlHelper.h"
#include "kvQtItemViewHelpers.h"

class QTreeWidget;
class QTreeWidgetItem;

// Tells whether a tree item has been expanded (or collapsed), as told by the
// tree's own signal. Watch and Unwatch run on the tree's thread; Done on any.
class TreeWidgetListener
{
public:
    TreeWidgetListener() = default;
    TreeWidgetListener(const TreeWidgetListener&) = delete;
    TreeWidgetListener& operator=(const TreeWidgetListener&) = delete;

    bool Watch(QTreeWidget* tree, QTreeWidgetItem* item, bool expand);
    bool Done() const;
    void Unwatch();

private:
    std::shared_ptr<std::atomic<bool>> m_done;
    QPointer<QObject> m_context;  // receiver of the connection, a child of the tree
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
