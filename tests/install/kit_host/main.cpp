// kit_host --plugin-dir DIR: one line per check ("<check>  ok|FAILED  <what>"),
// exit status 1 when one failed. The GUI thread runs the application; the
// checks run on a host thread, as a host's do. Built a second time at -O3
// with -Wall -Werror, the kit's headers not taken as system headers: a host's
// build is quiet.
#include <windows.h>
#include <oleauto.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kvQtControlHelpers.h"
#include "kvQtEvents.h"
#include "kvQtHostObjects.h"
#include "kvQtProxyInterfaces.h"
#include "kvQtWrappersInterfaces.h"

namespace {

using namespace host_objects;
using Clock = std::chrono::steady_clock;

std::atomic<int> g_failures{0};

void Check(const char* name, bool ok, const std::string& what)
{
    if (!ok) ++g_failures;
    std::printf("%-24s %-7s %s\n", name, ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
}

template <class I>
HRESULT Query(IUnknown* from, I** out)
{
    *out = nullptr;
    return from ? from->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out)) : E_POINTER;
}

class UnloadListener : public Unknown<IModuleUnloadListener>
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IUnknown>(riid, ppv); }
    STDMETHODIMP OnModuleUnload(BSTR, IovModuleIntf*) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_told = true;
        m_wake.notify_all();
        return S_OK;
    }
    bool Told(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_wake.wait_for(hold, limit, [this] { return m_told; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_told = false;
};

struct Plugin {
    void* handle = nullptr;
    IUnknown* module = nullptr;
    UnloadListener* listener = new UnloadListener;
    HRESULT Open(const std::string& path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto get = handle ? reinterpret_cast<PFN_GetModuleIntf>(dlsym(handle, "GetModuleIntf")) : nullptr;
        HRESULT hr = get ? get(&module) : E_FAIL;
        IovModuleIntf* intf = nullptr;
        if (SUCCEEDED(hr)) hr = Query(module, &intf);
        if (SUCCEEDED(hr)) hr = intf->AddUnloadListener(listener);
        if (intf) intf->Release();
        return hr;
    }
};

HRESULT Call(IDispatch* object, const char16_t* name, VARIANT* result)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{};
    EXCEPINFO failure{};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result, &failure, nullptr);
    if (hr == DISP_E_EXCEPTION) hr = failure.scode;
    SysFreeString(failure.bstrSource);
    SysFreeString(failure.bstrDescription);
    SysFreeString(failure.bstrHelpFile);
    return hr;
}

// IDispatch::Invoke of a member by name, args in the member's order (given
// last first); the failure's code, and its description in words.
HRESULT CallWith(IDispatch* object, const char16_t* name, std::vector<VARIANT> args, VARIANT* result,
                 std::u16string* words = nullptr, WORD flags = DISPATCH_METHOD)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    EXCEPINFO failure{};
    hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &failure, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        hr = failure.scode;
        if (words && failure.bstrDescription) *words = failure.bstrDescription;
    }
    SysFreeString(failure.bstrSource);
    SysFreeString(failure.bstrDescription);
    SysFreeString(failure.bstrHelpFile);
    return hr;
}

VARIANT Object(IDispatch* d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;  // borrowed for the call
    return v;
}

