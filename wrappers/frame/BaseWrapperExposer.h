// The base of every exposer: the object a script holds for one Qt instance.
// It keeps one wrapper object per level of the class's base chain, root base
// first, spreads IDispatch requests over them and remembers which level
// answered each DISPID. Exposer classes derive from it alone and replace only
// AttachInstance (the table's entries share one, CTableExposer, told which
// attach body is theirs).
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "LevelCache.h"
#include "StaticWrappersManager.h"
#include "kvQtWrappersInterfaces.h"

namespace Quellmar {
class CStubManager;
}

// Answered only by this plug-in's exposers, with their IkvInstanceProxy: how a
// member knows an argument is one of them without a registry look-up.
inline const IID IID_IkvWrapperExposer = {0x6b1f3c2e, 0x58d4, 0x4a0b, {0x9e, 0x37, 0x21, 0xc4, 0x8f, 0x55, 0x0a, 0xd6}};

// Makes the wrapper object of one level: a new object bound to instance and
// manager, held by the one reference of the result; null when it cannot be made.
using LevelMaker = CComPtr<IDispatch> (*)(void* instance, CStaticWrappersManager* manager) noexcept;

// An exposer's wrapper objects, one reference each: the first few inside the
// exposer (most chains are that short), the rest in one heap block. Levels
// given by a plan are made when first asked for: most exposers are a result
// that is released unused or used at one level, and a level never asked for
// costs nothing. Levels are read from any thread; one made by two threads at
// once is published once, the other copy released.
class CLevelList
{
public:
    CLevelList() = default;
    ~CLevelList() { clear(); }
    CLevelList(const CLevelList&) = delete;
    CLevelList& operator=(const CLevelList&) = delete;

    size_t size() const noexcept { return m_size; }
    // Level k, made now when it is planned and not made yet; null when it
    // cannot be made (asked again next time).
    IDispatch* Get(size_t k, void* instance, CStaticWrappersManager* manager) noexcept
    {
        if (k >= m_size) return nullptr;
        IDispatch* level = Slot(k).load(std::memory_order_acquire);
        return level ? level : Make(k, instance, manager);
    }
    // Room for n levels in all; may throw std::bad_alloc. Before the exposer
    // is handed out only, as are push_back and Plan.
    void reserve(size_t n);
    // Takes the reference of level; may throw std::bad_alloc, level then keeps it.
    void push_back(CComPtr<IDispatch>&& level);
    // Appends count levels, level i made by makers[levels[i]] on first use
    // (levels lives as long as the plug-in); an index beyond makerCount is a
    // level that is never made. May throw std::bad_alloc, the list then as it was.
    void Plan(const unsigned* levels, size_t count, const LevelMaker* makers, size_t makerCount);
    void clear() noexcept;

private:
    using Word = std::atomic<IDispatch*>;
    Word& Slot(size_t k) noexcept { return k < kInline ? m_inline[k] : m_more[k - kInline]; }
    IDispatch* Make(size_t k, void* instance, CStaticWrappersManager* manager) noexcept;

    static constexpr size_t kInline = 4;
    Word m_inline[kInline] = {};
    std::unique_ptr<Word[]> m_more;
    uint32_t m_size = 0;
    uint32_t m_capacity = kInline;
    // The planned levels: positions m_planFirst on, made by m_makers[m_plan[k - m_planFirst]].
    const unsigned* m_plan = nullptr;
    const LevelMaker* m_makers = nullptr;
    uint32_t m_planFirst = 0;
    uint32_t m_makerCount = 0;
};

