// A small host: a Qt application under test that loads both plug-ins the way
// a test-automation host does and drives its own widgets through them, one
// traced step per line. Built only against the public headers (include/kvqt)
// and libwinplat.so.
//
// The GUI thread runs the application's event loop; the host works on a
// thread of its own, as an in-process agent does, and reaches the widgets
// only through the plug-ins, which run each change on the widget's thread.
// A member that opens a modal dialog returns only when the dialog closes: the
// host calls it from a second thread and closes the dialog from the first.
#include <windows.h>
#include <oleauto.h>

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvQtEvents.h"
#include "kvQtHostObjects.h"
#include "kvQtProxyInterfaces.h"
#include "kvQtWrappersInterfaces.h"

namespace {

using namespace host_objects;

const char kUsage[] =
    "usage: sample_host [--plugin-dir DIR] [--help]\n"
    "\n"
    "Loads " KVQT_PROXY_FILE " and " KVQT_WRAPPERS_FILE " into a small Qt application\n"
    "and drives its widgets through them from a host thread, printing one line\n"
    "per step:\n"
    "  <step>  ok|FAILED  <what was seen, or the HRESULT of the failure>\n"
    "The exit status is 0 when every step succeeded.\n"
    "\n"
    "  --plugin-dir DIR  folder of the plug-ins and libwinplat.so\n"
    "                    (default: ../plugins next to this program's folder)\n"
    "  --help            this text\n"
    "\n"
    "QT_QPA_PLATFORM defaults to offscreen.\n";

// ---------------------------------------------------------------- trace
std::atomic<int> g_failures{0};

const char* HResultName(HRESULT hr)
{
    switch (hr) {
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_UNEXPECTED: return "E_UNEXPECTED";
    case DISP_E_MEMBERNOTFOUND: return "DISP_E_MEMBERNOTFOUND";
    case DISP_E_UNKNOWNNAME: return "DISP_E_UNKNOWNNAME";
    case DISP_E_TYPEMISMATCH: return "DISP_E_TYPEMISMATCH";
    case DISP_E_BADPARAMCOUNT: return "DISP_E_BADPARAMCOUNT";
    default: return "";
    }
}

// One line per step; a failure shows its HRESULT.
bool Step(const char* step, HRESULT hr, const std::string& detail = std::string())
{
    if (SUCCEEDED(hr)) {
        std::printf("%-24s ok      %s\n", step, detail.c_str());
    } else {
        ++g_failures;
        std::printf("%-24s FAILED  0x%08X %s%s%s\n", step, unsigned(hr), HResultName(hr), detail.empty() ? "" : "  ",
                    detail.c_str());
    }
    std::fflush(stdout);
    return SUCCEEDED(hr);
}

std::string Quoted(const QString& s) { return "\"" + s.toStdString() + "\""; }
std::string Text(BSTR b) { return b ? QString::fromUtf16(b, int(SysStringLen(b))).toStdString() : std::string(); }

// ---------------------------------------------------------------- host objects
class UnloadListener : public Unknown<IModuleUnloadListener>
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IUnknown>(riid, ppv); }
    STDMETHODIMP OnModuleUnload(BSTR fileName, IovModuleIntf*) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_file = Text(fileName);
        m_told.notify_all();
        return S_OK;
    }
    // The plug-in's file name once it has unloaded; empty after the time-out.
    std::string Wait(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_told.wait_for(hold, limit, [this] { return !m_file.empty(); });
        return m_file;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_told;
    std::string m_file;
};

// ---------------------------------------------------------------- plug-ins
template <class I>
HRESULT Query(IUnknown* from, I** out)
{
    *out = nullptr;
    return from ? from->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out)) : E_POINTER;
}