VARIANT Int(int n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

// The Qt instance of an exposer.
void* InstanceOf(const VARIANT& v)
{
    IkvInstanceProxy* proxy = nullptr;
    void* instance = nullptr;
    if (v.vt == VT_DISPATCH && v.pdispVal && SUCCEEDED(Query(v.pdispVal, &proxy))) {
        proxy->GetInstance(&instance);
        proxy->Release();
    }
    return instance;
}

// The text of a QString exposer (a copy the host may read where it is).
std::string TextOf(const VARIANT& v)
{
    const void* instance = InstanceOf(v);
    return instance ? static_cast<const QString*>(instance)->toStdString() : std::string("(none)");
}

// The text of a QVariant exposer, through QVariant_toString.
std::string VariantText(const VARIANT& v)
{
    VARIANT text;
    VariantInit(&text);
    const std::string out = v.vt == VT_DISPATCH && SUCCEEDED(CallWith(v.pdispVal, u"QVariant_toString", {}, &text))
                                ? TextOf(text)
                                : std::string("(none)");
    VariantClear(&text);
    return out;
}

// The texts of an ExposerList's items, read through textMember; "" when it is none.
std::string Texts(const VARIANT& list, const char16_t* textMember)
{
    if (list.vt != VT_DISPATCH || !list.pdispVal) return "";
    VARIANT count;
    VariantInit(&count);
    if (FAILED(CallWith(list.pdispVal, u"Count", {}, &count)) || count.vt != VT_I4) return "";
    std::string out;
    for (LONG i = 0; i < count.lVal; ++i) {
        VARIANT item, text;
        VariantInit(&item);
        VariantInit(&text);
        if (SUCCEEDED(CallWith(list.pdispVal, u"Item", {Int(int(i))}, &item)) && item.vt == VT_DISPATCH &&
            SUCCEEDED(CallWith(item.pdispVal, textMember, {}, &text)))
            out += (i ? "|" : "") + TextOf(text);
        else
            out += (i ? "|" : "") + std::string("?");
        VariantClear(&text);
        VariantClear(&item);
    }
    return out;
}

HRESULT Property(ITypeInfo* typeInfo, QObject* object, const char16_t* name, VARIANT* value)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    MEMBERID id = MEMBERID_NIL;
    HRESULT hr = typeInfo->GetIDsOfNames(names, 1, &id);
    if (FAILED(hr)) return hr;
    auto* instance = new HostInstance(object);
    DISPPARAMS none{};
    hr = typeInfo->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, DISPATCH_PROPERTYGET, &none, value,
                          nullptr, nullptr);
    instance->Release();
    return hr;
}

struct Scene {
    QMainWindow* window;
    QLineEdit* edit;
    QCheckBox* check;
    QListWidget* list;
    QTreeView* view;  // over a sorting proxy of a standard item model, row 1 current
    DWORD guiThread;
};

// An event the sink keeps (with a copy of its value) for a host thread.
void Events(IWrappersManager* manager, IkvQtObjectsManager* objects, const Scene& scene)
{
    IkvQtEventsNotifier* events = nullptr;
    auto* sink = new HostEventSink;
    HRESULT hr = Query(objects, &events);
    if (SUCCEEDED(hr)) hr = events->SetSink(sink);
    if (SUCCEEDED(hr)) hr = events->Subscribe(static_cast<QObject*>(scene.check), &CheckBoxKind);
    IDispatch* button = nullptr;
    if (SUCCEEDED(hr)) hr = manager->CreateWrapperByTypeName(u"QAbstractButton", scene.check, &button);
    VARIANT none;
    VariantInit(&none);
    if (SUCCEEDED(hr)) hr = CallWith(button, u"QAbstractButton_click", {}, &none);
    if (button) button->Release();
    const bool told = SUCCEEDED(hr) && sink->WaitFor(1, std::chrono::seconds(10));
    const std::vector<HostEvent> seen = sink->Take();
    CComVariant state;
    const bool checked = !seen.empty() && seen[0].eventId == CheckStateChangedEvent &&
                         SUCCEEDED(VariantChangeType(&state, &seen[0].value, 0, VT_I4)) && state.lVal != 0;
    if (events) {
        events->UnsubscribeAll();
        events->Release();
    }
    sink->Release();
    Check("an event", told && checked, std::to_string(seen.size()) + " event(s), the first a check state change");
}

// A view's model: the view's selection model (a wrapper member's result)
// gives it through the proxy's type information as "QObject*", which the
// hook makes an ObjectDispatch, as the proxy model's source model; the
// models answer column titles and rows through headerData and data.
void ViewsModel(IWrappersManager* manager, IkvQtObjectsManager* objects, HostFactory* factory, const Scene& scene)
{
    factory->SetResultHook([objects](const std::u16string& name, void* object, IDispatch** out) {
        return name == u"QObject*" ? ExposeObject(objects, static_cast<QObject*>(object), out) : E_NOINTERFACE;
    });
    IDispatch* view = nullptr;
    manager->CreateWrapperByTypeName(u"QTreeView", scene.view, &view);
    VARIANT selection, current, model, source, title, row;
    for (VARIANT* v : {&selection, &current, &model, &source, &title, &row}) VariantInit(v);
    HRESULT hr = view ? CallWith(view, u"QAbstractItemView_selectionModel", {}, &selection) : E_FAIL;
    if (SUCCEEDED(hr)) hr = CallWith(selection.pdispVal, u"QItemSelectionModel_currentIndex", {}, &current);
    auto* selectionModel = static_cast<QObject*>(InstanceOf(selection));
    ITypeInfo* typeInfo = nullptr;
    if (SUCCEEDED(hr)) hr = objects->GetTypeInfo(selectionModel, &typeInfo);
    if (SUCCEEDED(hr)) hr = Property(typeInfo, selectionModel, u"model", &model);
    if (typeInfo) typeInfo->Release();
    if (SUCCEEDED(hr) && model.vt != VT_DISPATCH) hr = E_UNEXPECTED;
    if (SUCCEEDED(hr)) hr = CallWith(model.pdispVal, u"sourceModel", {}, &source, nullptr, DISPATCH_PROPERTYGET);
    if (SUCCEEDED(hr) && source.vt != VT_DISPATCH) hr = E_UNEXPECTED;
    if (SUCCEEDED(hr))
        hr = CallWith(source.pdispVal, u"headerData", {Int(1), Int(Qt::Horizontal), Int(Qt::DisplayRole)}, &title);
    if (SUCCEEDED(hr)) hr = CallWith(model.pdispVal, u"data", {current, Int(Qt::DisplayRole)}, &row);
    const std::string titleText = VariantText(title), rowText = VariantText(row);
    for (VARIANT* v : {&selection, &current, &model, &source, &title, &row}) VariantClear(v);
    if (view) view->Release();
    factory->SetResultHook(nullptr);
    Check("a view's model", hr == S_OK && titleText == "Size" && rowText == "notes.txt",
          "column 1 \"" + titleText + "\", current row \"" + rowText + "\"");
}

