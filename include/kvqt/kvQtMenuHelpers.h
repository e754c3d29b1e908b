// Helper interfaces for menus and menu bars. Items are a widget's actions()
// in order, addressed by their index there.
#pragma once

#include "kvQtControlHelpers.h"

class QAction;

// QMenu (from the objects manager) or QMenuBar (from the menu-bar helper).
struct IkvQtMenuHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetItemText(QWidget* widget, int index, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemCount(QWidget* widget, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSubMenu(QWidget* widget, int index, QMenu** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemPath(QWidget* widget, int index, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemAt(QWidget* menu, int x, int y, int* index) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMenuOwner(QWidget* menu, QObject** owner, VARIANT_BOOL* flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsSubMenuVisible(QWidget* widget, int index, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemEnabled(QWidget* widget, int index, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemChecked(QWidget* widget, int index, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemCheckable(QWidget* widget, int index, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemSeparator(QWidget* widget, int index, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE HasItemIcon(QWidget* widget, int index, VARIANT_BOOL* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemRect(QWidget* menu, VARIANT_BOOL screen, int index, int* x, int* y,
                                                  int* width, int* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAction(QWidget* widget, int index, QAction** out) = 0;
    // window: the low 32 bits of the native window's handle.
    virtual HRESULT STDMETHODCALLTYPE GetWindowHandle(QWidget* menu, int index, int* window) = 0;
};

// QMenuBar.
struct IkvQtMenuBarHelper : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE FindMenu(QObject* object, BSTR title, QMenu** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsItemVisible(QWidget* menuBar, int index, VARIANT_BOOL* out) = 0;
};