// dlopen + GetModuleIntf gives the module object (as its IovModuleIntf); its
// plug-in's module interface (ModuleI) then hands out the manager.
template <class ModuleI, class ManagerI>
HRESULT OpenPlugin(const std::string& path, HRESULT (STDMETHODCALLTYPE ModuleI::*getManager)(IUnknown**),
                   void** handle, IUnknown** module, ManagerI** manager)
{
    *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!*handle) {
        std::printf("  dlopen: %s\n", dlerror());
        return E_FAIL;
    }
    auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(*handle, "GetModuleIntf"));
    HRESULT hr = getModuleIntf ? getModuleIntf(module) : E_NOINTERFACE;
    ModuleI* moduleI = nullptr;
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(hr)) hr = Query(*module, &moduleI);
    if (SUCCEEDED(hr)) hr = (moduleI->*getManager)(&unknown);
    if (moduleI) moduleI->Release();
    if (SUCCEEDED(hr)) hr = Query(unknown, manager);
    if (unknown) unknown->Release();
    return hr;
}

// Walks the widget tree through the widgets helper: the first widget below
// parent whose object name is name, or (name null) whose class is className
// and whose QtText without '&' is text.
QWidget* FindWidget(IkvQtWidgetsHelper* widgets, IkvQtObjectsHelper* objects, QWidget* parent,
                    const char16_t* name, const char16_t* className = nullptr, const char16_t* text = nullptr)
{
    VARIANT children;
    VariantInit(&children);
    QWidget* found = nullptr;
    if (widgets->GetChildWidgets(parent, &children) == VARIANT_TRUE && children.vt == (VT_ARRAY | VT_UI8)) {
        LONG last = -1;
        SafeArrayGetUBound(children.parray, 1, &last);
        for (LONG i = 0; i <= last && !found; ++i) {
            ULONGLONG value = 0;
            SafeArrayGetElement(children.parray, &i, &value);
            auto* child = reinterpret_cast<QWidget*>(value);
            auto* object = static_cast<QObject*>(child);
            BSTR a = nullptr, b = nullptr;
            if (name) {
                // No name is a NULL BSTR.
                objects->GetObjectName(object, &a);
                found = a && std::u16string(a) == name ? child : nullptr;
            } else {
                objects->GetClassName(object, &a);
                widgets->GetQtText(object, &b);
                std::u16string shown = b ? std::u16string(b) : std::u16string();
                shown.erase(std::remove(shown.begin(), shown.end(), u'&'), shown.end());
                found = a && std::u16string(a) == className && shown == text ? child : nullptr;
            }
            SysFreeString(a);
            SysFreeString(b);
            if (!found) found = FindWidget(widgets, objects, child, name, className, text);
        }
    }
    VariantClear(&children);
    return found;
}

// ITypeInfo::Invoke of the proxy on one object: a property get or put.
HRESULT Property(ITypeInfo* typeInfo, QObject* object, const char16_t* name, WORD flags, VARIANT* value)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    MEMBERID id = MEMBERID_NIL;
    HRESULT hr = typeInfo->GetIDsOfNames(names, 1, &id);
    if (FAILED(hr)) return hr;
    auto* instance = new HostInstance(object);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    if (flags == DISPATCH_PROPERTYPUT) params = {value, &put, 1, 1};
    hr = typeInfo->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, flags, &params,
                          flags == DISPATCH_PROPERTYGET ? value : nullptr, nullptr, nullptr);
    instance->Release();
    return hr;
}

// IDispatch::Invoke of a wrapper member by name. args in the member's order;
// IDispatch takes them last first.
HRESULT CallByName(IDispatch* object, const char16_t* name, VARIANT* result, std::vector<VARIANT> args = {})
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    EXCEPINFO failure{};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, &failure, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        // A failing member reports its HRESULT in the exception information.
        hr = failure.scode;
        SysFreeString(failure.bstrSource);
        SysFreeString(failure.bstrDescription);
        SysFreeString(failure.bstrHelpFile);
    }
    return hr;
}

VARIANT Int(int n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_INT;
    v.intVal = n;
    return v;
}