// Results whose type names the type-name factory lacks: without a hook the
// member fails, its words naming the type and the way; with the ready hook a
// list of item or object pointers comes as an ExposerList of the factory's
// exposers, and the copy is freed (the sanitizers' leak check).
void ListResults(IWrappersManager* manager, HostFactory* factory, const Scene& scene)
{
    IDispatch* window = nullptr;
    IDispatch* list = nullptr;
    manager->CreateWrapperByTypeName(u"QWidget", scene.window, &window);
    manager->CreateWrapperByTypeName(u"QListWidget", scene.list, &list);
    if (!window || !list) {
        Check("results without a name", false, "no exposers of the window and the list");
        if (window) window->Release();
        if (list) list->Release();
        return;
    }
    VARIANT actions;
    VariantInit(&actions);
    std::u16string words;
    const HRESULT refused = CallWith(window, u"QWidget_actions", {}, &actions, &words);
    const bool named = words.find(u"\"QList<QAction *>\"") != std::u16string::npos &&
                       words.find(u"SetResultHook") != std::u16string::npos;
    Check("results without a name", refused == E_NOINTERFACE && named,
          "without a hook: " + QString::fromStdU16String(words).toStdString());

    factory->SetResultHook([factory](const std::u16string& name, void* copy, IDispatch** out) {
        return factory->ExposePointerList(name, copy, out);
    });
    const HRESULT listed = CallWith(window, u"QWidget_actions", {}, &actions);
    const std::string actionTexts = Texts(actions, u"QAction_text");
    VARIANT beyond;
    VariantInit(&beyond);
    const HRESULT past = actions.vt == VT_DISPATCH ? CallWith(actions.pdispVal, u"Item", {Int(2)}, &beyond) : E_FAIL;
    VariantClear(&actions);

    QString wanted = QStringLiteral("alpha");
    int startsWith = int(Qt::MatchStartsWith);
    IDispatch* text = nullptr;
    IDispatch* flags = nullptr;
    manager->CreateWrapperByTypeName(u"QString", &wanted, &text);
    manager->CreateWrapperByTypeName(u"QFlags<enum Qt::MatchFlag>", &startsWith, &flags);
    VARIANT found;
    VariantInit(&found);
    const HRESULT searched =
        text && flags ? CallWith(list, u"QListWidget_findItems", {Object(text), Object(flags)}, &found) : E_FAIL;
    const std::string foundTexts = Texts(found, u"QListWidgetItem_text");
    VariantClear(&found);
    if (text) text->Release();
    if (flags) flags->Release();
    factory->SetResultHook(nullptr);

    Check("results as lists", listed == S_OK && actionTexts == "Open|Save" && past == DISP_E_BADINDEX &&
                                  searched == S_OK && foundTexts == "alpha|alpha two",
          "actions " + actionTexts + ", found " + foundTexts);
    window->Release();
    list->Release();
}

