// The host's agent, loaded late into an application that has been running
// and used: it loads both plug-ins, drives the application from a host thread
// through helpers, type information and wrapper members, clicks at helper
// rectangles with synthesized input, receives events, and unloads the
// plug-ins while the application runs. Every object of the application is
// older than the stand-in's object table: each is found alive by the probe.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atlbase.h>
#include <atlcomcli.h>
#include <winplat/qobjects.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "kvQtHostObjects.h"
#include "kvQtControlHelpers.h"
#include "kvQtEvents.h"
#include "kvQtHostInterfaces.h"
#include "kvQtItemViewHelpers.h"
#include "kvQtMenuHelpers.h"
#include "kvQtModule.h"
#include "kvQtProxyInterfaces.h"
#include "kvQtWrappersInterfaces.h"
#include "late_attach.h"
#include "plugin_unload.h"
#include "helper_rects.h"

using gui_test::OnHostThread;
using gui_test::Pump;
using gui_test::PumpUntil;
using namespace host_objects;
using namespace late_attach;
using gui_test::AskRect;

namespace {

class EventLog : public Unknown<IHostEventSink>
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IHostEventSink>(riid, ppv); }
    STDMETHODIMP OnEvent(QObject* sender, const GUID*, const GUID* eventId, VARIANT, LONG_PTR) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.emplace_back(sender, *eventId);
        return S_OK;
    }
    bool Saw(QObject* sender, const GUID& eventId)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& [s, e] : m_events)
            if (s == sender && e == eventId) return true;
        return false;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.size();
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<QObject*, GUID>> m_events;
};

template <class I>
CComPtr<I> Query(IUnknown* from)
{
    CComPtr<I> to;
    if (from) from->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&to));
    return to;
}

// Both plug-ins as the host holds them, from the first test to the last.
struct Host {
    void* proxy = nullptr;
    void* wrappers = nullptr;
    CComPtr<IkvQtObjectsManager> manager;
    CComPtr<IWrappersManager> wrappersManager;
    HostFactory* factory = nullptr;
    EventLog* events = nullptr;
    // The application's widgets as the helpers found them, by object name.
    std::map<std::string, QWidget*> widgets;

    template <class I>
    CComPtr<I> Helper()
    {
        return Query<I>(manager);
    }
};
Host* g_host = nullptr;

template <class M>
CComPtr<IUnknown> LoadPlugin(const char* path, void** handle, const IID& moduleIid, M make)
{
    *handle = hostfake::Open(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(*handle, nullptr) << dlerror();
    if (!*handle) return nullptr;
    auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(*handle, "GetModuleIntf"));
    CComPtr<IUnknown> module;
    EXPECT_EQ(getModuleIntf(&module), S_OK);
    CComPtr<IUnknown> typed;
    EXPECT_EQ(module->QueryInterface(moduleIid, reinterpret_cast<void**>(&typed)), S_OK);
    CComPtr<IUnknown> made;
    EXPECT_EQ(make(typed, &made), S_OK);
    return made;
}

QString Text(BSTR b)
{
    QString s = b ? QString::fromUtf16(b, int(SysStringLen(b))) : QString();
    SysFreeString(b);
    return s;
}

// Every plain widget under w, by object name, as the helpers tell them.
void Collect(IkvQtWidgetsHelper* widgets, IkvQtObjectsHelper* objects, QWidget* w, std::map<std::string, QWidget*>* out)
{
    BSTR name = nullptr;
    if (SUCCEEDED(objects->GetObjectName(w, &name))) {
        const QString text = Text(name);
        if (!text.isEmpty()) (*out)[text.toStdString()] = w;
    }
    VARIANT children;
    VariantInit(&children);
    if (widgets->GetChildWidgets(w, &children) != VARIANT_TRUE) return;
    ULONGLONG* items = nullptr;
    SafeArrayAccessData(children.parray, reinterpret_cast<void**>(&items));
    const ULONG count = children.parray->rgsabound[0].cElements;
    std::vector<QWidget*> found;
    for (ULONG i = 0; i < count; ++i) found.push_back(reinterpret_cast<QWidget*>(items[i]));
    SafeArrayUnaccessData(children.parray);
    VariantClear(&children);
    for (QWidget* child : found) Collect(widgets, objects, child, out);
}