VARIANT Object(IDispatch* d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;  // borrowed for the call
    return v;
}

// The Qt instance an exposer stands for.
void* InstanceOf(const VARIANT& v)
{
    IkvInstanceProxy* proxy = nullptr;
    void* instance = nullptr;
    if (v.vt == VT_DISPATCH && SUCCEEDED(Query(v.pdispVal, &proxy))) {
        proxy->GetInstance(&instance);
        proxy->Release();
    }
    return instance;
}
const QString* StringOf(const VARIANT& v) { return static_cast<const QString*>(InstanceOf(v)); }

// The names of the levels of an exposer: GetTypeInfo(i) describes level i.
std::string Levels(IDispatch* exposer)
{
    std::string out;
    UINT count = 0;
    exposer->GetTypeInfoCount(&count);
    for (UINT i = 0; i < count; ++i) {
        ITypeInfo* info = nullptr;
        BSTR name = nullptr;
        if (SUCCEEDED(exposer->GetTypeInfo(i, LOCALE_USER_DEFAULT, &info)) &&
            SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)))
            out += (out.empty() ? "" : " ") + Text(name);
        SysFreeString(name);
        if (info) info->Release();
    }
    return out;
}

void BuildWindow(QMainWindow& window)
{
    window.setWindowTitle(QStringLiteral("Sample application"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), central));
    auto* edit = new QLineEdit(QStringLiteral("typed text"), central);
    edit->setObjectName(QStringLiteral("nameEdit"));
    layout->addWidget(edit);
    auto* remember = new QCheckBox(QStringLiteral("Remember"), central);
    remember->setObjectName(QStringLiteral("remember"));
    layout->addWidget(remember);
    auto* files = new QTreeWidget(central);
    files->setObjectName(QStringLiteral("files"));
    files->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    files->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("report.pdf"), QStringLiteral("120 KB")}));
    files->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("notes.txt"), QStringLiteral("2 KB")}));
    layout->addWidget(files);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), central));
    window.setCentralWidget(central);
}

// Everything the host holds; released in reverse order of acquisition.
struct Host {
    void* proxyHandle = nullptr;
    void* wrappersHandle = nullptr;
    IUnknown* proxyModule = nullptr;
    IUnknown* wrappersModule = nullptr;
    IkvQtObjectsManager* objects = nullptr;
    IWrappersManager* wrappers = nullptr;
    HostFactory* factory = nullptr;

    // The proxy keeps the factory, and the factory the wrappers manager,
    // until the proxy unloads: the wrappers plug-in goes last.
    ~Host()
    {
        // The exposers are gone: the value copies behind them go too.
        if (factory) factory->FreeCopies();
        if (objects) objects->Release();
        if (proxyModule) proxyModule->Release();
        if (proxyHandle) dlclose(proxyHandle);
        if (factory) factory->Release();
        if (wrappers) {
            IkvQtDispatchNotificator* notificator = nullptr;
            if (SUCCEEDED(Query(wrappers, &notificator))) {
                notificator->SetDispatchNotificator(nullptr);
                notificator->Release();
            }
            wrappers->Release();
        }
        if (wrappersModule) wrappersModule->Release();
        if (wrappersHandle) dlclose(wrappersHandle);
    }
};

// The top-level windows the main window owns that are shown, as the host
// sees them: native window handles.
BOOL CALLBACK CollectOwned(HWND window, LPARAM context)
{
    auto* seek = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(context);
    if (window != seek->first && IsWindowVisible(window) && GetParent(window) == seek->first)
        seek->second.push_back(window);
    return TRUE;
}

