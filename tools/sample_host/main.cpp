// A small host: a Qt application under test that loads both plug-ins the way
// a test-automation host does and drives its own widgets through them, one
// traced step per line. Built only against the public headers (include/kvqt)
// and libwinplat.so.
#include <windows.h>
#include <oleauto.h>

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_objects.h"
#include "kvQtEvents.h"
#include "kvQtProxyInterfaces.h"
#include "kvQtWrappersInterfaces.h"

namespace {

using namespace host_objects;

const char kUsage[] =
    "usage: sample_host [--plugin-dir DIR] [--help]\n"
    "\n"
    "Loads " KVQT_PROXY_FILE " and " KVQT_WRAPPERS_FILE " into a small Qt application\n"
    "and drives its widgets through them, printing one line per step:\n"
    "  <step>  ok|FAILED  <what was seen, or the HRESULT of the failure>\n"
    "The exit status is 0 when every step succeeded.\n"
    "\n"
    "  --plugin-dir DIR  folder of the plug-ins and libwinplat.so\n"
    "                    (default: ../plugins next to this program's folder)\n"
    "  --help            this text\n"
    "\n"
    "QT_QPA_PLATFORM defaults to offscreen.\n";

// ---------------------------------------------------------------- trace
int g_failures = 0;

const char* HResultName(HRESULT hr)
{
    switch (hr) {
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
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
class HostEventSink : public Unknown<IHostEventSink>
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IHostEventSink>(riid, ppv); }
    STDMETHODIMP OnEvent(QObject* sender, const GUID*, const GUID* eventId, VARIANT value, LONG_PTR) override
    {
        const char* name = *eventId == CheckStateChangedEvent ? "CheckStateChanged" : "another event";
        VARIANT text;
        VariantInit(&text);
        const bool shown = SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR));
        m_seen.push_back(std::string(name) + " from " + sender->metaObject()->className() + " " +
                         Quoted(sender->objectName()) + ", value " + (shown ? Text(text.bstrVal) : "?"));
        VariantClear(&text);
        return S_OK;
    }
    const std::vector<std::string>& Seen() const { return m_seen; }

private:
    std::vector<std::string> m_seen;
};

class UnloadListener : public Unknown<IModuleUnloadListener>
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IUnknown>(riid, ppv); }
    STDMETHODIMP OnModuleUnload(BSTR fileName, IovModuleIntf*) override
    {
        Step("unload notified", S_OK, Text(fileName));
        return S_OK;
    }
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

// Walks the widget tree through the widgets helper, by object name.
QWidget* FindByName(IkvQtWidgetsHelper* widgets, IkvQtObjectsHelper* objects, QWidget* parent, const char16_t* name)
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
            BSTR childName = nullptr;
            if (SUCCEEDED(objects->GetObjectName(static_cast<QObject*>(child), &childName)) && childName &&
                std::u16string(childName) == name)
                found = child;
            SysFreeString(childName);
            if (!found) found = FindByName(widgets, objects, child, name);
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
    hr = typeInfo->Invoke(static_cast<IUnknown*>(instance), id, flags, &params,
                          flags == DISPATCH_PROPERTYGET ? value : nullptr, nullptr, nullptr);
    instance->Release();
    return hr;
}

// IDispatch::Invoke of a wrapper member by name, without arguments.
HRESULT CallByName(IDispatch* object, const char16_t* name, VARIANT* result)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{};
    EXCEPINFO failure{};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result, &failure, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        // A failing member reports its HRESULT in the exception information.
        hr = failure.scode;
        SysFreeString(failure.bstrSource);
        SysFreeString(failure.bstrDescription);
        SysFreeString(failure.bstrHelpFile);
    }
    return hr;
}

// The Qt string an exposer stands for.
const QString* StringOf(const VARIANT& v)
{
    IkvInstanceProxy* proxy = nullptr;
    void* instance = nullptr;
    if (v.vt == VT_DISPATCH && SUCCEEDED(Query(v.pdispVal, &proxy))) {
        proxy->GetInstance(&instance);
        proxy->Release();
    }
    return static_cast<const QString*>(instance);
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
    UnloadListener* listener = nullptr;

    // The proxy keeps the factory, and the factory the wrappers manager,
    // until the proxy unloads: the wrappers plug-in goes last.
    ~Host()
    {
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
        if (listener) listener->Release();
    }
};