// A property read or written, or a method called, through the type
// information of the object's class, as the host does.
HRESULT Invoke(QObject* object, const char16_t* member, WORD flags, std::vector<VARIANT> args, VARIANT* result)
{
    CComPtr<ITypeInfo> ti;
    HRESULT hr = g_host->manager->GetTypeInfo(object, &ti);
    if (FAILED(hr)) return hr;
    LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
    MEMBERID id = MEMBERID_NIL;
    hr = ti->GetIDsOfNames(names, 1, &id);
    if (FAILED(hr)) return hr;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr, UINT(args.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    auto* instance = new HostInstance(object);
    hr = ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, flags, &params, result, nullptr, nullptr);
    instance->Release();
    return hr;
}

// A wrapper member called by name on an exposer.
HRESULT Call(IDispatch* exposer, const char16_t* member, std::vector<VARIANT> args, VARIANT* result)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
    DISPID id = 0;
    HRESULT hr = exposer->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS params{args.data(), nullptr, UINT(args.size()), 0};
    EXCEPINFO error{};
    hr = exposer->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result, &error, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        hr = error.scode;
        // The words a failure brings are the caller's to free.
        SysFreeString(error.bstrSource);
        SysFreeString(error.bstrDescription);
        SysFreeString(error.bstrHelpFile);
    }
    return hr;
}

QString StringOf(IDispatch* exposer)
{
    CComPtr<IkvInstanceProxy> proxy = Query<IkvInstanceProxy>(exposer);
    void* instance = nullptr;
    if (!proxy || FAILED(proxy->GetInstance(&instance)) || !instance) return QString("<none>");
    return *static_cast<QString*>(instance);
}

template <class W>
W* Widget(const char* name)
{
    auto it = g_host->widgets.find(name);
    return it == g_host->widgets.end() ? nullptr : qobject_cast<W*>(it->second);
}

}  // namespace

// Both plug-ins loaded into the running application, set up as a host sets
// them up; the main window and its widgets found through the helpers.
TEST(LateAttach, LoadsIntoTheRunningApplicationAndFindsItsWidgets)
{
    g_host = new Host;
    OnHostThread([] {
        CComPtr<IUnknown> wrappers = LoadPlugin(KVQT_WRAPPERS_PLUGIN, &g_host->wrappers, __uuidof(IWrappersModule),
                                                [](IUnknown* module, IUnknown** out) {
                                                    return static_cast<IWrappersModule*>(module)->CreateWrappersManager(out);
                                                });
        g_host->wrappersManager = Query<IWrappersManager>(wrappers);
        ASSERT_TRUE(g_host->wrappersManager);
        g_host->factory = new HostFactory(g_host->wrappersManager);
        CComPtr<IkvQtDispatchNotificator> notificator = Query<IkvQtDispatchNotificator>(g_host->wrappersManager);
        ASSERT_TRUE(notificator);
        EXPECT_EQ(notificator->SetDispatchNotificator(static_cast<IWrapperNotificator*>(g_host->factory)), S_OK);

        CComPtr<IUnknown> manager = LoadPlugin(KVQT_PROXY_PLUGIN, &g_host->proxy, __uuidof(IkvQtProxyModule),
                                               [](IUnknown* module, IUnknown** out) {
                                                   return static_cast<IkvQtProxyModule*>(module)->GetObjectsManager(out);
                                               });
        g_host->manager = Query<IkvQtObjectsManager>(manager);
        ASSERT_TRUE(g_host->manager);
        EXPECT_EQ(g_host->manager->Initialize(static_cast<IHostWrapperFactory*>(g_host->factory)), S_OK);

        CComPtr<IkvQtWidgetsHelper> widgets = g_host->Helper<IkvQtWidgetsHelper>();
        CComPtr<IkvQtObjectsHelper> objects = g_host->Helper<IkvQtObjectsHelper>();
        HWND main = nullptr;
        ASSERT_EQ(widgets->GetMainWindow(&main), S_OK);
        QWidget* window = nullptr;
        ASSERT_EQ(widgets->FindWidget(main, &window), S_OK);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(winplat_QObjectState(window), WINPLAT_QOBJECT_UNKNOWN) << "older than the object table";
        EXPECT_EQ(objects->IsQObject(window), VARIANT_TRUE) << "found alive by the probe";
        Collect(widgets, objects, window, &g_host->widgets);
    });
    ASSERT_EQ(g_host->widgets.count(kMainWindow), 1u);
    for (const char* name : {kCheckBox, kLineEdit, kCombo, kList, kTable, kTree, kTabs})
        EXPECT_EQ(g_host->widgets.count(name), 1u) << name;
}