// A modal dialog opened from a second host thread, found and closed from
// this one. The answer is the button Qt reports.
void ModalDialog(IkvQtWidgetsHelper* widgets, IkvQtObjectsHelper* objects, IWrappersManager* wrappers,
                 HWND mainHandle, QWidget* mainWindow)
{
    QString title(QStringLiteral("Sample question")), question(QStringLiteral("Keep the changes?"));
    IDispatch *parent = nullptr, *titleX = nullptr, *questionX = nullptr, *box = nullptr;
    wrappers->CreateWrapperByTypeName(u"QWidget", mainWindow, &parent);
    wrappers->CreateWrapperByTypeName(u"QString", &title, &titleX);
    wrappers->CreateWrapperByTypeName(u"QString", &question, &questionX);
    // A static member: the exposer's instance is never read.
    wrappers->CreateWrapperByTypeName(u"QMessageBox", nullptr, &box);
    const int yes = 0x00004000, no = 0x00010000;  // QMessageBox::Yes, QMessageBox::No

    std::atomic<bool> returned{false};
    HRESULT modalHr = E_FAIL;
    VARIANT answer;
    VariantInit(&answer);
    std::thread second([&] {
        // Returns only when the dialog closes.
        modalHr = CallByName(box, u"QMessageBox_question_4", &answer,
                             {Object(parent), Object(titleX), Object(questionX), Int(yes), Int(no)});
        returned = true;
    });
    Step("open modal dialog", box ? S_OK : E_FAIL, "QMessageBox_question_4 called on a second host thread");

    // The dialog: a shown top-level window that the main window owns.
    QWidget* dialog = nullptr;
    std::pair<HWND, std::vector<HWND>> seek{mainHandle, {}};
    for (int tries = 0; tries < 500 && !dialog && !returned; ++tries) {
        seek.second.clear();
        EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&seek));
        for (HWND h : seek.second) {
            QWidget* w = nullptr;
            BSTR cls = nullptr;
            if (SUCCEEDED(widgets->FindWidget(h, &w)) && w &&
                SUCCEEDED(objects->GetClassName(static_cast<QObject*>(w), &cls)) && cls &&
                std::u16string(cls) == u"QMessageBox")
                dialog = w;
            SysFreeString(cls);
        }
        if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    BSTR shown = nullptr;
    if (dialog) widgets->GetQtText(static_cast<QObject*>(dialog), &shown);
    Step("find modal dialog", dialog ? S_OK : E_FAIL,
         dialog ? "QMessageBox \"" + Text(shown) + "\", owned by the main window" : "no dialog appeared");
    SysFreeString(shown);

    // Its "No" button, clicked through a member: the click runs on the GUI
    // thread, inside the dialog's modal loop.
    QWidget* button = dialog ? FindWidget(widgets, objects, dialog, nullptr, u"QPushButton", u"No") : nullptr;
    IDispatch* clickable = nullptr;
    VARIANT none;
    VariantInit(&none);
    HRESULT hr = button ? wrappers->CreateWrapperByTypeName(u"QAbstractButton", button, &clickable) : E_FAIL;
    if (SUCCEEDED(hr)) hr = CallByName(clickable, u"QAbstractButton_click", &none);
    if (clickable) clickable->Release();
    Step("close modal dialog", hr, "QAbstractButton_click on its \"No\" button");
    if (FAILED(hr) && !returned) {
        // Never leave the second thread waiting: the application closes it.
        QMetaObject::invokeMethod(qApp, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
    }
    second.join();
    if (SUCCEEDED(modalHr) && answer.vt == VT_INT && answer.intVal != no) modalHr = E_UNEXPECTED;
    Step("modal call returned", modalHr,
         answer.vt == VT_INT ? "answer " + std::to_string(answer.intVal) + " (QMessageBox::No)" : "");
    for (IDispatch* d : {box, questionX, titleX, parent})
        if (d) d->Release();
}

