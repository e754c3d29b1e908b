/*
 * Answers questions about the entries of Qt menus and menu bars, each entry being a QAction found
 * by its index in the widget's actions() list. A call passes its widget through On, ReadOn or
 * ReadItem, and EntryAt then turns the index into an action before anything is read from it. Paths
 * and owners are worked out by climbing QObject parents from menu to menu, up to a menu bar if
 * there is one. The menu bar methods also deal with entries that did not fit and sit in the
 * extension button's menu. Nothing is kept between calls, so an index is good only while the
 * widget's action list stays unchanged.
 */
#include "MenuHelpers.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <memory>

#include "HostValues.h"
#include "GuiThread.h"

using namespace gui;

namespace {

// The entry at index of w's actions: E_INVALIDARG outside the list, E_FAIL for a NULL entry.
HRESULT EntryAt(QWidget* w, int index, QAction** action)
{
    *action = nullptr;
    const QList<QAction*> actions = w->actions();
    if (index < 0 || index >= actions.size()) return E_INVALIDARG;
    *action = actions.at(index);
    return *action ? S_OK : E_FAIL;
}

// Reader of one item: out = get(action).
template <class Out, class Get>
HRESULT ReadItem(const void* object, int index, Out* out, Get get)
{
    return On<QWidget>(object, [&](QWidget* w) -> HRESULT {
        // Checked before the index, so an unusable out gives E_POINTER even when the index is
        // wrong too. On either failure out is not written, which is why some callers preset it.
        if (!Writable(out)) return E_POINTER;
        QAction* action = nullptr;
        const HRESULT hr = EntryAt(w, index, &action);
        if (FAILED(hr)) return hr;
        // The getter returns a plain Qt or C++ value. Store puts it into the host's type, for
        // example a QString into a BSTR or a bool into a VARIANT_BOOL.
        Store(out, get(action));
        return S_OK;
    });
}

QWidget* ParentWidget(QObject* o)
{
    // A parent that is a plain QObject also gives NULL, so a climb through parents ends there as
    // it does at the top.
    return o ? qobject_cast<QWidget*>(o->parent()) : nullptr;
}

// The outermost menu of the chain of parent menus that starts at menu.
QMenu* OutermostMenu(QMenu* menu)
{
    while (QMenu* parent = qobject_cast<QMenu*>(ParentWidget(menu))) menu = parent;
    return menu;
}

// Gives the name of the bar entry under which menu hangs, at whatever depth. The result is empty
// when the outermost menu is not a child of a bar or is not listed by it, and GetItemPath takes
// that as "no prefix".
QString MenuBarItemName(QMenu* menu)
{
    menu = OutermostMenu(menu);
    QMenuBar* bar = qobject_cast<QMenuBar*>(ParentWidget(menu));
    // The contains test has to come first: for an action outside the list indexOf gives -1, and
    // GetActionName could then return "[-1]".
    if (bar && bar->actions().contains(menu->menuAction())) return GetActionName(bar, menu->menuAction());
    return QString();
}

HWND WindowOf(QWidget* w)
{
    // effectiveWinId gives the window of the nearest native ancestor when w has none of its own,
    // and does not create one as winId would.
    return w ? reinterpret_cast<HWND>(w->effectiveWinId()) : nullptr;
}

// The interface passes window handles as int. Windows keeps only 32 significant bits in a handle,
// so dropping the upper half on 64-bit loses nothing. A handle with bit 31 set comes out negative.
int LowHandle(HWND window)
{
    return static_cast<int>(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(window)));
}

// Whether item index lies in the visible part of the bar: Qt fills the
// extension button's menu with exactly the actions that did not fit, so an
// item is in the bar unless that menu holds it while the button shows. An
// index past the list counts as not fitting.
bool IsInMenuBar(QMenuBar* bar, int index, QToolButton** extension)
{
    *extension = FindExtensionButton(bar);
    if (!*extension || !(*extension)->isVisible()) return true;
    const QList<QAction*> actions = bar->actions();
    // From here on *extension is not NULL. Callers rely on this and dereference it whenever the
    // result is false.
    if (index < 0 || index >= actions.size()) return false;
    QMenu* overflow = (*extension)->menu();
    return !overflow || !overflow->actions().contains(actions.at(index));
}

}  // namespace

