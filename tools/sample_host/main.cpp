// A sample application under test: a main window with a few kinds of
// controls. It loads the proxy plug-in the way the host does and prints, for
// every widget, its class, "QtIndex", "QtText" and the members that its class
// adds to its type information.
#include <windows.h>

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>
#include <string>
#include <vector>

#include "kvQtProxyInterfaces.h"

namespace {

// The host's side, as little as the proxy needs.
template <class I>
class Unknown : public I
{
public:
    virtual ~Unknown() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = (riid == IID_IUnknown || riid == __uuidof(I)) ? static_cast<I*>(this) : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (!left) delete this;
        return left;
    }

private:
    ULONG m_refs = 1;
};

// The sample prints no object results, so it refuses to wrap them.
class WrapperFactory : public Unknown<IHostWrapperFactory>
{
public:
    STDMETHODIMP CreateWrapper(void*, int, BSTR, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL, IDispatch** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
};

class Instance : public Unknown<IHostInstanceAccessor>
{
public:
    explicit Instance(QObject* object) : m_object(object) {}
    STDMETHODIMP GetInstance(void** out) override
    {
        *out = m_object;
        return S_OK;
    }

private:
    QObject* m_object;
};

std::string Text(BSTR b) { return b ? QString::fromUtf16(b, int(SysStringLen(b))).toStdString() : std::string(); }

std::string Property(ITypeInfo* typeInfo, QObject* object, const char16_t* name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    MEMBERID id = -1;
    if (FAILED(typeInfo->GetIDsOfNames(names, 1, &id))) return "-";
    Instance* instance = new Instance(object);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = typeInfo->Invoke(static_cast<IUnknown*>(instance), id, DISPATCH_PROPERTYGET, &none, &result,
                                        nullptr, nullptr);
    instance->Release();
    std::string value = "-";
    if (SUCCEEDED(hr) && result.vt == VT_BSTR) value = "\"" + Text(result.bstrVal) + "\"";
    else if (SUCCEEDED(hr) && result.vt == VT_I4) value = std::to_string(result.lVal);
    VariantClear(&result);
    return value;
}

std::string OwnMembers(ITypeInfo* typeInfo)
{
    TYPEATTR* attr = nullptr;
    if (FAILED(typeInfo->GetTypeAttr(&attr))) return "";
    std::vector<MEMBERID> ids;
    for (UINT i = 0; i < attr->cFuncs; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(typeInfo->GetFuncDesc(i, &f))) continue;
        if (ids.empty() || ids.back() != f->memid) ids.push_back(f->memid);
        typeInfo->ReleaseFuncDesc(f);
    }
    typeInfo->ReleaseTypeAttr(attr);
    std::string list;
    for (MEMBERID id : ids) {
        BSTR name = nullptr;
        if (FAILED(typeInfo->GetDocumentation(id, &name, nullptr, nullptr, nullptr))) continue;
        list += (list.empty() ? "" : ", ") + Text(name);
        SysFreeString(name);
    }
    return list;
}

std::string TypeName(ITypeInfo* typeInfo)
{
    BSTR name = nullptr;
    typeInfo->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::string s = Text(name);
    SysFreeString(name);
    return s;
}

void BuildWindow(QMainWindow& window)
{
    window.setWindowTitle(QStringLiteral("Sample application"));
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Name:"), central));
    layout->addWidget(new QLineEdit(QStringLiteral("typed text"), central));
    auto* spin = new QSpinBox(central);
    spin->setValue(7);
    layout->addWidget(spin);
    auto* combo = new QComboBox(central);
    combo->addItems({QStringLiteral("red"), QStringLiteral("green")});
    layout->addWidget(combo);
    layout->addWidget(new QCheckBox(QStringLiteral("Remember"), central));
    auto* list = new QListWidget(central);
    list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    layout->addWidget(list);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), central));
    layout->addWidget(new QPushButton(QStringLiteral("Cancel"), central));
    window.setCentralWidget(central);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    BuildWindow(window);
    window.show();
    app.processEvents();

    void* plugin = dlopen(KVQT_PROXY_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) {
        std::fprintf(stderr, "cannot load %s: %s\n", KVQT_PROXY_PLUGIN, dlerror());
        return 1;
    }
    auto getModuleIntf = reinterpret_cast<PFN_GetModuleIntf>(dlsym(plugin, "GetModuleIntf"));
    IUnknown* module = nullptr;
    IkvQtProxyModule* proxyModule = nullptr;
    IUnknown* managerUnknown = nullptr;
    IkvQtObjectsManager* manager = nullptr;
    if (!getModuleIntf || FAILED(getModuleIntf(&module)) ||
        FAILED(module->QueryInterface(IID_IkvQtProxyModule, reinterpret_cast<void**>(&proxyModule))) ||
        FAILED(proxyModule->GetObjectsManager(&managerUnknown)) ||
        FAILED(managerUnknown->QueryInterface(IID_IkvQtObjectsManager, reinterpret_cast<void**>(&manager)))) {
        std::fprintf(stderr, "the plug-in did not hand out its object manager\n");
        return 1;
    }
    auto* factory = new WrapperFactory;
    const HRESULT initialized = manager->Initialize(factory);
    factory->Release();
    if (FAILED(initialized)) {
        std::fprintf(stderr, "Initialize failed: 0x%08x\n", unsigned(initialized));
        return 1;
    }

    std::printf("%-14s %-8s %-22s %s\n", "class", "QtIndex", "QtText", "own members");
    QList<QWidget*> widgets{&window};
    widgets += window.findChildren<QWidget*>();
    int failures = 0;
    for (QWidget* widget : widgets) {
        ITypeInfo* typeInfo = nullptr;
        if (FAILED(manager->GetTypeInfo(widget, &typeInfo))) {
            ++failures;
            continue;
        }
        std::printf("%-14s %-8s %-22s %s\n", TypeName(typeInfo).c_str(),
                    Property(typeInfo, widget, u"QtIndex").c_str(), Property(typeInfo, widget, u"QtText").c_str(),
                    OwnMembers(typeInfo).c_str());
        typeInfo->Release();
    }

    manager->Release();
    managerUnknown->Release();
    proxyModule->Release();
    module->Release();
    dlclose(plugin);
    return failures ? 1 : 0;
}