// The host's work with both plug-ins loaded; host releases them after.
int Drive(Host& host, UnloadListener* listener, const std::string& pluginDir)
{
    // 1. Both plug-ins: dlopen, GetModuleIntf, then the manager each module hands out.
    const std::string proxyPath = pluginDir + "/" KVQT_PROXY_FILE;
    HRESULT hr = OpenPlugin(proxyPath, &IkvQtProxyModule::GetObjectsManager, &host.proxyHandle, &host.proxyModule,
                            &host.objects);
    if (!Step("load proxy", hr, proxyPath)) return 1;
    const std::string wrappersPath = pluginDir + "/" KVQT_WRAPPERS_FILE;
    hr = OpenPlugin(wrappersPath, &IWrappersModule::CreateWrappersManager, &host.wrappersHandle,
                    &host.wrappersModule, &host.wrappers);
    if (!Step("load wrappers", hr, wrappersPath)) return 1;

    IovModuleIntf* moduleIntf = nullptr;
    hr = Query(host.proxyModule, &moduleIntf);
    if (SUCCEEDED(hr)) hr = moduleIntf->AddUnloadListener(listener);
    if (moduleIntf) moduleIntf->Release();
    Step("add unload listener", hr, KVQT_PROXY_FILE);

    {
        // 2. One factory for both plug-ins, forwarding to the wrappers manager;
        //    Initialize before anything else of the objects manager.
        host.factory = new HostFactory(host.wrappers);
        IkvQtDispatchNotificator* notificator = nullptr;
        hr = Query(host.wrappers, &notificator);
        if (SUCCEEDED(hr)) hr = notificator->SetDispatchNotificator(static_cast<IWrapperNotificator*>(host.factory));
        if (notificator) notificator->Release();
        Step("set notificator", hr, "wrapper results come to the host's factory");
        if (!Step("initialize", host.objects->Initialize(static_cast<IHostWrapperFactory*>(host.factory)),
                  "the proxy's results come to the host's factory"))
            return 1;

        // 3. The main window and widgets, through the widgets helper.
        IkvQtWidgetsHelper* widgets = nullptr;
        IkvQtObjectsHelper* objectsHelper = nullptr;
        Query(host.objects, &widgets);
        Query(host.objects, &objectsHelper);
        HWND mainHandle = nullptr;
        QWidget* mainWindow = nullptr;
        hr = widgets ? widgets->GetMainWindow(&mainHandle) : E_NOINTERFACE;
        if (SUCCEEDED(hr)) hr = widgets->FindWidget(mainHandle, &mainWindow);
        if (SUCCEEDED(hr) && !mainWindow) hr = E_FAIL;
        BSTR title = nullptr;
        if (SUCCEEDED(hr)) widgets->GetQtText(static_cast<QObject*>(mainWindow), &title);
        Step("find main window", hr, SUCCEEDED(hr) ? std::string("QMainWindow ") + "\"" + Text(title) + "\"" : "");
        SysFreeString(title);
        QWidget *edit = nullptr, *remember = nullptr, *files = nullptr;
        if (mainWindow && objectsHelper) {
            edit = FindWidget(widgets, objectsHelper, mainWindow, u"nameEdit");
            remember = FindWidget(widgets, objectsHelper, mainWindow, u"remember");
            files = FindWidget(widgets, objectsHelper, mainWindow, u"files");
        }
        Step("find widget", edit ? S_OK : E_FAIL, edit ? "QLineEdit \"nameEdit\"" : "");

        // 4. A property read through the proxy: a QString comes as an exposer.
        ITypeInfo* typeInfo = nullptr;
        VARIANT text, upper, check;
        VariantInit(&text);
        VariantInit(&upper);
        VariantInit(&check);
        hr = edit ? host.objects->GetTypeInfo(static_cast<QObject*>(edit), &typeInfo) : E_FAIL;
        if (SUCCEEDED(hr)) hr = Property(typeInfo, static_cast<QObject*>(edit), u"text", DISPATCH_PROPERTYGET, &text);
        const QString* value = SUCCEEDED(hr) ? StringOf(text) : nullptr;
        if (SUCCEEDED(hr) && !value) hr = DISP_E_TYPEMISMATCH;
        Step("read text", hr, value ? "QString exposer " + Quoted(*value) : "");

        // 5. A wrapper member, called by name on that exposer.
        hr = value ? CallByName(text.pdispVal, u"QString_toUpper", &upper) : E_FAIL;
        const QString* upperValue = SUCCEEDED(hr) ? StringOf(upper) : nullptr;
        if (SUCCEEDED(hr) && !upperValue) hr = DISP_E_TYPEMISMATCH;
        Step("call QString_toUpper", hr, upperValue ? Quoted(*upperValue) : "");

        // 6. A property set with an exposer, read back; a BSTR is refused.
        hr = upperValue ? Property(typeInfo, static_cast<QObject*>(edit), u"text", DISPATCH_PROPERTYPUT, &upper)
                        : E_FAIL;
        if (SUCCEEDED(hr)) hr = Property(typeInfo, static_cast<QObject*>(edit), u"text", DISPATCH_PROPERTYGET, &check);
        const QString* checked = SUCCEEDED(hr) ? StringOf(check) : nullptr;
        if (SUCCEEDED(hr) && !checked) hr = DISP_E_TYPEMISMATCH;
        Step("set text", hr, checked ? "the line edit shows " + Quoted(*checked) : "");
        VARIANT plain;
        VariantInit(&plain);
        plain.vt = VT_BSTR;
        plain.bstrVal = SysAllocString(u"plain");
        hr = typeInfo ? Property(typeInfo, static_cast<QObject*>(edit), u"text", DISPATCH_PROPERTYPUT, &plain)
                      : E_FAIL;
        VariantClear(&plain);
        Step("set text from a BSTR", hr == DISP_E_TYPEMISMATCH ? S_OK : (SUCCEEDED(hr) ? E_UNEXPECTED : hr),
             "refused with DISP_E_TYPEMISMATCH, as it should be");
        VariantClear(&check);
        VariantClear(&upper);
        VariantClear(&text);
        if (typeInfo) typeInfo->Release();

        // 7. An event: subscribe the check box, then a user-like click (a
        //    member, run on the GUI thread) fires it; a helper's setter
        //    (SetCheckState) would not.
        IkvQtEventsNotifier* events = nullptr;
        auto* sink = new HostEventSink;
        hr = remember ? Query(host.objects, &events) : E_FAIL;
        if (SUCCEEDED(hr)) hr = events->SetSink(sink);
        if (SUCCEEDED(hr)) hr = events->Subscribe(static_cast<QObject*>(remember), &CheckBoxKind);
        Step("subscribe", hr, "QCheckBox \"remember\", check box events");
        if (SUCCEEDED(hr)) {
            IDispatch* button = nullptr;
            VARIANT none;
            VariantInit(&none);
            hr = host.wrappers->CreateWrapperByTypeName(u"QAbstractButton", remember, &button);
            if (SUCCEEDED(hr)) hr = CallByName(button, u"QAbstractButton_click", &none);
            if (button) button->Release();
            Step("click", hr, "QAbstractButton_click on QCheckBox \"remember\"");
            // The sink keeps the events (called on the GUI thread, inside the
            // emission); the host reads them here, on its own thread.
            const std::vector<HostEvent> seen = sink->Take();
            for (const HostEvent& e : seen) {
                CComVariant text;
                const bool shown = SUCCEEDED(VariantChangeType(&text, &e.value, 0, VT_BSTR));
                Step("event fired", S_OK,
                     std::string(e.eventId == CheckStateChangedEvent ? "CheckStateChanged" : "another event") +
                         " from " + e.senderClass.toStdString() + " " + Quoted(e.senderName) + ", value " +
                         (shown ? Text(text.bstrVal) : "?"));
            }
            if (seen.empty()) Step("event fired", E_FAIL, "a click reached no sink");
        }
        if (events) {
            events->UnsubscribeAll();
            events->Release();
        }
        sink->Release();

        // 8. An item view through its members: a QTreeWidget exposer has two
        //    levels, QTreeView's members first; the item is an object the
        //    tree owns, its text a copy this host frees.
        IDispatch* tree = nullptr;
        VARIANT count, item, itemText;
        VariantInit(&count);
        VariantInit(&item);
        VariantInit(&itemText);
        hr = files ? host.wrappers->CreateWrapperByTypeName(u"QTreeWidget", files, &tree) : E_FAIL;
        if (SUCCEEDED(hr)) hr = CallByName(tree, u"QTreeWidget_topLevelItemCount", &count);
        Step("read item view", hr,
             count.vt == VT_INT ? "QTreeWidget \"files\": " + std::to_string(count.intVal) + " top-level items, levels " +
                                      Levels(tree)
                                : "");
        if (SUCCEEDED(hr)) hr = CallByName(tree, u"QTreeWidget_topLevelItem", &item, {Int(1)});
        if (SUCCEEDED(hr) && item.vt != VT_DISPATCH) hr = DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr)) hr = CallByName(item.pdispVal, u"QTreeWidgetItem_text", &itemText, {Int(0)});
        const QString* name = SUCCEEDED(hr) ? StringOf(itemText) : nullptr;
        Step("read item", name ? hr : E_FAIL, name ? "QTreeWidgetItem_text(0) of item 1: " + Quoted(*name) : "");
        VariantClear(&itemText);
        VariantClear(&item);
        if (tree) tree->Release();

        // 9. A modal dialog: the two-thread pattern.
        if (mainWindow && widgets && objectsHelper)
            ModalDialog(widgets, objectsHelper, host.wrappers, mainHandle, mainWindow);
        if (widgets) widgets->Release();
        if (objectsHelper) objectsHelper->Release();
    }
    return 0;
}