// Needs a non-null action. With the items "&Open", "&Save", "&Open" the names are "[0]", "Save"
// and "[2]": both holders of a repeated text get their index, not just the later one. The texts
// are compared raw, with their mnemonic markers.
QString GetActionName(QWidget* widget, QAction* action)
{
    const QList<QAction*> actions = widget->actions();
    const int i = actions.indexOf(action);
    const QString text = action->text();
    const QString byIndex = QString("[%1]").arg(QString::number(i));
    if (text.isEmpty()) return byIndex;
    for (QAction* other : actions)
        if (other && other != action && other->text() == text) return byIndex;
    return StripMnemonic(text);
}

QToolButton* FindExtensionButton(QMenuBar* bar)
{
    // Only direct children are searched. QMenuBar makes its extension button in its constructor,
    // so it normally comes before tool buttons added later. It exists while hidden too, which is
    // why IsInMenuBar tests visibility separately.
    for (QObject* child : bar->children())
        if (auto* button = qobject_cast<QToolButton*>(child)) return button;
    return nullptr;
}

// ---------------------------------------------------------------- menu
STDMETHODIMP CkvQtMenuHelper::GetItemText(QWidget* widget, int index, BSTR* out)
{
    // Empty and repeated texts come back as they are. GetItemPath is the method that replaces them
    // with an index.
    return ReadItem(widget, index, out, [](QAction* a) { return StripMnemonic(a->text()); });
}

STDMETHODIMP CkvQtMenuHelper::GetItemCount(QWidget* widget, int* out)
{
    // Separators and hidden actions are counted as well, so the valid indexes for the other
    // methods run from 0 to this count minus 1.
    return ReadOn<QWidget>(widget, out, [](QWidget* w) { return w->actions().size(); });
}

STDMETHODIMP CkvQtMenuHelper::GetSubMenu(QWidget* widget, int index, QMenu** out)
{
    // ReadItem leaves out alone when it fails, so it is cleared first. An item without a submenu
    // gives NULL with S_OK.
    if (Writable(out)) *out = nullptr;
    return ReadItem(widget, index, out, [](QAction* a) { return a->menu(); });
}

// Builds the path from the inside out. For "PDF" in an Export menu under File, path starts as
// "PDF", the loop finds Export listed in File and makes it "Export|PDF", and the loop ends at File
// because its parent is a bar and no QMenu. MenuBarItemName then adds "File|". When widget is the
// bar itself, the path is just the item's name.
STDMETHODIMP CkvQtMenuHelper::GetItemPath(QWidget* widget, int index, BSTR* out)
{
    return On<QWidget>(widget, [&](QWidget* w) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        QAction* action = nullptr;
        const HRESULT hr = EntryAt(w, index, &action);
        if (FAILED(hr)) return hr;
        QString path = GetActionName(w, action);
        QString top;
        if (QMenu* menu = qobject_cast<QMenu*>(w)) {
            while (QMenu* parent = qobject_cast<QMenu*>(menu->parent())) {
                // A menu that is not one of its parent's items has no name there.
                if (!parent->actions().contains(menu->menuAction())) break;
                path = GetActionName(parent, menu->menuAction()) + "|" + path;
                menu = parent;
            }
            // After a break above, menu is the last one that could be named. MenuBarItemName still
            // climbs from it to the outermost menu, so the bar's entry can be put in front of a
            // path that skips the levels between.
            top = MenuBarItemName(menu);
        }
        if (!top.isEmpty()) path = top + "|" + path;
        *out = BstrFromQString(path);
        return S_OK;
    });
}

// Takes x and y in the widget's own coordinates. A point that hits no item, or a widget that is
// neither menu nor bar, gives -1 with S_OK, so callers must look at the index as well as the
// result.
STDMETHODIMP CkvQtMenuHelper::GetItemAt(QWidget* menu, int x, int y, int* index)
{
    return On<QWidget>(menu, [&](QWidget* w) -> HRESULT {
        if (!Writable(index)) return E_POINTER;
        *index = -1;
        QAction* action = nullptr;
        // Each class asked with its own actionAt: a bar is no QMenu.
        if (QMenu* m = qobject_cast<QMenu*>(w))
            action = m->actionAt(QPoint(x, y));
        else if (QMenuBar* bar = qobject_cast<QMenuBar*>(w))
            action = bar->actionAt(QPoint(x, y));
        if (action) *index = w->actions().indexOf(action);
        return S_OK;
    });
}