// What the user did before the host came, read through the helpers.
TEST(LateAttach, HelpersReadWhatTheUserDid)
{
    QComboBox* combo = Widget<QComboBox>(kCombo);
    QListWidget* list = Widget<QListWidget>(kList);
    QTabWidget* tabs = Widget<QTabWidget>(kTabs);
    QLineEdit* edit = Widget<QLineEdit>(kLineEdit);
    QTreeWidget* tree = Widget<QTreeWidget>(kTree);
    ASSERT_TRUE(combo && list && tabs && edit && tree);
    OnHostThread([&] {
        int index = -1;
        EXPECT_EQ(g_host->Helper<IkvQtComboBoxHelper>()->GetCurrentIndex(combo, &index), S_OK);
        EXPECT_EQ(index, kUsedComboIndex);
        int row = -1;
        EXPECT_EQ(g_host->Helper<IkvQtListWidgetHelper>()->GetCurrentRow(list, &row), S_OK);
        EXPECT_EQ(row, kUsedListRow);
        EXPECT_EQ(g_host->Helper<IkvQtTabWidgetHelper>()->GetCurrentIndex(tabs, &index), S_OK);
        EXPECT_EQ(index, kUsedTab);
        BSTR text = nullptr;
        EXPECT_EQ(g_host->Helper<IkvQtLineEditHelper>()->GetText(edit, &text), S_OK);
        EXPECT_EQ(Text(text), QString(kTypedText));
        CComVariant path;
        path.vt = VT_ARRAY | VT_VARIANT;
        path.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
        CComVariant home(u"home");
        LONG at = 0;
        SafeArrayPutElement(path.parray, &at, &home);
        VARIANT_BOOL expanded = VARIANT_FALSE;
        int failedAt = 0;
        EXPECT_EQ(g_host->Helper<IkvQtTreeWidgetHelper>()->IsItemExpanded(tree, path, &expanded, &failedAt), S_OK);
        EXPECT_EQ(expanded, VARIANT_TRUE);
    });
}

