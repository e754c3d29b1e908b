// The type-name factory's table: the 581 type names in factory order, each
// with the creator of its exposer; and the further names of flags types.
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

const WrapperFactoryAlias g_wrapperFactoryAliases[] = {
#define KV_FLAGS_TYPE_NAME(name, position) {u"" name, position},
#include "flags_type_names.inc"
#undef KV_FLAGS_TYPE_NAME
};
const size_t g_wrapperFactoryAliasCount = sizeof g_wrapperFactoryAliases / sizeof g_wrapperFactoryAliases[0];