// Reports what the outermost menu belongs to. A context menu whose parent is a text edit gives the
// edit and TRUE, a File menu gives its bar and FALSE, and a menu without a parent widget gives
// itself and FALSE.
STDMETHODIMP CkvQtMenuHelper::GetMenuOwner(QWidget* menu, QObject** owner, VARIANT_BOOL* flag)
{
    return On<QMenu>(menu, [&](QMenu* m) -> HRESULT {
        if (!Writable(owner) || !Writable(flag)) return E_POINTER;
        *owner = nullptr;
        *flag = VARIANT_TRUE;
        m = OutermostMenu(m);
        QWidget* parent = ParentWidget(m);
        if (QMenuBar* bar = qobject_cast<QMenuBar*>(parent)) {
            QToolButton* extension = FindExtensionButton(bar);
            // A bar can be the parent of its own context menu too. Such a menu is neither the
            // overflow menu nor one of the bar's items, so it passes both tests and keeps TRUE.
            if ((extension && extension->menu() == m) || bar->actions().contains(m->menuAction()))
                *flag = VARIANT_FALSE;
        }
        if (parent) {
            *owner = parent;
        } else {
            *owner = m;
            *flag = VARIANT_FALSE;
        }
        return S_OK;
    });
}

STDMETHODIMP CkvQtMenuHelper::IsSubMenuVisible(QWidget* widget, int index, VARIANT_BOOL* out)
{
    if (Writable(out)) *out = VARIANT_FALSE;
    // Most items have no submenu, so menu() is tested before it is used.
    return ReadItem(widget, index, out, [](QAction* a) { return a->menu() && a->menu()->isVisible(); });
}

STDMETHODIMP CkvQtMenuHelper::IsItemEnabled(QWidget* widget, int index, VARIANT_BOOL* out)
{
    // Nothing is preset here: on failure the caller's value stays in out, so only the HRESULT
    // tells whether it was read.
    return ReadItem(widget, index, out, [](QAction* a) { return a->isEnabled(); });
}

STDMETHODIMP CkvQtMenuHelper::IsItemChecked(QWidget* widget, int index, VARIANT_BOOL* out)
{
    if (Writable(out)) *out = VARIANT_FALSE;
    // An item that is not checkable counts as unchecked, whatever isChecked returns.
    return ReadItem(widget, index, out, [](QAction* a) { return a->isCheckable() && a->isChecked(); });
}

STDMETHODIMP CkvQtMenuHelper::IsItemCheckable(QWidget* widget, int index, VARIANT_BOOL* out)
{
    return ReadItem(widget, index, out, [](QAction* a) { return a->isCheckable(); });
}

STDMETHODIMP CkvQtMenuHelper::IsItemSeparator(QWidget* widget, int index, VARIANT_BOOL* out)
{
    return ReadItem(widget, index, out, [](QAction* a) { return a->isSeparator(); });
}

STDMETHODIMP CkvQtMenuHelper::HasItemIcon(QWidget* widget, int index, VARIANT_BOOL* out)
{
    return ReadItem(widget, index, out, [](QAction* a) { return !a->icon().isNull(); });
}

STDMETHODIMP CkvQtMenuHelper::GetAction(QWidget* widget, int index, QAction** out)
{
    if (Writable(out)) *out = nullptr;
    // Hands out the live QAction itself. It stays owned by its Qt parent, so the caller must not
    // delete it and has to expect it to vanish with the menu.
    return ReadItem(widget, index, out, [](QAction* a) { return a; });
}

STDMETHODIMP CkvQtMenuHelper::GetItemRect(QWidget* menu, VARIANT_BOOL screen, int index, int* x, int* y,
                                          int* width, int* height)
{
    return On<QMenu>(menu, [&](QMenu* m) -> HRESULT {
        if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
        *x = 0;
        *y = 0;
        *width = -1;
        *height = -1;
        // Only a menu that is currently shown has a place to report. The width and height of -1
        // set above stay in the outputs on this failure and on a bad index.
        if (m->testAttribute(Qt::WA_WState_Hidden) || !m->isVisible()) return E_FAIL;
        QAction* action = nullptr;
        const HRESULT hr = EntryAt(m, index, &action);
        if (FAILED(hr)) return hr;
        // QRect::right() is left + width - 1, hence the + 1 below: left 10 and width 80 give right
        // 89, and 89 - 10 + 1 is 80 again. Only the corner depends on screen, the size is the same
        // either way.
        const QRect rect = m->actionGeometry(action);
        const QPoint origin = screen ? m->mapToGlobal(rect.topLeft()) : rect.topLeft();
        *x = origin.x();
        *y = origin.y();
        *width = rect.right() - rect.left() + 1;
        *height = rect.bottom() - rect.top() + 1;
        return S_OK;
    });
}

