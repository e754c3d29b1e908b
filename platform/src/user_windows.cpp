// Native windows of the Qt application as window handles.
//
// Qt's own map from window ids to widgets may only be read on the GUI thread,
// so the stand-in mirrors what it needs in a locked table, kept current by an
// application event filter on the GUI thread.
#include "user_internal.h"

#include "errhandlingapi.h"
#include <winplat/handoff.h>
#include <winplat/qobject_adds.h>

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace winplat::user {
namespace {

struct WindowRecord {
    DWORD tid = 0;
    WId parent = 0;
    const char* className = "QWidget";
    LONG style = 0;
    LONG exStyle = 0;
    bool topLevel = false;
    uint64_t order = 0;  // creation order, the order EnumWindows reports
};

// Never destroyed: host threads may still ask during exit.
struct WindowTable {
    std::mutex lock;
    std::unordered_map<WId, WindowRecord> byId;
    std::unordered_map<const QObject*, WId> byWidget;
    uint64_t nextOrder = 1;
};
WindowTable& Table()
{
    static WindowTable* t = new WindowTable;
    return *t;
}

WId ToId(HWND h) { return static_cast<WId>(reinterpret_cast<uintptr_t>(h)); }
HWND ToHandle(WId id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }

bool IsPopupKind(Qt::WindowType t) { return t == Qt::Popup || t == Qt::ToolTip || t == Qt::SplashScreen; }
bool IsOwnedKind(Qt::WindowType t)
{
    return t == Qt::Dialog || t == Qt::Sheet || t == Qt::Drawer || t == Qt::Tool;
}

// Runs on the widget's thread.
WindowRecord Describe(QWidget* w)
{
    WindowRecord r;
    r.tid = CurrentThreadId();
    const Qt::WindowType type = w->windowType();
    r.topLevel = w->isWindow();
    if (!r.topLevel) {
        r.style = WS_CHILD | WS_CLIPSIBLINGS;
        if (QWidget* np = w->nativeParentWidget())
            r.parent = np->internalWinId();
    } else {
        const Qt::WindowFlags f = w->windowFlags();
        if (IsPopupKind(type) || IsOwnedKind(type))
            r.style |= WS_POPUP;
        if (!IsPopupKind(type) && !(f & Qt::FramelessWindowHint)) {
            if (f & Qt::WindowTitleHint)
                r.style |= WS_CAPTION;
            if (f & Qt::WindowSystemMenuHint)
                r.style |= WS_SYSMENU;
            if (f & Qt::WindowMinimizeButtonHint)
                r.style |= WS_MINIMIZEBOX;
            if (f & Qt::WindowMaximizeButtonHint)
                r.style |= WS_MAXIMIZEBOX;
            if (type == Qt::Window)
                r.style |= WS_THICKFRAME;
        }
        if (type == Qt::Dialog || type == Qt::Sheet)
            r.exStyle |= WS_EX_DLGMODALFRAME;
        if (type == Qt::Tool || type == Qt::ToolTip || type == Qt::Popup)
            r.exStyle |= WS_EX_TOOLWINDOW;
        if (f & Qt::WindowStaysOnTopHint)
            r.exStyle |= WS_EX_TOPMOST;
        if (w->isMinimized())
            r.style |= WS_MINIMIZE;
        if (w->isMaximized())
            r.style |= WS_MAXIMIZE;
        r.className = type == Qt::Popup ? "QPopup" : type == Qt::ToolTip ? "QToolTip" : type == Qt::Tool ? "QTool" : "QWidget";
        // A popup's parent is its owner, as on Windows.
        if ((r.style & WS_POPUP) && w->parentWidget())
            r.parent = w->parentWidget()->window()->internalWinId();
    }
    if (w->isVisible())
        r.style |= WS_VISIBLE;
    if (!w->isEnabled())
        r.style |= WS_DISABLED;
    return r;
}

void Forget(const QObject* o)
{
    WindowTable& t = Table();
    std::lock_guard<std::mutex> lock(t.lock);
    auto it = t.byWidget.find(o);
    if (it == t.byWidget.end())
        return;
    t.byId.erase(it->second);
    t.byWidget.erase(it);
}

// Brings the widget's entry in line with its current native window.
void Refresh(QWidget* w)
{
    const WId id = w->windowType() == Qt::Desktop ? 0 : w->internalWinId();
    WindowRecord r;
    if (id)
        r = Describe(w);
    bool added = false;
    {
        WindowTable& t = Table();
        std::lock_guard<std::mutex> lock(t.lock);
        auto old = t.byWidget.find(w);
        uint64_t order = 0;
        if (old != t.byWidget.end()) {
            if (old->second == id)
                order = t.byId[id].order;
            else
                t.byId.erase(old->second);
        }
        if (!id) {
            if (old != t.byWidget.end())
                t.byWidget.erase(old);
            return;
        }
        added = old == t.byWidget.end();
        r.order = order ? order : t.nextOrder++;
        t.byId[id] = r;
        t.byWidget[w] = id;
    }
    if (added)
        QObject::connect(w, &QObject::destroyed, [](QObject* o) { Forget(o); });
}

void RefreshTree(QWidget* w)
{
    Refresh(w);
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (child->internalWinId())
            Refresh(child);
    }
}

// What a WH_CALLWNDPROC hook is told for a window event; WM_NULL for none.
UINT SentMessage(const QEvent* e, WPARAM& wParam)
{
    wParam = 0;
    switch (e->type()) {
    case QEvent::Show: wParam = TRUE; return WM_SHOWWINDOW;
    case QEvent::Hide: return WM_SHOWWINDOW;
    case QEvent::Move: return WM_MOVE;
    case QEvent::Resize: return WM_SIZE;
    case QEvent::FocusIn: return WM_SETFOCUS;
    case QEvent::FocusOut: return WM_KILLFOCUS;
    case QEvent::EnabledChange: return WM_ENABLE;
    case QEvent::WindowActivate: wParam = 1; return WM_ACTIVATE;
    case QEvent::WindowDeactivate: return WM_ACTIVATE;
    case QEvent::Close: return WM_CLOSE;
    case QEvent::WindowTitleChange: return WM_SETTEXT;
    default: return WM_NULL;
    }
}

// Objects joined to others as the watcher saw (winplat_QObjectsJoined).
std::atomic<ULONGLONG> g_joined{0};
// The latest of them by their count (the one counted n at n % kJoinedKept),
// and the count from which the watcher saw each: the GUI thread's.
constexpr ULONGLONG kJoinedKept = 1024;
const QObject* g_joinedRecent[kJoinedKept] = {};
ULONGLONG g_watchedFrom = 0;

// Counts o as joined, kept for winplat_QObjectsJoinedSince.
void Joined(const QObject* o)
{
    const ULONGLONG n = g_joined.load(std::memory_order_relaxed);
    g_joinedRecent[n % kJoinedKept] = o;
    g_joined.store(n + 1, std::memory_order_relaxed);
}

class WindowWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // What another thread made and handed to this one through Qt's queue
        // is marked there (winplat/handoff.h): an object, or the event itself
        // (a thread message), which this filter reads before its receiver.
        WINPLAT_TAKE_OVER(o);
        WINPLAT_TAKE_OVER(e);
        if (e->type() == QEvent::ActionAdded)
            Joined(static_cast<QActionEvent*>(e)->action());
        else if (e->type() == QEvent::ChildAdded && !static_cast<QChildEvent*>(e)->child()->isWidgetType())
            Joined(static_cast<QChildEvent*>(e)->child());
        if (!o->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(o);
        switch (e->type()) {
        case QEvent::WinIdChange:
            // Also sent while the widget is being destroyed (new id 0).
            EnsureMessageQueue();
            Refresh(w);
            return false;
        case QEvent::ParentChange:
            RefreshTree(w);
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::WindowStateChange:
            if (w->internalWinId())
                Refresh(w);
            break;
        default:
            break;
        }
        WPARAM wParam = 0;
        const UINT message = SentMessage(e, wParam);
        if (message != WM_NULL && w->internalWinId() && ThreadHasHooks(CurrentThreadId(), WH_CALLWNDPROC)) {
            CWPSTRUCT cwp{0, wParam, message, ToHandle(w->internalWinId())};
            // Sent by this thread itself.
            CallThreadHooks(WH_CALLWNDPROC, HC_ACTION, TRUE, reinterpret_cast<LPARAM>(&cwp));
        }
        return false;
    }
};