class ATL_NO_VTABLE CBaseWrapperExposer : public CComObjectRootEx<CComMultiThreadModelNoCS>,
                                          public IDispatch,
                                          public IkvInstanceProxy
{
public:
    BEGIN_COM_MAP(CBaseWrapperExposer)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IkvInstanceProxy)
        COM_INTERFACE_ENTRY_IID(IID_IkvWrapperExposer, IkvInstanceProxy)
        COM_INTERFACE_ENTRY_FUNC(IID_IMarshal, 0, &CBaseWrapperExposer::QueryMarshaler)
    END_COM_MAP()

    CBaseWrapperExposer() = default;
    ~CBaseWrapperExposer();

    // An exposer in the registry counts no module lock: the registry holds
    // one for all its exposers, and the last to leave gives it back when it
    // is gone. One outside the registry counts itself when made and the
    // wrapper objects it makes (they live inside its life) when attached, in
    // one step each, given back when gone.
    static constexpr bool _AtlCountsOwnModuleLock = true;
    // Adds count module locks, given back when the exposer goes.
    void CountModuleLocks(LONG count) noexcept;

    // The manager the exposer is made for, given before FinalConstruct, which
    // turns it into a hold the registry counts in the join's own locked step
    // (or, without a registry, a reference of the exposer's own).
    void PrepareManager(CStaticWrappersManager* manager) noexcept { m_pManager.SetCounted(manager); }

    // Registers the exposer in the plug-in's live-object registry, and takes it out again.
    HRESULT FinalConstruct();
    void FinalRelease();

    // IDispatch
    STDMETHOD(GetTypeInfoCount)(UINT* count) override;
    STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** out) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHOD(Invoke)(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excepInfo, UINT* argErr) override;

    // IkvInstanceProxy: the raw instance, no reference taken.
    STDMETHOD(GetInstance)(void** out) override;

    // Binds the instance and the manager and aggregates the free-threaded
    // marshaler. Exposer classes replace it with the same first steps
    // followed by building their levels, root base class first (AttachLevels,
    // AddDispatch). Called once, by the factory, before the exposer is handed out.
    virtual HRESULT AttachInstance(void* instance, CStaticWrappersManager* manager);

    // What every generated AttachInstance does: binds instance and manager,
    // aggregates the free-threaded marshaler (made when first asked for) and
    // plans one wrapper object per level, made by makers[levels[i]] when the
    // level is first needed; the last level is the exposer's own class. A
    // level that cannot be made answers nothing; without memory for the
    // plan the exposer has no levels. S_OK.
    HRESULT AttachLevels(void* instance, CStaticWrappersManager* manager, const unsigned* levels, size_t count,
                         const LevelMaker* makers, size_t makerCount) noexcept;

    // From now on the exposer answers IMarshal through an aggregated
    // free-threaded marshaler, made at the first request: most exposers live
    // a single call and are never asked.
    void AggregateMarshaler() noexcept { m_marshalable = true; }

    // Appends one level; the list holds its own reference.
    HRESULT AddDispatch(IDispatch* level);

    // The exposer whose IDispatch d is, told by its Invoke entry (the one
    // every exposer of this plug-in shares and no other object has) once an
    // exposer has been made; null otherwise, and the caller asks d itself.
    static CBaseWrapperExposer* KnownExposer(IDispatch* d) noexcept
    {
        const void* known = s_exposerInvoke.load(std::memory_order_relaxed);
        return known && InvokeEntry(d) == known ? static_cast<CBaseWrapperExposer*>(d) : nullptr;
    }

    // What a member taking the exposer as an argument reads: the Qt instance
    // (never owned) and the wrapper index of the exposer's own class (its
    // last level; ~0u for none).
    void* Instance() const noexcept { return m_pInstance; }
    unsigned ClassIndex() const noexcept { return m_classIndex; }

private:
    friend struct ExposerInspector;  // the frame's tests read the caches

    // The level remembered for dispid, or null.
    IDispatch* CachedLevel(DISPID dispid) noexcept;
    // Level k, made when first needed; null when it cannot be.
    IDispatch* Level(size_t k) noexcept { return m_dispatches.Get(k, m_pInstance, m_pManager); }
    HRESULT InvokeSearching(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* excepInfo, UINT* argErr);
    static HRESULT WINAPI QueryMarshaler(void* self, REFIID riid, void** out, DWORD_PTR) noexcept;

    static const void* InvokeEntry(IDispatch* d) noexcept
    {
        return (*reinterpret_cast<const void* const* const*>(d))[kInvokeSlot];
    }
    static constexpr size_t kInvokeSlot = 6;  // QueryInterface, AddRef, Release, GetTypeInfoCount, GetTypeInfo, GetIDsOfNames
    static std::atomic<const void*> s_exposerInvoke;

    CLevelList m_dispatches;      // one wrapper object per level, root base first
    CLevelCache m_dispIdToIndex;  // level that answered each DISPID
    void* m_pInstance = nullptr;  // the Qt instance, never owned
    CManagerRef m_pManager;       // the manager that made the exposer, held
    unsigned m_classIndex = ~0u;  // wrapper index of the exposer's own class (its last level)

    LONG m_moduleLocks = 0;                      // module locks it gives back when gone
    bool m_marshalable = false;                  // attached: IMarshal is answered
    std::atomic<IUnknown*> m_marshaler{nullptr};  // inner unknown of the free-threaded marshaler, one reference

    CNameLevelCache m_nameToIndex;  // level that resolved each member name, beyond the first
    // The registry the exposer joined: it lives until the exposer leaves it,
    // even after the plug-in has dropped its own pointer at exit.
    Quellmar::CStubManager* m_pRegistry = nullptr;
};
