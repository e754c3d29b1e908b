// The host's own objects that every host of the plug-ins makes the same way:
// reference counting, the wrapper factory that both plug-ins' results go
// through, and the object that hands the proxy a Qt instance. Public headers
// only; the sample host and the project's end-to-end test use them.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "kvQtHostInterfaces.h"
#include "kvQtModule.h"
#include "kvQtWrappersInterfaces.h"

namespace host_objects {

// Reference counting shared by the host's objects.
template <class... I>
class Unknown : public I...
{
public:
    virtual ~Unknown() = default;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_refs;
        if (!left) delete this;
        return left;
    }

protected:
    // The first interface answers IID_IUnknown.
    template <class First, class... Rest>
    HRESULT Answer(REFIID riid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) *ppv = static_cast<First*>(this);
        (void)((riid == __uuidof(First) ? (*ppv = static_cast<First*>(this), true) : false) || ... ||
               (riid == __uuidof(Rest) ? (*ppv = static_cast<Rest*>(this), true) : false));
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// The host's wrapper factory. The proxy asks it to wrap object and value
// results; the wrappers manager, once this object is its notificator, asks it
// to wrap the results of wrapper members. Both go to the wrappers manager's
// type-name factory. The plug-ins never free the heap copies of value
// results: the host frees those whose type it knows, once their exposers are
// gone. The proxy marks pointers with a trailing '*'; the notificator does
// not, so the host tells a copy by its type name (value_type_names.txt in
// the kit lists them; this host frees only QString copies).
class HostFactory : public Unknown<IHostWrapperFactory, IWrapperNotificator>
{
public:
    explicit HostFactory(IWrappersManager* wrappers) : m_wrappers(wrappers) { m_wrappers->AddRef(); }
    ~HostFactory() override
    {
        for (QString* s : m_strings) delete s;
        m_wrappers->Release();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IHostWrapperFactory>(riid, ppv); }

    // From the proxy: a pointer type ("QWidget*") comes as a slot holding the
    // pointer, a value type as a heap copy.
    STDMETHODIMP CreateWrapper(void* instance, int, BSTR typeName, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                               IDispatch** out) override
    {
        std::u16string name(typeName, SysStringLen(typeName));
        if (!name.empty() && name.back() == u'*') {
            name.pop_back();
            return Wrap(*static_cast<void**>(instance), name.c_str(), out, false);
        }
        return Wrap(instance, name.c_str(), out, true);
    }
    // From the wrappers manager (the notificator's shape): the object itself
    // for a pointer result, a heap copy for a value; no '*' either way.
    STDMETHODIMP CreateWrapper(void* instance, int, const WCHAR* typeName, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL,
                               IDispatch** out) override
    {
        return Wrap(instance, typeName, out, std::u16string(typeName) == u"QString");
    }

private:
    HRESULT Wrap(void* instance, const WCHAR* typeName, IDispatch** out, bool copy)
    {
        const HRESULT hr = m_wrappers->CreateWrapperByTypeName(typeName, instance, out);
        if (copy && std::u16string(typeName) == u"QString") {
            std::lock_guard<std::mutex> hold(m_lock);
            m_strings.push_back(static_cast<QString*>(instance));
        }
        return hr;
    }

    IWrappersManager* m_wrappers;
    std::mutex m_lock;  // wrapper results arrive on the threads the members run on
    std::vector<QString*> m_strings;
};

// The object handed to ITypeInfo::Invoke as pvInstance: yields the QObject.
class HostInstance : public Unknown<IHostInstanceAccessor>
{
public:
    explicit HostInstance(QObject* object) : m_object(object) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Answer<IHostInstanceAccessor>(riid, ppv); }
    STDMETHODIMP GetInstance(void** out) override
    {
        if (!out) return E_POINTER;
        *out = m_object;
        return S_OK;
    }

private:
    QObject* m_object;
};

}  // namespace host_objects