void Run(const std::string& dir, const Scene& scene)
{
    Plugin proxy, wrappers;
    HRESULT hr = proxy.Open(dir + "/" KVQT_PROXY_FILE);
    if (SUCCEEDED(hr)) hr = wrappers.Open(dir + "/" KVQT_WRAPPERS_FILE);
    IkvQtObjectsManager* objects = nullptr;
    IWrappersManager* manager = nullptr;
    IkvQtProxyModule* proxyModule = nullptr;
    IWrappersModule* wrappersModule = nullptr;
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(hr)) hr = Query(proxy.module, &proxyModule);
    if (SUCCEEDED(hr)) hr = proxyModule->GetObjectsManager(&unknown);
    if (SUCCEEDED(hr)) hr = Query(unknown, &objects);
    if (unknown) unknown->Release(), unknown = nullptr;
    if (SUCCEEDED(hr)) hr = Query(wrappers.module, &wrappersModule);
    if (SUCCEEDED(hr)) hr = wrappersModule->CreateWrappersManager(&unknown);
    if (SUCCEEDED(hr)) hr = Query(unknown, &manager);
    if (unknown) unknown->Release();
    if (proxyModule) proxyModule->Release();
    if (wrappersModule) wrappersModule->Release();
    Check("load", SUCCEEDED(hr), "both plug-ins and their managers");
    if (FAILED(hr)) return;

    auto* factory = new HostFactory(manager);
    IkvQtDispatchNotificator* notificator = nullptr;
    hr = Query(manager, &notificator);
    if (SUCCEEDED(hr)) hr = notificator->SetDispatchNotificator(static_cast<IWrapperNotificator*>(factory));
    if (SUCCEEDED(hr)) hr = objects->Initialize(static_cast<IHostWrapperFactory*>(factory));

    // Value copies of every kind, from both plug-ins; the factory frees them
    // all (the sanitizers' leak check sees any it misses) and leaves the
    // application's objects alone.
    int copies = 0;
    std::string missing;
    auto keep = [&](const char16_t* name, HRESULT call, VARIANT& v) {
        if (SUCCEEDED(call) && v.vt == VT_DISPATCH)
            ++copies;
        else
            missing += " " + QString::fromStdU16String(name).toStdString();
        VariantClear(&v);
    };
    IDispatch* widget = nullptr;
    if (SUCCEEDED(hr)) hr = manager->CreateWrapperByTypeName(u"QWidget", scene.edit, &widget);
    for (const char16_t* member : {u"QWidget_geometry", u"QWidget_font", u"QWidget_saveGeometry", u"QWidget_windowTitle",
                                   u"QWidget_palette", u"QWidget_sizePolicy", u"QWidget_window"}) {
        VARIANT v;
        VariantInit(&v);
        if (widget) keep(member, Call(widget, member, &v), v);
    }
    if (widget) widget->Release();
    ITypeInfo* typeInfo = nullptr;
    if (SUCCEEDED(hr)) hr = objects->GetTypeInfo(scene.edit, &typeInfo);
    for (const char16_t* property : {u"text", u"geometry", u"font", u"palette"}) {
        VARIANT v;
        VariantInit(&v);
        if (typeInfo) keep(property, Property(typeInfo, scene.edit, property, &v), v);
    }
    if (typeInfo) typeInfo->Release();
    Check("value copies", SUCCEEDED(hr) && copies == 11, std::to_string(copies) + " results wrapped" + (missing.empty() ? "" : ", not:" + missing));

    // Copies a script destroyed itself through their destructor members: a
    // container is built again empty and stays usable, any other copy is
    // refused from then on; FreeCopies frees each once (the sanitizers see a
    // second free or a destructor run on freed storage).
    struct Destroyed {
        const char16_t* member;
        const char16_t* destructor;
        HRESULT again;  // the destructor member called a second time
    };
    std::string destroyed;
    IDispatch* source = nullptr;
    if (SUCCEEDED(hr)) hr = manager->CreateWrapperByTypeName(u"QWidget", scene.edit, &source);
    for (const Destroyed& c : {Destroyed{u"QWidget_windowTitle", u"QString_DTOR_QString", S_OK},
                               Destroyed{u"QWidget_font", u"QFont_DTOR_QFont", E_UNEXPECTED}}) {
        VARIANT copy, none;
        VariantInit(&copy);
        VariantInit(&none);
        HRESULT first = source ? Call(source, c.member, &copy) : E_FAIL, second = E_FAIL;
        if (SUCCEEDED(first) && copy.vt == VT_DISPATCH) {
            first = Call(copy.pdispVal, c.destructor, &none);
            second = Call(copy.pdispVal, c.destructor, &none);
        }
        if (first != S_OK || second != c.again)
            destroyed += " " + QString::fromStdU16String(c.destructor).toStdString();
        VariantClear(&copy);
    }
    if (source) source->Release();
    Check("destroyed by the host", SUCCEEDED(hr) && destroyed.empty(),
          destroyed.empty() ? "a string copy stays usable, a font copy is refused; each freed once"
                            : "unexpected answers from:" + destroyed);

    Events(manager, objects, scene);
    ListResults(manager, factory, scene);
    ViewsModel(manager, objects, factory, scene);

    // The hold-back event: a call waits while it exists, however long, and
    // runs as soon as it is gone.
    IkvQtLineEditHelper* lineEdit = nullptr;
    hr = Query(objects, &lineEdit);
    const std::string name = "OVTLE" + std::to_string(GetCurrentProcessId()) + "P" + std::to_string(scene.guiThread);
    const std::u16string wide(name.begin(), name.end());
    HANDLE hold = SUCCEEDED(hr) ? CreateEventW(nullptr, TRUE, FALSE, wide.c_str()) : nullptr;
    std::atomic<bool> returned{false};
    HRESULT heldHr = E_FAIL;
    BSTR text = SysAllocString(u"held back");
    std::thread held([&] {
        heldHr = lineEdit ? lineEdit->SetText(scene.edit, text) : E_FAIL;
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // past a whole wait slice
    const bool waited = hold && !returned;
    if (hold) CloseHandle(hold);
    const auto closed = Clock::now();
    while (!returned && Clock::now() - closed < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count();
    held.join();
    SysFreeString(text);
    BSTR now = nullptr;
    if (lineEdit) lineEdit->GetText(scene.edit, &now);
    const bool set = now && std::u16string(now) == u"held back";
    SysFreeString(now);
    if (lineEdit) lineEdit->Release();
    Check("hold-back event", waited && heldHr == S_OK && set && ran < 2000,
          "held 3.5 s, ran " + std::to_string(ran) + " ms after the event was gone");

    // Unload: the proxy, its type information released a second ago, goes
    // within dlclose; the wrappers plug-in, whose exposers the factory
    // released a second ago too, once its manager is released.
    factory->FreeCopies();  // every exposer of a result is released
    objects->Release();
    proxy.module->Release();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    dlclose(proxy.handle);
    Check("unload at once", proxy.listener->Told(std::chrono::milliseconds(0)),
          "nothing released for a second: the proxy unloaded within dlclose");
    factory->Release();  // the proxy held it until it unloaded
    notificator->SetDispatchNotificator(nullptr);
    notificator->Release();
    manager->Release();
    wrappers.module->Release();
    dlclose(wrappers.handle);
    Check("unload a moment later", wrappers.listener->Told(std::chrono::seconds(5)),
          "the wrappers plug-in unloaded after its last exposer was released");
    proxy.listener->Release();
    wrappers.listener->Release();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir = ".";
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--plugin-dir")) dir = argv[++i];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // The models outlive the view that shows them.
    QStandardItemModel files(0, 2);
    files.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    files.appendRow({new QStandardItem(QStringLiteral("report.pdf")), new QStandardItem(QStringLiteral("120 KB"))});
    files.appendRow({new QStandardItem(QStringLiteral("notes.txt")), new QStandardItem(QStringLiteral("2 KB"))});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&files);
    QMainWindow window;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* edit = new QLineEdit(QStringLiteral("typed"));
    layout->addWidget(edit);
    auto* check = new QCheckBox(QStringLiteral("Remember"));
    layout->addWidget(check);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("alpha two")});
    layout->addWidget(list);
    auto* view = new QTreeView;
    view->setModel(&sorted);
    view->setCurrentIndex(sorted.index(1, 0));
    layout->addWidget(view);
    window.setCentralWidget(central);
    window.addAction(new QAction(QStringLiteral("Open"), &window));
    window.addAction(new QAction(QStringLiteral("Save"), &window));
    window.show();
    const Scene scene{&window, edit, check, list, view, GetCurrentThreadId()};
    std::thread host([&] {
        Run(dir, scene);
        // By name: a functor's slot object would be freed here after the GUI
        // thread read it, ordered by a count that ThreadSanitizer does not see.
        QMetaObject::invokeMethod(&app, "quit", Qt::QueuedConnection);
    });
    app.exec();
    host.join();
    std::printf("%s: %d check(s) failed\n", g_failures ? "FAILED" : "done", g_failures.load());
    return g_failures ? 1 : 0;
}
