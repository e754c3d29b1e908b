// Small fakes of the host's side of the plug-ins' interfaces: the objects the
// host hands to the proxy (its wrapper factory, its object for a Qt instance,
// its event sink) and its unload listeners. Each records what it was given.
#pragma once

#include <windows.h>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "kvQtProxyInterfaces.h"
#include "type_info_stub.h"

namespace hostfake {

// Interfaces that the host reaches without a query have no IID.
template <class T, class = void>
struct HasIid : std::false_type {};
template <class T>
struct HasIid<T, std::void_t<decltype(::winplat::uuid_of<T>::value)>> : std::true_type {};

// Reference counting and QueryInterface over a list of interfaces; IUnknown
// answers the first. Objects start with one reference, owned by the creator.
template <class First, class... Rest>
class ComFake : public First, public Rest...
{
public:
    virtual ~ComFake() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) *ppv = static_cast<First*>(this);
        if (!*ppv) Find<First, Rest...>(riid, ppv);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const long left = --refs;
        if (left == 0) delete this;
        return ULONG(left);
    }

    // Mutable by tests that want to answer less.
    std::vector<GUID> refused;
    std::atomic<long> refs{1};

private:
    template <class I, class... More>
    void Find(REFIID riid, void** ppv)
    {
        for (const GUID& g : refused)
            if (g == riid) return;
        if constexpr (HasIid<I>::value) {
            if (riid == __uuidof(I)) {
                *ppv = static_cast<I*>(this);
                return;
            }
        }
        if constexpr (sizeof...(More) > 0) Find<More...>(riid, ppv);
    }
};

// A dispatch object standing for a host wrapper.
class FakeWrapper : public ComFake<IDispatch>
{
public:
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// The type information of one exposer level: only its name is asked for.
class FakeLevelTypeInfo : public TypeInfoStub<ComFake<ITypeInfo>>
{
public:
    explicit FakeLevelTypeInfo(std::u16string name) : name(std::move(name)) {}
    STDMETHODIMP GetDocumentation(MEMBERID id, BSTR* n, BSTR*, DWORD*, BSTR*) override
    {
        if (id != MEMBERID_NIL) return TYPE_E_ELEMENTNOTFOUND;
        if (n) *n = SysAllocString(name.c_str());
        return S_OK;
    }
    std::u16string name;
};

// An exposer of the wrappers plug-in as the proxy sees it: yields an
// instance, and its one level names the instance's class ("Iwrp_QString").
class FakeInstanceProxy : public ComFake<IDispatch, IkvInstanceProxy>
{
public:
    FakeInstanceProxy(void* instance, const char16_t* level) : instance(instance), level(new FakeLevelTypeInfo(level)) {}
    ~FakeInstanceProxy() override { level->Release(); }
    STDMETHODIMP GetInstance(void** out) override { return *out = instance, S_OK; }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { return *n = 1, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT k, LCID, ITypeInfo** out) override
    {
        if (k != 0) return DISP_E_BADINDEX;
        level->AddRef();
        *out = level;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    void* instance;
    FakeLevelTypeInfo* level;
};

// The host's wrapper factory. A copy of the value it is handed is recorded;
// on success it takes the storage over and frees it, as the host would, on
// failure the storage stays the caller's.
class FakeWrapperFactory : public ComFake<IHostWrapperFactory>
{
public:
    struct Call {
        int contextId;
        std::u16string typeName;
        QVariant value;  // the value for a value class, the pointer for a pointer type
        bool flagsAllTrue;
    };

    STDMETHODIMP CreateWrapper(void* instance, int contextId, BSTR typeName, VARIANT_BOOL f1, VARIANT_BOOL f2,
                               VARIANT_BOOL f3, IDispatch** out) override
    {
        Call call{contextId, typeName ? std::u16string(typeName) : std::u16string(), QVariant(),
                  f1 == VARIANT_TRUE && f2 == VARIANT_TRUE && f3 == VARIANT_TRUE};
        const QByteArray name = QString::fromUtf16(call.typeName.c_str()).toLatin1();
        if (name.endsWith('*')) {
            call.value = QVariant::fromValue(*static_cast<void**>(instance));
            if (SUCCEEDED(result)) std::free(instance);
        } else if (const int type = QMetaType::type(name.constData())) {
            call.value = QVariant(type, instance);
            if (SUCCEEDED(result)) QMetaType::destroy(type, instance);
        }
        calls.push_back(call);
        if (FAILED(result)) return result;
        *out = new FakeWrapper;
        return S_OK;
    }

    std::vector<Call> calls;
    HRESULT result = S_OK;
};

// What the host gives to IkvQtObjectsManager::Initialize.
class FakeHost : public ComFake<IUnknown>
{
public:
    enum class Factory { kAnswers, kMissing, kNullWithSuccess };
    explicit FakeHost(Factory mode = Factory::kAnswers) : mode(mode) { factory = new FakeWrapperFactory; }
    ~FakeHost() override { factory->Release(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IHostWrapperFactory) {
            ++factoryQueries;
            if (mode == Factory::kMissing) return E_NOINTERFACE;
            if (mode == Factory::kNullWithSuccess) return S_OK;
            return factory->QueryInterface(riid, ppv);
        }
        return ComFake<IUnknown>::QueryInterface(riid, ppv);
    }

    Factory mode;
    FakeWrapperFactory* factory;
    int factoryQueries = 0;
};

// The host's object for one Qt instance, as passed to ITypeInfo::Invoke.
class FakeInstance : public ComFake<IHostInstanceAccessor, IHostInstanceInfo>
{
public:
    explicit FakeInstance(QObject* object, int contextId = 0) : object(object), contextId(contextId) {}

    STDMETHODIMP GetInstance(void** out) override
    {
        if (FAILED(instanceResult)) return instanceResult;
        *out = object;
        return S_OK;
    }
    STDMETHODIMP Reserved() override { return E_UNEXPECTED; }
    STDMETHODIMP GetContextId(int* out) override
    {
        *out = contextId;
        return contextResult;
    }

    QObject* object;
    int contextId;
    HRESULT instanceResult = S_OK;
    HRESULT contextResult = S_OK;
};

class FakeEventSink : public ComFake<IHostEventSink>
{
public:
    struct Event {
        QObject* sender;
        GUID kind;
        GUID eventId;
    };
    STDMETHODIMP OnEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT, LONG_PTR) override
    {
        events.push_back({sender, kind ? *kind : GUID{}, eventId ? *eventId : GUID{}});
        return S_OK;
    }
    std::vector<Event> events;
};

// An unload listener that counts its notices; told on whatever thread the plug-in unloads.
class CountingUnloadListener : public ComFake<IModuleUnloadListener>
{
public:
    STDMETHODIMP OnModuleUnload(BSTR, IovModuleIntf*) override
    {
        ++told;
        return S_OK;
    }
    std::atomic<int> told{0};
};

// An unload listener that appends "<tag>:<file name>" to a shared log.
class FakeUnloadListener : public ComFake<IModuleUnloadListener>
{
public:
    FakeUnloadListener(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}

    STDMETHODIMP OnModuleUnload(BSTR fileName, IovModuleIntf* module) override
    {
        log->push_back(tag + ":" + QString::fromUtf16(fileName ? fileName : u"").toStdString() +
                       (module ? "" : ":no-module"));
        return S_OK;
    }

    std::vector<std::string>* log;
    std::string tag;
};

}  // namespace hostfake
