// The exposer classes <Class>Exposer, made from the exposer table: each
// derives from CBaseWrapperExposer alone, replaces only AttachInstance and is
// instanced as CComObject<<Class>Exposer> by its own creator.
//   KV_ATTACH(Body, wrapper index...)        one AttachInstance body: the
//                                            levels, root base first
//   KV_EXPOSER(index, Class, "name", Body)   the class, using the body of Body
#pragma once

#include <cstddef>

#include "BaseWrapperExposer.h"
#include "WrapperFactory.h"
#include "WrapperLevel.h"

namespace kvqt::wrappers {

// A creator that lets no exception out: E_OUTOFMEMORY, *out null.
template <class T>
HRESULT CreateExposer(CStaticWrappersManager* manager, CBaseWrapperExposer** out) noexcept
{
    if (!out) return E_POINTER;
    try {
        return CreateWrapperExposer<T>(out, manager);
    } catch (...) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
}

}  // namespace kvqt::wrappers

#define KV_ATTACH(body, ...)                                                                                 \
    namespace kvqt::wrappers {                                                                               \
    HRESULT Attach_##body(CBaseWrapperExposer* exposer, void* instance, CStaticWrappersManager* manager) noexcept \
    {                                                                                                        \
        static constexpr unsigned levels[] = {__VA_ARGS__};                                                  \
        return exposer->AttachLevels(instance, manager, levels, sizeof levels / sizeof levels[0],            \
                                     g_levelMakers, kWrapperClassCount);                                     \
    }                                                                                                        \
    }

#define KV_EXPOSER(index, cls, name, body)                                                                   \
    namespace kvqt::wrappers {                                                                               \
    HRESULT Attach_##body(CBaseWrapperExposer* exposer, void* instance, CStaticWrappersManager* manager) noexcept; \
    }                                                                                                        \
    class cls##Exposer : public CBaseWrapperExposer {                                                        \
    public:                                                                                                  \
        HRESULT AttachInstance(void* instance, CStaticWrappersManager* manager) override                     \
        {                                                                                                    \
            return ::kvqt::wrappers::Attach_##body(this, instance, manager);                                 \
        }                                                                                                    \
    };                                                                                                       \
    namespace kvqt::wrappers {                                                                               \
    HRESULT CreateExposer_##cls(CStaticWrappersManager* manager, CBaseWrapperExposer** out) noexcept         \
    {                                                                                                        \
        return CreateExposer<cls##Exposer>(manager, out);                                                    \
    }                                                                                                        \
    }