QPointer<WindowWatcher> g_watcher;  // GUI thread only

void InstallOnAppThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_watcher)
        return;
    EnsureMessageQueue();
    g_watcher = new WindowWatcher(app);
    app->installEventFilter(g_watcher);
    // What joined while no watcher looked is unknown: counted as a join,
    // and none before it can be told.
    Joined(nullptr);
    g_watchedFrom = g_joined.load(std::memory_order_relaxed);
    // Windows made before the stand-in was loaded.
    if (qobject_cast<QApplication*>(app)) {
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->internalWinId())
                Refresh(w);
        }
    }
}

void OnApplicationEnd()
{
    if (g_watcher) {
        QCoreApplication::instance()->removeEventFilter(g_watcher);
        delete g_watcher;
    }
    {
        WindowTable& t = Table();
        std::lock_guard<std::mutex> lock(t.lock);
        t.byId.clear();
        t.byWidget.clear();
    }
    DropMessageQueue();
}

void OnApplicationStart()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        InstallOnAppThread();
    else  // loaded by another thread into a running application
        QMetaObject::invokeMethod(app, &InstallOnAppThread, Qt::QueuedConnection);
    qAddPostRoutine(&OnApplicationEnd);
}

DWORD ProcessId() { return GetCurrentProcessId(); }

