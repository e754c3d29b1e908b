#include "BaseWrapperExposer.h"

#include <new>
#include <utility>

#include "BaseOV/ModuleHold.h"
#include "WrappersModuleState.h"

namespace {

// A level that answered anything but "member not found" knows the DISPID,
// unless its answer says nothing about the member: a type library that could
// not be loaded, memory, a broken call. Those are returned but not
// remembered, so that a later call tries the levels again.
bool LevelKnowsMember(HRESULT hr)
{
    return SUCCEEDED(hr) || (HRESULT_FACILITY(hr) == FACILITY_DISPATCH && hr != DISP_E_MEMBERNOTFOUND);
}

}  // namespace

void CLevelList::reserve(size_t n)
{
    if (n <= m_capacity) return;
    auto more = std::make_unique<Word[]>(n - kInline);
    for (size_t k = kInline; k < m_size; ++k) more[k - kInline].store(Slot(k).load(std::memory_order_relaxed));
    m_more = std::move(more);
    m_capacity = uint32_t(n);
}

void CLevelList::push_back(CComPtr<IDispatch>&& level)
{
    if (m_size == m_capacity) reserve(2 * size_t(m_capacity));
    Slot(m_size).store(level.Detach(), std::memory_order_release);
    ++m_size;
}

void CLevelList::Plan(const unsigned* levels, size_t count, const LevelMaker* makers, size_t makerCount)
{
    if (m_plan || !count) return;  // one plan per list
    reserve(size_t(m_size) + count);
    m_plan = levels;
    m_makers = makers;
    m_makerCount = uint32_t(makerCount);
    m_planFirst = m_size;
    m_size += uint32_t(count);
}

IDispatch* CLevelList::Make(size_t k, void* instance, CStaticWrappersManager* manager) noexcept
{
    if (!m_plan || k < m_planFirst) return nullptr;
    const unsigned index = m_plan[k - m_planFirst];
    if (index >= m_makerCount) return nullptr;
    CComPtr<IDispatch> made = m_makers[index](instance, manager);
    if (!made) return nullptr;
    IDispatch* published = nullptr;
    if (Slot(k).compare_exchange_strong(published, made.p, std::memory_order_acq_rel, std::memory_order_acquire))
        return made.Detach();
    return published;  // another thread's copy came first; ours goes with `made`
}

void CLevelList::clear() noexcept
{
    // Cleared already (the exposer's destructor clears it before the list's own does).
    if (m_size == 0 && !m_more && !m_plan) return;
    // Only while no other thread uses the list: plain reads, no atomic exchange.
    for (size_t k = 0; k < m_size; ++k) {
        IDispatch* level = Slot(k).load(std::memory_order_acquire);
        Slot(k).store(nullptr, std::memory_order_relaxed);
        if (level) level->Release();
    }
    m_more.reset();
    m_size = 0;
    m_capacity = kInline;
    m_plan = nullptr;
    m_makers = nullptr;
    m_planFirst = 0;
    m_makerCount = 0;
}

// The caches go with their members; no other thread can see the exposer now.
CBaseWrapperExposer::~CBaseWrapperExposer()
{
    m_dispatches.clear();
    if (IUnknown* marshaler = m_marshaler.load(std::memory_order_acquire)) marshaler->Release();
    m_pManager = nullptr;
    // Its own levels are gone with the list: nothing else holds them.
    if (m_moduleLocks) BaseOV::StepModuleLocks(-m_moduleLocks);
}

void CBaseWrapperExposer::CountModuleLocks(LONG count) noexcept
{
    if (!count) return;
    BaseOV::StepModuleLocks(count);
    m_moduleLocks += count;
}

std::atomic<const void*> CBaseWrapperExposer::s_exposerInvoke{nullptr};

HRESULT CBaseWrapperExposer::FinalConstruct()
{
    // Fully built by now: its IDispatch shows the Invoke all exposers share.
    const void* invoke = InvokeEntry(this);
    if (s_exposerInvoke.load(std::memory_order_relaxed) != invoke)
        s_exposerInvoke.store(invoke, std::memory_order_relaxed);
    // Not held yet: the factory's caller holds it through the creation.
    CStaticWrappersManager* manager = m_pManager.TakeCounted();
    // Null after the exit steps: the exposer then lives unregistered.
    try {
        m_pRegistry = JoinStubManager(static_cast<IDispatch*>(this), manager);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;  // the creation fails instead
    }
    if (m_pRegistry) {
        m_pManager.SetCounted(manager);
    } else {
        m_pManager = manager;
        CountModuleLocks(1);
    }
    return S_OK;
}

void CBaseWrapperExposer::FinalRelease()
{
    if (Quellmar::CStubManager* registry = m_pRegistry) {
        m_pRegistry = nullptr;
        // The last to leave: the registry's module lock goes with the exposer's end.
        if (LeaveStubManager(registry, static_cast<IDispatch*>(this), m_pManager.TakeCounted())) ++m_moduleLocks;
    }
}

STDMETHODIMP CBaseWrapperExposer::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = UINT(m_dispatches.size());
    return S_OK;
}

