// Helper objects for QMenu and QMenuBar.
#pragma once

#include <QString>

#include "BaseControlHelper.h"
#include "kvQtMenuHelpers.h"

class QAction;
class QMenuBar;
class QToolButton;

// Most methods take any QWidget and work on its actions() list, so the menu bar helper can inherit
// them unchanged. GetMenuOwner and this class's GetItemRect accept only a QMenu.
class CkvQtMenuHelper : public CkvQtBaseControlHelper, public IkvQtMenuHelper
{
public:
    BEGIN_COM_MAP(CkvQtMenuHelper)
        COM_INTERFACE_ENTRY(IkvQtMenuHelper)
    END_COM_MAP()

    STDMETHOD(GetItemText)(QWidget* widget, int index, BSTR* out) override;
    STDMETHOD(GetItemCount)(QWidget* widget, int* out) override;
    STDMETHOD(GetSubMenu)(QWidget* widget, int index, QMenu** out) override;
    STDMETHOD(GetItemPath)(QWidget* widget, int index, BSTR* out) override;
    STDMETHOD(GetItemAt)(QWidget* menu, int x, int y, int* index) override;
    // flag is FALSE when the outermost menu belongs to a menu bar or has no parent widget, and
    // TRUE when it hangs on some other widget.
    STDMETHOD(GetMenuOwner)(QWidget* menu, QObject** owner, VARIANT_BOOL* flag) override;
    STDMETHOD(IsSubMenuVisible)(QWidget* widget, int index, VARIANT_BOOL* out) override;
    STDMETHOD(IsItemEnabled)(QWidget* widget, int index, VARIANT_BOOL* out) override;
    STDMETHOD(IsItemChecked)(QWidget* widget, int index, VARIANT_BOOL* out) override;
    STDMETHOD(IsItemCheckable)(QWidget* widget, int index, VARIANT_BOOL* out) override;
    STDMETHOD(IsItemSeparator)(QWidget* widget, int index, VARIANT_BOOL* out) override;
    STDMETHOD(HasItemIcon)(QWidget* widget, int index, VARIANT_BOOL* out) override;
    // With screen off the position is relative to the menu, otherwise to the screen.
    STDMETHOD(GetItemRect)(QWidget* menu, VARIANT_BOOL screen, int index, int* x, int* y, int* width,
                           int* height) override;
    STDMETHOD(GetAction)(QWidget* widget, int index, QAction** out) override;
    STDMETHOD(GetWindowHandle)(QWidget* menu, int index, int* window) override;
};

// GetItemRect and GetWindowHandle override the menu versions, so a call through IkvQtMenuHelper on
// this object also gets the answers that allow for overflowing items.
class CkvQtMenuBarHelper : public CkvQtMenuHelper, public IkvQtMenuBarHelper, public IkvQtViewPortProviderHelper
{
public:
    // The chain entry passes on queries that the two entries above it do not match. It is the way
    // to IkvQtMenuHelper here, and without it that query would fail.
    BEGIN_COM_MAP(CkvQtMenuBarHelper)
        COM_INTERFACE_ENTRY(IkvQtMenuBarHelper)
        COM_INTERFACE_ENTRY(IkvQtViewPortProviderHelper)
        COM_INTERFACE_ENTRY_CHAIN(CkvQtMenuHelper)
    END_COM_MAP()

    STDMETHOD(GetItemRect)(QWidget* menuBar, VARIANT_BOOL screen, int index, int* x, int* y, int* width,
                           int* height) override;
    STDMETHOD(GetWindowHandle)(QWidget* menuBar, int index, int* window) override;
    STDMETHOD(FindMenu)(QObject* object, BSTR title, QMenu** out) override;
    STDMETHOD(IsItemVisible)(QWidget* menuBar, int index, VARIANT_BOOL* out) override;
    STDMETHOD(GetViewPort)(QWidget* menuBar, int part, QObject** out) override;
};

// The name of action among widget's items: its text without mnemonic markers,
// or "[index]" when that text is empty or repeated among the widget's items.
QString GetActionName(QWidget* widget, QAction* action);
// The first QToolButton child of the bar (the extension button), NULL when none.
QToolButton* FindExtensionButton(QMenuBar* bar);
