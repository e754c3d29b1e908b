/*
 * Binds an exposer to its instance and manager, then builds its wrapper objects at once, in the
 * order of levels. An entry that cannot be built is skipped, and the answer is S_OK all the same.
 */
#include "ExposerClasses.h"

#include <utility>

namespace kvqt::wrappers {

HRESULT AttachLevels(CBaseWrapperExposer* exposer, void* instance, CStaticWrappersManager* manager,
                     const unsigned* levels, size_t count) noexcept
{
    exposer->m_pInstance = instance;
    exposer->m_pManager = manager;
    exposer->m_classIndex = count ? levels[count - 1] : ~0u;
    exposer->AggregateMarshaler();
    try {
        exposer->m_dispatches.reserve(exposer->m_dispatches.size() + count);
    } catch (...) {
        // Grown level by level below, as far as memory allows.
    }
    LONG made = 0;
    for (size_t i = 0; i < count; ++i) {
        // Checked before the index is used to read g_levelMakers.
        if (levels[i] >= kWrapperClassCount) continue;
        CComPtr<IDispatch> level = g_levelMakers[levels[i]](exposer->m_pInstance, exposer->m_pManager);
        if (!level) continue;
        try {
            exposer->m_dispatches.push_back(std::move(level));
            ++made;
        } catch (...) {
            break;  // the level's references go with `level`
        }
    }
    // Counts only the levels appended, so the destructor gives back just as many.
    exposer->CountModuleLocks(made);
    return S_OK;
}

}  // namespace kvqt::wrappers
