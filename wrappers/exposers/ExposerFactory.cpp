// The type-name factory's table: the 581 type names in factory order, each
// with the creator of its exposer.
#include "ExposerClasses.h"
#include "WrapperFactory.h"

// Here the table's lines declare the creators and fill the table.
#undef KV_EXPOSER

namespace kvqt::wrappers {

HRESULT CreateTableExposer(CStaticWrappersManager* manager, CBaseWrapperExposer** out, AttachBody attach) noexcept
{
    if (!out) return E_POINTER;
    try {
        CComObject<CTableExposer>* object = nullptr;
        const HRESULT hr = CreateUnprotected(&object, [manager, attach](CComObject<CTableExposer>* made) noexcept {
            made->PrepareManager(manager);
            made->m_attach = attach;
        });
        *out = object;
        return hr;
    } catch (...) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

#define KV_EXPOSER(index, cls, name, body) \
    HRESULT CreateExposer_##cls(CStaticWrappersManager* manager, CBaseWrapperExposer** out) noexcept;
#include "exposers.inc"
#undef KV_EXPOSER
}  // namespace kvqt::wrappers

const WrapperFactoryEntry g_wrapperFactory[] = {
#define KV_EXPOSER(index, cls, name, body) {u"" name, &::kvqt::wrappers::CreateExposer_##cls},
#include "exposers.inc"
#undef KV_EXPOSER
};
const size_t g_wrapperFactoryCount = sizeof g_wrapperFactory / sizeof g_wrapperFactory[0];
static_assert(sizeof g_wrapperFactory / sizeof g_wrapperFactory[0] == 581);