// The host's work, on a thread of its own.
int Run(const std::string& pluginDir)
{
    auto* listener = new UnloadListener;
    int early = 0;
    bool listening = false;
    {
        Host host;
        early = Drive(host, listener, pluginDir);
        listening = host.proxyModule != nullptr;
    }
    // 10. Unload: the proxy tells its listeners when it goes.
    if (listening) {
        const std::string file = listener->Wait(std::chrono::seconds(10));
        Step("unload notified", file.empty() ? E_FAIL : S_OK, file.empty() ? "no notice within 10 s" : file);
        // The notice comes from inside the unload, which then lets go of what
        // the proxy held (the host's factory); the loader answers a look-up
        // only once the unload has ended, so the host's exit never overtakes it.
        if (void* still = dlopen((pluginDir + "/" KVQT_PROXY_FILE).c_str(), RTLD_NOW | RTLD_NOLOAD)) dlclose(still);
    }
    listener->Release();
    return early;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string pluginDir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--plugin-dir") && i + 1 < argc) {
            pluginDir = argv[++i];
            continue;
        }
        std::fprintf(stderr, "sample_host: unknown or incomplete argument \"%s\"\n\n%s", argv[i], kUsage);
        return 2;
    }
    // A headless machine has no display: Qt's offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (pluginDir.empty()) pluginDir = QDir::cleanPath(QApplication::applicationDirPath() + "/../plugins").toStdString();
    QMainWindow window;
    BuildWindow(window);
    window.show();

    // The GUI thread serves the application's events; the host runs beside it.
    int early = 0;
    std::thread host([&] {
        early = Run(pluginDir);
        // By name: a functor's slot object would be freed here after the GUI
        // thread read it, ordered by a count that ThreadSanitizer does not see.
        QMetaObject::invokeMethod(&app, "quit", Qt::QueuedConnection);
    });
    app.exec();
    host.join();
    std::printf("%s: %d step(s) failed\n", g_failures || early ? "FAILED" : "done", g_failures.load());
    return g_failures || early ? 1 : 0;
}
