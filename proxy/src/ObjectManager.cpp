#include "ObjectManager.h"

#include "controls/ControlHelpers.h"

#include <atlexcept.h>

#include <QObject>

#include <new>

#include "BaseOV/ModuleHold.h"
#include "ObjectQueries.h"
#include "ObjectThread.h"
#include "events/EventsNotifier.h"

namespace {

CkvQtBaseObjectManager* g_objectsManager = nullptr;  // one reference

std::u16string KeyOf(BSTR name) { return name ? std::u16string(name, ::SysStringLen(name)) : std::u16string(); }

}  // namespace

CkvQtBaseObjectManager* GetObjectsManagerInstance()
{
    if (!g_objectsManager) {
        CComObject<CkvQtBaseObjectManager>* manager = nullptr;
        if (SUCCEEDED(CComObject<CkvQtBaseObjectManager>::CreateInstance(&manager))) {
            manager->AddRef();
            g_objectsManager = manager;
        }
    }
    return g_objectsManager;
}

void ReleaseObjectsManager()
{
    CkvQtBaseObjectManager* manager = g_objectsManager;
    if (!manager) return;
    manager->FinalRelease();
    g_objectsManager = nullptr;
    static_cast<IkvQtObjectsManager*>(manager)->Release();
}

CkvQtBaseObjectManager::~CkvQtBaseObjectManager() = default;

HRESULT CkvQtBaseObjectManager::FinalConstruct()
{
    // Every interface this object does not answer itself goes to the controls
    // helper; a manager without its helper or its notifier is not made at all.
    const HRESULT hr = CreateControlsHelper(static_cast<IkvQtObjectsManager*>(this), &m_pControlsHelper);
    if (FAILED(hr)) return hr;
    return CreateEventsNotifier(&m_pEventsNotifier);
}

void CkvQtBaseObjectManager::FinalRelease()
{
    // The exposers' own references go first, so that the registry waits
    // only for what the host still holds (at the process's exit; a host that
    // unloads while holding one keeps the plug-in mapped instead), not a
    // whole second for the caches. The exposers stay until after the wait:
    // a type information held still reads its own.
    for (CkvQtObjectExposer* exposer : m_exposers) exposer->DropTypeInfo();
    if (m_pRegistry) m_pRegistry->WaitForRelease();
    m_classIndex.clear();
    std::vector<CkvQtObjectExposer*> exposers;
    exposers.swap(m_exposers);
    for (CkvQtObjectExposer* exposer : exposers) delete exposer;
    if (m_pRegistry) {
        m_pRegistry->Release();
        m_pRegistry = nullptr;
    }
    if (m_pFactory) {
        m_pFactory->Release();
        m_pFactory = nullptr;
    }
    if (m_pControlsHelper) {
        m_pControlsHelper->Release();
        m_pControlsHelper = nullptr;
    }
    if (m_pEventsNotifier) {
        m_pEventsNotifier->Release();
        m_pEventsNotifier = nullptr;
    }
}

STDMETHODIMP CkvQtBaseObjectManager::Initialize(IUnknown* host)
{
    // Initialised means: registry and factory held. A failed attempt is not
    // remembered as success, so the host can try again with a proper object.
    if (m_initialized) return S_OK;
    if (!host) return E_POINTER;
    if (!m_pRegistry) {
        CComObject<Quellmar::CStubManager>* registry = nullptr;
        const HRESULT hr = CComObject<Quellmar::CStubManager>::CreateInstance(&registry);
        if (FAILED(hr)) return hr;
        registry->AddRef();
        m_pRegistry = registry;
    }
    IHostWrapperFactory* factory = nullptr;
    HRESULT hr = host->QueryInterface(IID_IHostWrapperFactory, reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr) && !factory) hr = E_NOINTERFACE;
    if (FAILED(hr)) return hr;
    m_pFactory = factory;
    m_initialized = true;
    return S_OK;
}

STDMETHODIMP CkvQtBaseObjectManager::GetTypeInfo(QObject* object, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const BaseOV::CallInFlight running;
    if (!IsLiveObject(object)) return E_INVALIDARG;
    // Names that cannot be allocated throw; nothing may leave through COM.
    try {
        CkvQtObjectExposer* exposer = nullptr;
        const HRESULT found = FindExposer(object, &exposer);
        if (FAILED(found)) return found;
        return exposer->GetTypeInfo(out);
    } catch (const CAtlException& e) {
        return HRESULT(e);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

CkvQtObjectExposer* CkvQtBaseObjectManager::GetExposer(QObject* object)
{
    CkvQtObjectExposer* exposer = nullptr;
    FindExposer(object, &exposer);
    return exposer;
}

HRESULT CkvQtBaseObjectManager::FindExposer(QObject* object, CkvQtObjectExposer** out)
{
    *out = nullptr;
    // The host may give any pointer: the object is asked for its class only
    // on its own thread, once it is known to be a live object. One gone by
    // then is E_INVALIDARG, as everywhere.
    const QMetaObject* metaObject = nullptr;
    auto ask = [&metaObject](QObject* o) { metaObject = o->metaObject(); };
    const HRESULT ran = RunOnObjectThread(object, ask);
    if (ran == E_INVALIDARG) return ran;
    if (FAILED(ran) || !metaObject) return E_FAIL;
    int position = FindExposerIndex(metaObject->className());
    if (position < 0) {
        CreateExposerChain(metaObject);
        position = FindExposerIndex(metaObject->className());
    }
    if (position < 0) return E_FAIL;
    *out = m_exposers[size_t(position)];
    return S_OK;
}

int CkvQtBaseObjectManager::FindExposerIndex(const char* className)
{
    BSTR name = BstrFromLatin1(className);
    const int position = FindExposerIndex(name);
    ::SysFreeString(name);
    return position;
}

int CkvQtBaseObjectManager::FindExposerIndex(BSTR className)
{
    const auto found = m_classIndex.find(KeyOf(className));
    return found == m_classIndex.end() ? -1 : found->second;
}

void CkvQtBaseObjectManager::CreateExposerChain(const QMetaObject* metaObject)
{
    if (const QMetaObject* super = metaObject->superClass())
        if (FindExposerIndex(super->className()) == -1) CreateExposerChain(super);
    auto* exposer = new CkvQtObjectExposer(metaObject);
    exposer->Init(this, m_pFactory);
    AddExposer(exposer);
}

void CkvQtBaseObjectManager::AddExposer(CkvQtObjectExposer* exposer)
{
    BSTR key = nullptr;
    exposer->GetName(&key);
    const bool inserted = m_classIndex.emplace(KeyOf(key), int(m_exposers.size())).second;
    ::SysFreeString(key);
    if (inserted)
        m_exposers.push_back(exposer);
    else
        delete exposer;  // a class already known: the list keeps the first
}
