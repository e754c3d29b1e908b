// The wrappers manager: the plain face that exposers and wrapper objects hold
// (CStaticWrappersManager, whose CreateWrapper is the type-name factory) and
// the COM object handed to the host, which can route those requests to a
// dispatch notificator.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "kvQtWrappersInterfaces.h"

class CStaticWrappersManager
{
public:
    CStaticWrappersManager() = default;
    virtual ~CStaticWrappersManager() = default;

    // Wraps an object pointer or a heap copy of a value, named by its Qt type
    // (u"QRect", u"QList<QTextCodec *>"), as a new exposer bound to this
    // manager. E_NOINTERFACE, out untouched, for a name the factory lacks.
    virtual HRESULT CreateWrapper(const WCHAR* typeName, void* instance, IDispatch** out);

    // Exposers hold their manager: a reference on the object that owns it
    // (the COM manager); a manager without an owner lives as long as its own scope.
    virtual void HoldManager() {}
    virtual void DropManager() {}

    // Exposers in the plug-in's registry hold their manager through one
    // count kept under the registry's lock, which they take to join and leave
    // anyway: the manager's own hold is taken when the count leaves zero.
    // Both under that lock; Uncount answers whether the count came back to
    // zero, and the caller then drops the manager once the lock is given back.
    void CountRegistryHold() noexcept
    {
        if (m_registryHolds++ == 0) HoldManager();
    }
    bool UncountRegistryHold() noexcept { return --m_registryHolds == 0; }

protected:
    CStaticWrappersManager(const CStaticWrappersManager&) = delete;
    CStaticWrappersManager& operator=(const CStaticWrappersManager&) = delete;

private:
    size_t m_registryHolds = 0;  // guarded by the registry's lock
};

class ATL_NO_VTABLE CkvQtStaticWrappersManager : public CComObjectRootEx<CComMultiThreadModel>,
                                                 public IkvQtDispatchNotificator,
                                                 public IWrappersManager,
                                                 public CStaticWrappersManager
{
public:
    BEGIN_COM_MAP(CkvQtStaticWrappersManager)
        COM_INTERFACE_ENTRY(IkvQtDispatchNotificator)
        COM_INTERFACE_ENTRY(IWrappersManager)
    END_COM_MAP()

    ~CkvQtStaticWrappersManager() override;

    STDMETHOD(SetDispatchNotificator)(IUnknown* notificator) override;
    STDMETHOD(CreateWrapperByTypeName)(const WCHAR* typeName, void* instance, IDispatch** out) override;

    // To the notificator when one is set, else to the type-name factory.
    HRESULT CreateWrapper(const WCHAR* typeName, void* instance, IDispatch** out) override;

    void HoldManager() override { static_cast<IWrappersManager*>(this)->AddRef(); }
    void DropManager() override { static_cast<IWrappersManager*>(this)->Release(); }

private:
    // Owns one reference; written under the object lock and read there for
    // a reference of the request's own, so another thread may replace or
    // clear it meanwhile. A request that finds none set needs no lock.
    std::atomic<IUnknown*> m_pNotificator{nullptr};
};

// The manager an exposer was made by, held for the exposer's life so that a
// member creating a result exposer never reaches a manager the host released:
// by a reference of its own, or by the registry's count for an exposer in the
// registry (the low bit of the word).
class CManagerRef
{
public:
    CManagerRef() = default;
    ~CManagerRef() { Reset(nullptr); }
    CManagerRef(const CManagerRef&) = delete;
    CManagerRef& operator=(const CManagerRef&) = delete;
    CManagerRef& operator=(CStaticWrappersManager* manager)
    {
        Reset(manager);
        return *this;
    }
    operator CStaticWrappersManager*() const { return Get(); }
    CStaticWrappersManager* operator->() const { return Get(); }

    // A manager whose hold the registry counted for the holder.
    void SetCounted(CStaticWrappersManager* manager)
    {
        Reset(nullptr);
        if (manager) m_word = reinterpret_cast<uintptr_t>(manager) | kCounted;
    }
    // The manager when the registry counts its hold, forgotten here: the
    // caller gives the hold back. Null (and nothing forgotten) otherwise.
    CStaticWrappersManager* TakeCounted()
    {
        if (!(m_word & kCounted)) return nullptr;
        CStaticWrappersManager* manager = Get();
        m_word = 0;
        return manager;
    }

private:
    static constexpr uintptr_t kCounted = 1;
    CStaticWrappersManager* Get() const { return reinterpret_cast<CStaticWrappersManager*>(m_word & ~kCounted); }
    void Reset(CStaticWrappersManager* manager)
    {
        if (manager) manager->HoldManager();
        const uintptr_t previous = m_word;
        m_word = reinterpret_cast<uintptr_t>(manager);
        // A counted hold is the registry's to give back, never dropped here.
        if (previous && !(previous & kCounted))
            reinterpret_cast<CStaticWrappersManager*>(previous)->DropManager();
    }
    uintptr_t m_word = 0;
};
