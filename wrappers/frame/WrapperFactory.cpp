#include "WrapperFactory.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "StaticWrappersManager.h"

namespace {

using Name = std::u16string_view;

// The table's positions ordered by name; equal names keep table order, so a
// lower bound is the first match.
class TypeNameIndex
{
public:
    TypeNameIndex()
    {
        m_order.reserve(g_wrapperFactoryCount);
        for (size_t i = 0; i < g_wrapperFactoryCount; ++i)
            if (g_wrapperFactory[i].typeName) m_order.push_back(i);
        std::stable_sort(m_order.begin(), m_order.end(),
                         [](size_t a, size_t b) { return NameAt(a) < NameAt(b); });
    }

    ptrdiff_t Find(Name name) const
    {
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), name,
                                         [](size_t i, Name key) { return NameAt(i) < key; });
        if (it == m_order.end() || NameAt(*it) != name) return -1;
        return ptrdiff_t(*it);
    }

private:
    static Name NameAt(size_t i) { return Name(g_wrapperFactory[i].typeName); }
    std::vector<size_t> m_order;
};

ptrdiff_t FindLinear(Name name)
{
    for (size_t i = 0; i < g_wrapperFactoryCount; ++i)
        if (g_wrapperFactory[i].typeName && Name(g_wrapperFactory[i].typeName) == name) return ptrdiff_t(i);
    return -1;
}

}  // namespace

ptrdiff_t FindWrapperType(const WCHAR* typeName)
{
    // Null and resource numbers stand for the empty string, which no entry is.
    if (reinterpret_cast<uintptr_t>(typeName) < 0x10000) return -1;
    const Name name(typeName);
    try {
        static const TypeNameIndex index;
        return index.Find(name);
    } catch (const std::bad_alloc&) {
        return FindLinear(name);  // the index is tried again next time
    }
}

HRESULT CreateWrapperFromFactory(const WCHAR* typeName, void* instance, CStaticWrappersManager* manager,
                                 IDispatch** out)
{
    const ptrdiff_t match = FindWrapperType(typeName);
    if (match < 0 || !g_wrapperFactory[match].create) return E_NOINTERFACE;
    CBaseWrapperExposer* exposer = nullptr;
    const HRESULT created = g_wrapperFactory[match].create(&exposer);
    if (FAILED(created)) return created;
    if (!exposer) return E_UNEXPECTED;
    exposer->AddRef();
    try {
        exposer->AttachInstance(instance, manager);
    } catch (...) {
        // An exposer with fewer levels is handed out all the same.
    }
    const HRESULT hr = exposer->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    exposer->Release();
    return hr;
}
