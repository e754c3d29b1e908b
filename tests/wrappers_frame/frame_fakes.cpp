#include "frame_fakes.h"

namespace framefake {

std::vector<IDispatch*>& FakeExposer::NextLevels()
{
    static std::vector<IDispatch*> levels;
    return levels;
}

HRESULT& NextCreationFailure()
{
    static HRESULT failure = S_OK;
    return failure;
}

CComObject<FakeExposer>* NewExposer()
{
    CComObject<FakeExposer>* exposer = nullptr;
    if (FAILED(CComObject<FakeExposer>::CreateInstance(&exposer))) return nullptr;
    exposer->AddRef();
    return exposer;
}

namespace {

template <int N>
HRESULT CreateIndexed(CStaticWrappersManager* manager, CBaseWrapperExposer** out)
{
    if (HRESULT failure = NextCreationFailure(); FAILED(failure)) {
        NextCreationFailure() = S_OK;
        *out = nullptr;
        return failure;
    }
    const HRESULT hr = CreateWrapperExposer<FakeExposer>(out, manager);
    if (SUCCEEDED(hr)) static_cast<FakeExposer*>(*out)->factoryIndex = N;
    return hr;
}

}  // namespace
}  // namespace framefake

#define KVQT_WRAPPER_TYPE(index, name, cls) {name, &framefake::CreateIndexed<index>},
const WrapperFactoryEntry g_wrapperFactory[] = {
#include "WrapperTypeNames.def"
};
const size_t g_wrapperFactoryCount = sizeof(g_wrapperFactory) / sizeof(g_wrapperFactory[0]);

// Further names as the generator gives them to flags types: one for an entry
// of the type's own flags class, one for "QFlag", and one repeating a table
// name, whose table entry wins.
const WrapperFactoryAlias g_wrapperFactoryAliases[] = {
    {u"QDir::Filters", 231},  // "QFlags<enum QDir::Filter>"
    {u"Qt::Alignment", 312},  // "QFlag"
    {u"QWidget", 312},
};
const size_t g_wrapperFactoryAliasCount = sizeof(g_wrapperFactoryAliases) / sizeof(g_wrapperFactoryAliases[0]);
