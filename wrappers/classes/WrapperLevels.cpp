/*
 * Builds the table of level maker functions by expanding one list twice, first into declarations
 * and then into their addresses in list order.
 */
#include "WrapperLevels.h"

namespace kvqt::wrappers {

#define KV_LEVEL(w, cls) CComPtr<IDispatch> NewLevel_##cls(void* instance, CStaticWrappersManager* manager) noexcept;
#include "wrapper_levels.inc"
#undef KV_LEVEL

const LevelMaker g_levelMakers[] = {
#define KV_LEVEL(w, cls) &NewLevel_##cls,
#include "wrapper_levels.inc"
#undef KV_LEVEL
};
static_assert(sizeof g_levelMakers / sizeof g_levelMakers[0] == kWrapperClassCount);

}  // namespace kvqt::wrappers
