// The type-name factory's table: the 581 type names in factory order, each
// with the creator of its exposer class.
#include "WrapperFactory.h"

namespace kvqt::wrappers {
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