bool Lookup(HWND h, WindowRecord& out)
{
    if (h) {
        WindowTable& t = Table();
        std::lock_guard<std::mutex> lock(t.lock);
        auto it = t.byId.find(ToId(h));
        if (it != t.byId.end()) {
            out = it->second;
            return true;
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace
}  // namespace winplat::user

static void WinplatUserStartup() { winplat::user::OnApplicationStart(); }
Q_COREAPP_STARTUP_FUNCTION(WinplatUserStartup)

using namespace winplat::user;

WINPLAT_API BOOL winplat_QObjectsJoined(ULONGLONG* count)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!count || !app || app->thread() != QThread::currentThread() || !g_watcher)
        return FALSE;
    *count = g_joined.load(std::memory_order_relaxed);
    return TRUE;
}

WINPLAT_API BOOL winplat_QObjectsJoinedSince(ULONGLONG* since, BOOL (*visit)(void* object, void* context),
                                             void* context)
{
    ULONGLONG now = 0;
    if (!since || !winplat_QObjectsJoined(&now) || *since < g_watchedFrom || *since > now ||
        now - *since > kJoinedKept)
        return FALSE;
    // Copied first: a visit may join more (those come at the next call).
    const QObject* joined[kJoinedKept];
    const size_t count = size_t(now - *since);
    for (size_t i = 0; i < count; ++i) joined[i] = g_joinedRecent[(*since + i) % kJoinedKept];
    *since = now;
    for (size_t i = 0; i < count; ++i)
        if (visit && !visit(const_cast<QObject*>(joined[i]), context)) break;
    return TRUE;
}

WINPLAT_API BOOL WINAPI IsWindow(HWND hWnd)
{
    WindowRecord r;
    return Lookup(hWnd, r) ? TRUE : FALSE;
}

WINPLAT_API HWND WINAPI GetParent(HWND hWnd)
{
    WindowRecord r;
    if (!Lookup(hWnd, r))
        return nullptr;
    return ToHandle(r.parent);
}

WINPLAT_API DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    WindowRecord r;
    const bool found = Lookup(hWnd, r);
    if (lpdwProcessId)
        *lpdwProcessId = found ? ProcessId() : 0;
    return found ? r.tid : 0;
}

WINPLAT_API BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    WindowTable& t = Table();
    std::lock_guard<std::mutex> lock(t.lock);
    WId id = ToId(hWnd);
    for (int depth = 0; depth < 256; ++depth) {
        auto it = t.byId.find(id);
        if (it == t.byId.end() || !(it->second.style & WS_VISIBLE))
            return FALSE;
        if (it->second.topLevel)
            return TRUE;
        id = it->second.parent;
    }
    return FALSE;
}

WINPLAT_API int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    if (!lpClassName || nMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowRecord r;
    if (!Lookup(hWnd, r))
        return 0;
    const int n = std::min<int>(static_cast<int>(std::strlen(r.className)), nMaxCount - 1);
    std::memcpy(lpClassName, r.className, static_cast<size_t>(n));
    lpClassName[n] = '\0';
    return n;
}

WINPLAT_API LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex)
{
    WindowRecord r;
    if (!Lookup(hWnd, r))
        return 0;
    switch (nIndex) {
    case GWL_STYLE: return r.style;
    case GWL_EXSTYLE: return r.exStyle;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

WINPLAT_API BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::pair<uint64_t, WId>> tops;
    {
        WindowTable& t = Table();
        std::lock_guard<std::mutex> lock(t.lock);
        for (const auto& [id, r] : t.byId) {
            if (r.topLevel)
                tops.emplace_back(r.order, id);
        }
    }
    std::sort(tops.begin(), tops.end());
    for (const auto& [order, id] : tops) {
        (void)order;
        if (!lpEnumFunc(ToHandle(id), lParam))
            return FALSE;
    }
    return TRUE;
}