STDMETHODIMP CBaseWrapperExposer::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out)
{
    if (index >= m_dispatches.size()) return E_INVALIDARG;
    if (!out) return E_POINTER;
    IDispatch* level = Level(index);
    if (!level) return E_FAIL;
    return level->GetTypeInfo(0, lcid, out);
}

STDMETHODIMP CBaseWrapperExposer::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!names || count == 0) return E_INVALIDARG;
    if (!ids) return E_POINTER;
    UINT levels = 0;
    HRESULT hr = GetTypeInfoCount(&levels);
    if (FAILED(hr)) return hr;
    // A member name resolved alone before starts at the level that knew it:
    // no level below knew it then, and type information does not change.
    ULONG first = 0;
    if (!names[0] || !m_nameToIndex.Find(names[0], &first) || first >= levels) first = 0;
    for (UINT k = first; k < levels; ++k) {
        IDispatch* level = Level(k);
        if (!level) continue;  // a level that cannot be made knows no name
        CComPtr<ITypeInfo> typeInfo;
        hr = level->GetTypeInfo(0, 0, &typeInfo);
        if (FAILED(hr)) return hr;
        if (typeInfo->GetIDsOfNames(names, count, ids) == S_OK) {
            ULONG stored = 0;
            if (!m_dispIdToIndex.Find(ids[0], &stored) || stored != k) m_dispIdToIndex.Store(ids[0], k);
            // With named arguments a level that knows the member may still refuse.
            if (first == 0 && k > 0 && count == 1) m_nameToIndex.Store(names[0], k);
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP CBaseWrapperExposer::Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                         VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    // The levels live as long as the exposer, which the caller holds for the call.
    // The known member goes straight on; the search stays out of this frame.
    if (IDispatch* level = CachedLevel(dispid))
        return level->Invoke(dispid, riid, lcid, flags, params, result, excepInfo, argErr);
    return InvokeSearching(dispid, riid, lcid, flags, params, result, excepInfo, argErr);
}

HRESULT CBaseWrapperExposer::InvokeSearching(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    for (size_t k = 0; k < m_dispatches.size(); ++k) {
        IDispatch* level = Level(k);
        if (!level) continue;
        const HRESULT hr = level->Invoke(dispid, riid, lcid, flags, params, result, excepInfo, argErr);
        if (hr == DISP_E_MEMBERNOTFOUND) continue;
        if (LevelKnowsMember(hr)) m_dispIdToIndex.Store(dispid, ULONG(k));
        return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP CBaseWrapperExposer::GetInstance(void** out)
{
    if (!out) return E_POINTER;
    *out = m_pInstance;
    return S_OK;
}

HRESULT CBaseWrapperExposer::AttachInstance(void* instance, CStaticWrappersManager* manager)
{
    return AttachLevels(instance, manager, nullptr, 0, nullptr, 0);
}

HRESULT CBaseWrapperExposer::AttachLevels(void* instance, CStaticWrappersManager* manager, const unsigned* levels,
                                          size_t count, const LevelMaker* makers, size_t makerCount) noexcept
{
    m_pInstance = instance;
    if (m_pManager != manager) {
        if (CStaticWrappersManager* counted = m_pManager.TakeCounted()) UncountManagerHold(m_pRegistry, counted);
        m_pManager = manager;
    }
    m_classIndex = count ? levels[count - 1] : ~0u;
    AggregateMarshaler();
    LONG planned = 0;
    for (size_t i = 0; i < count; ++i)
        if (levels[i] < makerCount) ++planned;
    try {
        m_dispatches.Plan(levels, count, makers, makerCount);
    } catch (...) {
        planned = 0;  // no room for the plan: an exposer without levels
    }
    // Levels are counted as made: they are made, if at all, within the
    // exposer's life, which the registry's lock covers when it is in.
    if (!m_pRegistry) CountModuleLocks(planned);
    return S_OK;
}

HRESULT WINAPI CBaseWrapperExposer::QueryMarshaler(void* self, REFIID riid, void** out, DWORD_PTR) noexcept
{
    auto* exposer = static_cast<CBaseWrapperExposer*>(self);
    if (!exposer->m_marshalable) return E_NOINTERFACE;
    IUnknown* inner = exposer->m_marshaler.load(std::memory_order_acquire);
    if (!inner) {
        IUnknown* made = nullptr;
        if (FAILED(CoCreateFreeThreadedMarshaler(static_cast<IDispatch*>(exposer), &made)) || !made)
            return E_NOINTERFACE;
        // Two first requests at once: the first one published is kept.
        if (exposer->m_marshaler.compare_exchange_strong(inner, made, std::memory_order_acq_rel))
            inner = made;
        else
            made->Release();
    }
    return inner->QueryInterface(riid, out);
}

HRESULT CBaseWrapperExposer::AddDispatch(IDispatch* level)
{
    if (!level) return E_POINTER;
    try {
        m_dispatches.push_back(CComPtr<IDispatch>(level));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

IDispatch* CBaseWrapperExposer::CachedLevel(DISPID dispid) noexcept
{
    ULONG k = 0;
    if (!m_dispIdToIndex.Find(dispid, &k)) return nullptr;
    return Level(k);
}