int Run(const std::string& pluginDir)
{
    QMainWindow window;
    BuildWindow(window);
    window.show();
    QApplication::processEvents();

    Host host;
    // 1. Both plug-ins: dlopen, GetModuleIntf, then the manager each module hands out.
    const std::string proxyPath = pluginDir + "/" KVQT_PROXY_FILE;
    HRESULT hr = OpenPlugin(proxyPath, &IkvQtProxyModule::GetObjectsManager, &host.proxyHandle, &host.proxyModule,
                            &host.objects);
    if (!Step("load proxy", hr, proxyPath)) return 1;
    const std::string wrappersPath = pluginDir + "/" KVQT_WRAPPERS_FILE;
    hr = OpenPlugin(wrappersPath, &IWrappersModule::CreateWrappersManager, &host.wrappersHandle,
                    &host.wrappersModule, &host.wrappers);
    if (!Step("load wrappers", hr, wrappersPath)) return 1;

    host.listener = new UnloadListener;
    IovModuleIntf* moduleIntf = nullptr;
    hr = Query(host.proxyModule, &moduleIntf);
    if (SUCCEEDED(hr)) hr = moduleIntf->AddUnloadListener(host.listener);
    if (moduleIntf) moduleIntf->Release();
    Step("add unload listener", hr, KVQT_PROXY_FILE);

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

    // 3. The main window and a widget, through the widgets helper.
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
    QWidget* edit = nullptr;
    QWidget* remember = nullptr;
    if (mainWindow && objectsHelper) {
        edit = FindByName(widgets, objectsHelper, mainWindow, u"nameEdit");
        remember = FindByName(widgets, objectsHelper, mainWindow, u"remember");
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
    hr = upperValue ? Property(typeInfo, static_cast<QObject*>(edit), u"text", DISPATCH_PROPERTYPUT, &upper) : E_FAIL;
    if (SUCCEEDED(hr)) hr = Property(typeInfo, static_cast<QObject*>(edit), u"text", DISPATCH_PROPERTYGET, &check);
    const QString* checked = SUCCEEDED(hr) ? StringOf(check) : nullptr;
    if (SUCCEEDED(hr) && !checked) hr = DISP_E_TYPEMISMATCH;
    Step("set text", hr, checked ? "the line edit shows " + Quoted(*checked) : "");
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = VT_BSTR;
    plain.bstrVal = SysAllocString(u"plain");
    hr = typeInfo ? Property(typeInfo, static_cast<QObject*>(edit), u"text", DISPATCH_PROPERTYPUT, &plain) : E_FAIL;
    VariantClear(&plain);
    Step("set text from a BSTR", hr == DISP_E_TYPEMISMATCH ? S_OK : (SUCCEEDED(hr) ? E_UNEXPECTED : hr),
         "refused with DISP_E_TYPEMISMATCH, as it should be");
    VariantClear(&check);
    VariantClear(&upper);
    VariantClear(&text);
    if (typeInfo) typeInfo->Release();

    // 7. An event: subscribe the check box, then a user's click fires it.
    IkvQtEventsNotifier* events = nullptr;
    auto* sink = new HostEventSink;
    hr = remember ? Query(host.objects, &events) : E_FAIL;
    if (SUCCEEDED(hr)) hr = events->SetSink(sink);
    if (SUCCEEDED(hr)) hr = events->Subscribe(static_cast<QObject*>(remember), &CheckBoxKind);
    Step("subscribe", hr, "QCheckBox \"remember\", check box events");
    if (SUCCEEDED(hr)) {
        static_cast<QCheckBox*>(remember)->click();
        for (const std::string& seen : sink->Seen()) Step("event fired", S_OK, seen);
        if (sink->Seen().empty()) Step("event fired", E_FAIL, "a click reached no sink");
    }
    if (events) {
        events->UnsubscribeAll();
        events->SetSink(nullptr);
        events->Release();
    }
    sink->Release();
    if (widgets) widgets->Release();
    if (objectsHelper) objectsHelper->Release();
    return 0;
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (pluginDir.empty()) pluginDir = QDir::cleanPath(QApplication::applicationDirPath() + "/../plugins").toStdString();
    const int early = Run(pluginDir);
    std::printf("%s: %d step(s) failed\n", g_failures || early ? "FAILED" : "done", g_failures);
    return g_failures || early ? 1 : 0;
}
