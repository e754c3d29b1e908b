// The exposers of the exposer table: they differ only in the levels they
// attach, so one class, CTableExposer, serves every entry, told when made
// which attach body is its own (one set of COM entries, thunks and vtables
// in the plug-in instead of one per class).
//   KV_ATTACH(Body, wrapper index...)        one attach body: the levels,
//                                            root base first
//   KV_EXPOSER(index, Class, "name", Body)   the creator of the entry's
//                                            exposer, using the body of Body
#pragma once

#include <cstddef>

#include "BaseWrapperExposer.h"
#include "WrapperFactory.h"
#include "WrapperLevels.h"

namespace kvqt::wrappers {

// Binds instance and manager and builds the levels of one entry.
typedef HRESULT (*AttachBody)(CBaseWrapperExposer* exposer, void* instance, CStaticWrappersManager* manager);

class CTableExposer : public CBaseWrapperExposer
{
public:
    HRESULT AttachInstance(void* instance, CStaticWrappersManager* manager) override
    {
        return m_attach(this, instance, manager);
    }

    AttachBody m_attach = nullptr;
};

// A creator that lets no exception out: the exposer of the entry whose body
// is attach, or E_OUTOFMEMORY and *out null.
HRESULT CreateTableExposer(CStaticWrappersManager* manager, CBaseWrapperExposer** out, AttachBody attach) noexcept;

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
    HRESULT CreateExposer_##cls(CStaticWrappersManager* manager, CBaseWrapperExposer** out) noexcept         \
    {                                                                                                        \
        return CreateTableExposer(manager, out, &Attach_##body);                                             \
    }                                                                                                        \
    }
