// Making the wrapper object of one level of an exposer.
#pragma once

#include <cstddef>

#include "BaseWrapperExposer.h"
#include "SingleExposer.h"
#include "WrapperFactory.h"

namespace kvqt::wrappers {

// A wrapper object's construction takes no reference pair; its one reference
// is set before any other thread can see it.
template <class W>
CComPtr<IDispatch> MakeLevel(void* instance, CStaticWrappersManager* manager) noexcept
{
    CComObject<W>* object = nullptr;
    CreateUnprotected(&object);  // judged by the pointer alone
    if (!object) return nullptr;
    object->m_pInstance = instance;
    object->m_pManager = manager;
    CComPtr<IDispatch> level;
    level.Attach(static_cast<IDispatch*>(object));
    return level;
}

// The wrapper classes; their level makers by wrapper index are the classes'
// (g_levelMakers, ../classes/WrapperLevels.h).
constexpr size_t kWrapperClassCount = 580;

}  // namespace kvqt::wrappers

#define KV_DEFINE_LEVEL(cls)                                                                            \
    namespace kvqt::wrappers {                                                                          \
    CComPtr<IDispatch> NewLevel_##cls(void* instance, CStaticWrappersManager* manager) noexcept         \
    {                                                                                                   \
        return MakeLevel<wrp_##cls>(instance, manager);                                                 \
    }                                                                                                   \
    }