// A property read through the type information comes back as an exposer of
// the wrappers plug-in, whose member makes a new value, which the type
// information takes back as the property's new value; wrapper members reach
// the application's widgets directly too.
TEST(LateAttach, TypeInformationAndMembersWorkTogether)
{
    QLineEdit* edit = Widget<QLineEdit>(kLineEdit);
    QCheckBox* check = Widget<QCheckBox>(kCheckBox);
    QWidget* window = Widget<QWidget>(kMainWindow);
    ASSERT_TRUE(edit && check && window);
    OnHostThread([&] {
        CComVariant text;
        ASSERT_EQ(Invoke(edit, u"text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
        ASSERT_EQ(text.vt, VT_DISPATCH);
        EXPECT_EQ(StringOf(text.pdispVal), QString(kTypedText));
        CComVariant upper;
        ASSERT_EQ(Call(text.pdispVal, u"QString_toUpper", {}, &upper), S_OK);
        ASSERT_EQ(upper.vt, VT_DISPATCH);
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_DISPATCH;
        value.pdispVal = upper.pdispVal;
        CComVariant none;
        EXPECT_EQ(Invoke(edit, u"text", DISPATCH_PROPERTYPUT, {value}, &none), S_OK);

        // A widget older than the object table, through its exposer.
        CComPtr<IDispatch> box;
        ASSERT_EQ(g_host->wrappersManager->CreateWrapperByTypeName(u"QWidget", check, &box), S_OK);
        CComVariant off(false);
        EXPECT_EQ(Call(box, u"QWidget_setEnabled", {off}, &none), S_OK);
        CComPtr<IDispatch> main;
        ASSERT_EQ(g_host->wrappersManager->CreateWrapperByTypeName(u"QWidget", window, &main), S_OK);
        CComVariant title;
        ASSERT_EQ(Call(main, u"QWidget_windowTitle", {}, &title), S_OK);
        ASSERT_EQ(title.vt, VT_DISPATCH);
        EXPECT_EQ(StringOf(title.pdispVal), window->windowTitle());
    });
    EXPECT_EQ(edit->text(), QString(kTypedText).toUpper());
    EXPECT_FALSE(check->isEnabled());
    check->setEnabled(true);
}

// Widget actions older than the object table keep their own widgets: one
// shown in a menu, and one the application kept aside and adds to a widget
// between two calls, nothing made or parented meanwhile.
TEST(LateAttach, WidgetActionsOlderThanTheTableKeepTheirWidgets)
{
    QWidget* window = Widget<QWidget>(kMainWindow);
    ASSERT_TRUE(window);
    auto* shown = window->findChild<QWidgetAction*>(kToolsAction);
    auto* aside = qobject_cast<QWidgetAction*>(qApp->property(kAsideAction).value<QObject*>());
    ASSERT_TRUE(shown && shown->defaultWidget() && aside && aside->defaultWidget());
    QWidget target;
    auto* layout = new QVBoxLayout(&target);
    auto* plain = new QWidget(&target);
    CComPtr<IDispatch> l, shownOwn, asideOwn, other;
    const auto add = [&](IDispatch* w) {
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_DISPATCH;
        arg.pdispVal = w;
        CComVariant none;
        return Call(l, u"QLayout_addWidget", {arg}, &none);
    };
    OnHostThread([&] {
        IWrappersManager* m = g_host->wrappersManager;
        ASSERT_EQ(m->CreateWrapperByTypeName(u"QVBoxLayout", layout, &l), S_OK);
        ASSERT_EQ(m->CreateWrapperByTypeName(u"QWidget", shown->defaultWidget(), &shownOwn), S_OK);
        ASSERT_EQ(m->CreateWrapperByTypeName(u"QWidget", aside->defaultWidget(), &asideOwn), S_OK);
        ASSERT_EQ(m->CreateWrapperByTypeName(u"QWidget", plain, &other), S_OK);
        EXPECT_EQ(add(shownOwn), E_INVALIDARG);
        EXPECT_EQ(add(other), S_OK);
    });
    window->addAction(aside);
    OnHostThread([&] { EXPECT_EQ(add(asideOwn), E_INVALIDARG); });
    window->removeAction(aside);
    EXPECT_EQ(layout->count(), 1);
    OnHostThread([&] {
        l.Release();
        shownOwn.Release();
        asideOwn.Release();
        other.Release();
    });
}

namespace {

// A click at the rectangle's centre as a user's, then the events it brings.
void ClickAndPump(const gui_test::HelperRect& r, QWidget* screenWindow = nullptr)
{
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_TRUE(gui_test::ClickAtCentre(r, screenWindow));
    Pump(50);
}

}  // namespace

// Subscribed controls report to the host's sink what the user does; the user
// here is synthesized input at the rectangles the helpers gave.
TEST(LateAttach, ClicksAtHelperRectanglesChooseAndReport)
{
    QCheckBox* check = Widget<QCheckBox>(kCheckBox);
    QComboBox* combo = Widget<QComboBox>(kCombo);
    QListWidget* list = Widget<QListWidget>(kList);
    QTabWidget* tabs = Widget<QTabWidget>(kTabs);
    auto* window = qobject_cast<QMainWindow*>(Widget<QWidget>(kMainWindow));
    ASSERT_TRUE(check && combo && list && tabs && window);
    g_host->events = new EventLog;
    OnHostThread([&] {
        CComPtr<IkvQtEventsNotifier> notifier = g_host->Helper<IkvQtEventsNotifier>();
        ASSERT_EQ(notifier->SetSink(g_host->events), S_OK);
        EXPECT_EQ(notifier->Subscribe(check, &CheckBoxKind), S_OK);
        EXPECT_EQ(notifier->Subscribe(combo, &ComboBoxKind), S_OK);
        EXPECT_EQ(notifier->Subscribe(list, &ListWidgetKind), S_OK);
        EXPECT_EQ(notifier->Subscribe(tabs, &TabWidgetKind), S_OK);
    });

    gui_test::HelperRect t;
    const bool wasChecked = check->isChecked();
    OnHostThread([&] {
        CComPtr<IkvQtRectProviderHelper> rects = Query<IkvQtRectProviderHelper>(g_host->Helper<IkvQtCheckBoxHelper>());
        int handle = 0;
        t = AskRect(window, [&](int* x, int* y, int* w, int* h) {
            return rects->GetIndicatorRect(check, 0, &handle, x, y, w, h);
        });
    });
    ClickAndPump(t);
    EXPECT_NE(check->isChecked(), wasChecked);
    EXPECT_TRUE(g_host->events->Saw(check, CheckStateChangedEvent));

    OnHostThread([&] {
        t = AskRect(window, [&](int* x, int* y, int* w, int* h) {
            return g_host->Helper<IkvQtTabWidgetHelper>()->GetTabRect(tabs, 2, x, y, w, h);
        });
    });
    ClickAndPump(t);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(g_host->events->Saw(tabs, TabClickedEvent));

    OnHostThread([&] {
        t = AskRect(window, [&](int* x, int* y, int* w, int* h) {
            return g_host->Helper<IkvQtListWidgetHelper>()->GetItemRect(list, 3, x, y, w, h);
        });
    });
    ClickAndPump(t);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(g_host->events->Saw(list, ListItemClickedEvent));

    // The long item of a narrow combo box, in its drop-down list.
    OnHostThread([&] { g_host->Helper<IkvQtComboBoxHelper>()->SetDropDownVisible(combo, VARIANT_TRUE); });
    Pump(QApplication::doubleClickInterval() + 50);
    OnHostThread([&] {
        t = AskRect(combo->view()->window(), [&](int* x, int* y, int* w, int* h) {
            return g_host->Helper<IkvQtComboBoxHelper>()->GetItemRect(combo, 3, x, y, w, h);
        });
    });
    ClickAndPump(t);
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(g_host->events->Saw(combo, ComboItemActivatedEvent));

    // A menu of the menu bar opened by a click, and its item chosen by another.
    QMenu* file = window->findChild<QMenu*>(kFileMenu);
    ASSERT_NE(file, nullptr);
    OnHostThread([&] {
        CComPtr<IkvQtMenuHelper> bar = Query<IkvQtMenuHelper>(g_host->Helper<IkvQtMenuBarHelper>());
        t = AskRect(nullptr, [&](int* x, int* y, int* w, int* h) {
            return bar->GetItemRect(window->menuBar(), VARIANT_TRUE, 0, x, y, w, h);
        });
    });
    ClickAndPump(t, window);
    ASSERT_TRUE(PumpUntil([file] { return file->isVisible(); }, 3000));
    Pump(QApplication::doubleClickInterval() + 50);
    bool triggered = false;
    QObject::connect(file->actions().at(1), &QAction::triggered, [&triggered] { triggered = true; });
    OnHostThread([&] {
        t = AskRect(nullptr, [&](int* x, int* y, int* w, int* h) {
            return g_host->Helper<IkvQtMenuHelper>()->GetItemRect(file, VARIANT_TRUE, 1, x, y, w, h);
        });
    });
    ClickAndPump(t, file);
    EXPECT_TRUE(triggered);
    EXPECT_FALSE(file->isVisible());
}

// The host lets go of everything and unloads both plug-ins while the
// application runs; the formerly watched controls then reach nothing of them.
TEST(LateAttach, UnloadsWhileTheApplicationRuns)
{
    ASSERT_NE(g_host, nullptr);
    OnHostThread([] {
        // The proxy keeps the factory, and the factory the wrappers manager,
        // until the proxy unloads: the wrappers plug-in goes after it.
        g_host->manager.Release();
        g_host->factory->Release();
        // The wrappers manager lets go of the factory, as it holds the manager.
        Query<IkvQtDispatchNotificator>(g_host->wrappersManager)->SetDispatchNotificator(nullptr);
        g_host->wrappersManager.Release();
        hostfake::Close(g_host->proxy);
        hostfake::Close(g_host->wrappers);
    });
    EXPECT_TRUE(PumpUntil([] { return hostfake::IsUnmapped(KVQT_PROXY_PLUGIN); }, 5000));
    EXPECT_TRUE(PumpUntil([] { return hostfake::IsUnmapped(KVQT_WRAPPERS_PLUGIN); }, 5000));

    const size_t reported = g_host->events ? g_host->events->Count() : 0;
    QCheckBox* check = Widget<QCheckBox>(kCheckBox);
    QTabWidget* tabs = Widget<QTabWidget>(kTabs);
    QListWidget* list = Widget<QListWidget>(kList);
    gui_test::ClickAt(check->window(), check->mapToGlobal(check->rect().center()));
    QTabBar* bar = tabs->findChild<QTabBar*>();
    gui_test::ClickAt(bar->window(), bar->mapToGlobal(bar->tabRect(1).center()));
    gui_test::ClickAt(list->window(), list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center()));
    Pump(50);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    if (g_host->events) {
        EXPECT_EQ(g_host->events->Count(), reported) << "nothing reported any more";
        g_host->events->Release();
    }
    delete g_host;
    g_host = nullptr;
}

extern "C" __attribute__((visibility("default"))) int RunLateAttachAgent(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