STDMETHODIMP CkvQtMenuHelper::GetWindowHandle(QWidget* menu, int, int* window)
{
    // The index plays no part, since a menu's items share one window. A hidden widget gives 0 with
    // S_OK.
    return ReadOn<QWidget>(menu, window, [](QWidget* w) { return w->isVisible() ? LowHandle(WindowOf(w)) : 0; });
}

// ---------------------------------------------------------------- menu bar
STDMETHODIMP CkvQtMenuBarHelper::GetItemRect(QWidget* menuBar, VARIANT_BOOL screen, int index, int* x, int* y,
                                             int* width, int* height)
{
    return On<QMenuBar>(menuBar, [&](QMenuBar* bar) -> HRESULT {
        if (!Writable(x) || !Writable(y) || !Writable(width) || !Writable(height)) return E_POINTER;
        QAction* action = nullptr;
        const HRESULT hr = EntryAt(bar, index, &action);
        if (FAILED(hr)) return hr;
        QToolButton* extension = nullptr;
        QWidget* frame = bar;
        // IsInMenuBar must run first because it fills extension. For an item that did not fit, the
        // rectangle is taken from the overflow menu, so with screen off it is relative to that
        // menu and not to the bar. GetWindowHandle with the same index returns the matching
        // window.
        if (!IsInMenuBar(bar, index, &extension) && extension->menu()) frame = extension->menu();
        const QRect rect = frame == bar ? bar->actionGeometry(action) : static_cast<QMenu*>(frame)->actionGeometry(action);
        const QPoint origin = screen ? frame->mapToGlobal(rect.topLeft()) : rect.topLeft();
        *x = origin.x();
        *y = origin.y();
        *width = rect.right() - rect.left() + 1;
        *height = rect.bottom() - rect.top() + 1;
        return S_OK;
    });
}

STDMETHODIMP CkvQtMenuBarHelper::GetWindowHandle(QWidget* menuBar, int index, int* window)
{
    return On<QMenuBar>(menuBar, [&](QMenuBar* bar) -> HRESULT {
        if (!Writable(window)) return E_POINTER;
        *window = 0;
        QToolButton* extension = nullptr;
        // A true result means the item is drawn by the bar itself. Otherwise extension is set, and
        // its menu may be NULL or have no window yet, which WindowOf turns into 0.
        if (IsInMenuBar(bar, index, &extension))
            *window = bar->isVisible() ? LowHandle(WindowOf(bar)) : 0;
        else
            *window = LowHandle(WindowOf(extension->menu()));
        return S_OK;
    });
}

STDMETHODIMP CkvQtMenuBarHelper::FindMenu(QObject* object, BSTR title, QMenu** out)
{
    if (!ReadableBstr(title)) return E_INVALIDARG;
    return On<QObject>(object, [&](QObject* o) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        const QString wanted = QStringFromBstr(title);
        for (QObject* child : o->children()) {
            QMenu* menu = qobject_cast<QMenu*>(child);
            // The titles must match exactly, mnemonic markers included: "File" does not find a
            // menu titled "&File". The first match among the direct children wins, and no match
            // leaves NULL with S_OK.
            if (menu && menu->title() == wanted) {
                *out = menu;
                break;
            }
        }
        return S_OK;
    });
}

STDMETHODIMP CkvQtMenuBarHelper::IsItemVisible(QWidget* menuBar, int index, VARIANT_BOOL* out)
{
    return On<QMenuBar>(menuBar, [&](QMenuBar* bar) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        QToolButton* extension = nullptr;
        // Tells whether the item has its place in the bar and not in the overflow menu. The
        // action's own visible property is not consulted.
        Store(out, IsInMenuBar(bar, index, &extension));
        return S_OK;
    });
}

STDMETHODIMP CkvQtMenuBarHelper::GetViewPort(QWidget* menuBar, int, QObject** out)
{
    return On<QMenuBar>(menuBar, [&](QMenuBar* bar) -> HRESULT {
        if (!Writable(out)) return E_POINTER;
        *out = nullptr;
        // The part argument is ignored. The button is returned even while it is hidden, and E_FAIL
        // means that the bar has none.
        QToolButton* extension = FindExtensionButton(bar);
        if (!extension) return E_FAIL;
        *out = extension;
        return S_OK;
    });
}
