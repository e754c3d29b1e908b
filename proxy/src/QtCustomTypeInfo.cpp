/*
 * Describes one exposed Qt class to the host as COM type information and carries out the calls
 * made through it. Setup stores the exposer and its description; the tables are made later through
 * Build, which records which member answers a function index. Gets, puts and method calls then
 * arrive with such an index and go on to the exposer, while the identification properties of
 * QObject and QWidget are answered by the catalog. Alongside this, the object splits its reference
 * count into the host's references and the proxy's own, and holds the module while the host has at
 * least one.
 */
#include "QtCustomTypeInfo.h"

#include <atlexcept.h>

#include <QObject>

#include <new>
#include <QWidget>

#include <iterator>
#include <type_traits>
#include <string>

#include "BaseOV/ModuleHold.h"
#include "ObjectQueries.h"
#include "ExposerCatalog.h"
#include "ObjectThread.h"

namespace {

const char16_t kClassNameProperty[] = u"QtClassName";
const char16_t kIndexProperty[] = u"QtIndex";
const char16_t kTextProperty[] = u"QtText";
const char16_t kClassNameHelp[] = u"The name of the object's class.";
const char16_t kIndexHelp[] = u"The index of the Qt object.";
const char16_t kTextHelp[] = u"The value of the object's text property or the value of the widgetTitle property.";

}  // namespace

// Takes a reference on the manager but none on the exposer, which must therefore outlive the calls
// made here. The description has to exist before Initialize, since the type's name is read from
// it. After a failure the manager's reference stays in m_manager and is given back by
// FinalRelease.
HRESULT CkvQtCustomTypeInfo::Setup(CkvQtCustomTypeInfo* typeInfo, IExposerCatalog* manager,
                                   CkvQtObjectExposer* exposer, Quellmar::CStubManager* registry,
                                   IUnknown* threadSafeWrapper)
{
    // The base's naming steps (no class below this one replaces them).
    static_assert(std::is_same_v<decltype(&CkvQtCustomTypeInfo::SanitizeName), HRESULT (Quellmar::CCustomTypeInfo::*)(BSTR*)> &&
                  std::is_same_v<decltype(&CkvQtCustomTypeInfo::AppendNameSuffix),
                                 HRESULT (Quellmar::CCustomTypeInfo::*)(BSTR*, int)>);
    typeInfo->UseBaseNamingSteps();
    typeInfo->KeepOutcomes();  // TranslateError is final and returns what it is given
    typeInfo->m_manager = manager;
    if (manager) manager->AddRef();
    typeInfo->m_exposer = exposer;
    typeInfo->m_description.reset(exposer->BuildDescription());
    if (!typeInfo->m_description) return E_FAIL;
    return typeInfo->Initialize(registry, threadSafeWrapper, typeInfo->m_description->name);
}

// The marks on the superclasses come off first, while the base still holds the references that
// keep those objects alive. Once the base has cleared itself, the raw pointers in
// m_ownSuperclasses might point at destroyed objects.
void CkvQtCustomTypeInfo::FinalRelease()
{
    // The base's clear releases the superclasses; those references are the host's no more.
    for (CkvQtCustomTypeInfo* super : m_ownSuperclasses) super->MarkOwnReference(-1);
    m_ownSuperclasses.clear();
    m_description.reset();
    if (m_manager) {
        m_manager->Release();
        m_manager = nullptr;
    }
    CCustomTypeInfo::FinalRelease();
}

// The base changes the count first, and the hold is then worked out from the new count.
ULONG CkvQtCustomTypeInfo::InternalAddRef()
{
    const ULONG count = CCustomTypeInfo::InternalAddRef();
    UpdateModuleHold();
    return count;
}

ULONG CkvQtCustomTypeInfo::InternalRelease()
{
    const ULONG count = CCustomTypeInfo::InternalRelease();
    UpdateModuleHold();
    return count;
}

// The inner block gives the lock back before UpdateModuleHold takes it again; std::mutex is not
// recursive, so holding it across the call would deadlock.
void CkvQtCustomTypeInfo::MarkOwnReference(int delta)
{
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        m_ownReferences += delta;
    }
    UpdateModuleHold();
}

// Turns the reference count into at most one module hold per object. With a count of 3 and 2 own
// references, one belongs to the host and the module is held; when the host lets go, 2 - 2 = 0 and
// the hold is returned.
void CkvQtCustomTypeInfo::UpdateModuleHold()
{
    std::lock_guard<std::mutex> guard(m_holdLock);
    // The count is read afresh under the lock instead of being passed in: of two threads arriving
    // here in the opposite order to their count changes, the later one still sees the current
    // value.
    const LONG count = LONG(__atomic_load_n(&m_dwRef, __ATOMIC_SEQ_CST));
    // During destruction ATL puts a marker value in the count, which must not be mistaken for host
    // references.
    const bool held = count != LONG(_ATL_DESTROYING_REF) && count - m_ownReferences > 0;
    // Only a change of state reaches the module's counter, so adds and releases stay paired
    // however often this runs.
    if (held == m_holdsModule) return;
    m_holdsModule = held;
    if (held)
        BaseOV::AddModuleHold();
    else
        BaseOV::ReleaseModuleHold();
}

// The zeroed FUNCDESC describes a getter without parameters. The id pointer is passed on
// unchecked; name and index are required.
HRESULT CkvQtCustomTypeInfo::AddPropertyGet(LPCWSTR name, VARTYPE vt, MEMBERID* id, int* index)
{
    if (!name || !index) return E_POINTER;
    FUNCDESC d{};
    d.funckind = FUNC_DISPATCH;
    d.invkind = INVOKE_PROPERTYGET;
    d.callconv = CC_STDCALL;
    d.elemdescFunc.tdesc.vt = vt;
    return AddFunction(name, &d, id, index);
}

// Turns the two expected exceptions into result codes, so that they do not cross into the caller.
// The description is dropped after a failure too, so a further call would end in E_FAIL at
// BuildTables' first check.
HRESULT CkvQtCustomTypeInfo::Build()
{
    // A superclass's type information may be made here; its names can throw.
    HRESULT hr;
    try {
        hr = BuildTables();
    } catch (const CAtlException& e) {
        hr = HRESULT(e);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    // Built once: what it was built from is not kept for the life of the class.
    m_description.reset();
    return hr;
}

// Adds the identification properties first, then the superclasses, then the members, and stops at
// the first failure. For QWidget with a functionCount of 7, room is made for 7 + 2 = 9 functions.
HRESULT CkvQtCustomTypeInfo::BuildTables()
{
    if (!m_description || !m_description->name) return E_FAIL;
    const std::u16string name(m_description->name, ::SysStringLen(m_description->name));
    if (!m_exposer) return E_FAIL;
    const std::vector<CkvQtBaseMemberExposer*>& members = m_exposer->Members();
    const bool isObject = name == u"QObject", isWidget = name == u"QWidget";
    // Room for every member, its name and parameters, and the identification
    // properties at once: the class's own names, no more.
    const size_t identification = isObject ? 1 : isWidget ? 2 : 0;
    const size_t functions = m_description->functionCount + identification;
    size_t textChars = 0, paramCount = 0;
    for (CkvQtBaseMemberExposer* member : members) {
        textChars += std::char_traits<char16_t>::length(member->NameText());
        // An empty handler list is treated apart because size() - 1 would wrap around to a huge
        // unsigned number. A list of three handlers adds two parameters.
        paramCount += member->Handlers().empty() ? 0 : member->Handlers().size() - 1;
    }
    if (isObject) textChars += std::size(kClassNameProperty);
    // std::size of these arrays includes the terminating zero: 8 for QtIndex and 7 for QtText, 15
    // in all.
    if (isWidget) textChars += std::size(kIndexProperty) + std::size(kTextProperty);
    ReserveMembers(functions, members.size() + identification, textChars, paramCount);
    // One step for the whole table rather than one per function; rows no member fills stay -1.
    if (m_funcToMember.size() < functions) m_funcToMember.resize(functions, -1);
    HRESULT hr = S_OK;
    if (isObject) {
        hr = AddPropertyGet(kClassNameProperty, VT_BSTR, &m_className.id, &m_className.index);
        if (FAILED(hr)) return hr;
    }
    if (isWidget) {
        hr = AddPropertyGet(kIndexProperty, VT_I4, &m_index.id, &m_index.index);
        if (FAILED(hr)) return hr;
        hr = AddPropertyGet(kTextProperty, VT_BSTR, &m_text.id, &m_text.index);
        if (FAILED(hr)) return hr;
    }
    for (int position : m_description->superclassIndexes) {
        // The sign is tested before the cast to size_t, and both tests come before the position is
        // used to fetch an exposer.
        if (!m_manager || position < 0 || size_t(position) >= m_manager->ExposerCount()) return E_FAIL;
        ITypeInfo* super = nullptr;
        hr = m_manager->ExposerAt(position)->GetTypeInfo(&super);
        if (FAILED(hr)) return hr;
        // The exposer's cached object is the one its GetTypeInfo answered.
        CkvQtCustomTypeInfo* own = m_manager->ExposerAt(position)->CachedTypeInfo();
        hr = AddImplementedType(super, own);
        if (SUCCEEDED(hr)) {
            // Marks the reference the base took in AddImplementedType, not the local one in super.
            // The list keeps the bare pointer so that FinalRelease can undo exactly the marks made
            // here.
            own->MarkOwnReference(+1);
            m_ownSuperclasses.push_back(own);
        }
        // Drops the reference GetTypeInfo gave, before the result is tested, so that success and
        // failure both release it.
        super->Release();
        if (FAILED(hr)) return hr;
    }
    // Each member's descriptions are copied into the tables as they are made.
    FUNCDESC descriptions[CkvQtBaseMemberExposer::kMaxFuncDescs];
    ELEMDESC params[CkvQtBaseMemberExposer::kMaxParams];
    for (size_t memberIndex = 0; memberIndex < members.size(); ++memberIndex) {
        CkvQtBaseMemberExposer* member = members[memberIndex];
        // Checked before BuildFuncDescs writes into the fixed-size arrays, which are reused from
        // one member to the next.
        if (member->GetFuncDescCount() > CkvQtBaseMemberExposer::kMaxFuncDescs) return E_FAIL;
        const int count = member->BuildFuncDescs(descriptions, params);
        MEMBERID memid = -1;
        for (int k = 0; k < count; ++k) {
            int index = -1;
            // The first description creates the named member and yields its memid; the rest are
            // attached to that memid. A member with three descriptions thus has one id and three
            // function indexes, all leading to the same memberIndex.
            hr = k == 0 ? AddFunction(member->NameText(), &descriptions[k], &memid, &index)
                        : AddFunctionToMember(memid, &descriptions[k], &index);
            if (FAILED(hr)) return hr;
            if (index < 0) return E_FAIL;
            // Covers an index beyond the reserved rows: index 9 in a table of 9 grows it to 10.
            if (size_t(index) >= m_funcToMember.size()) m_funcToMember.resize(size_t(index) + 1, -1);
            m_funcToMember[size_t(index)] = int(memberIndex);
        }
    }
    return hr;
}

// A get of a member property runs it in its own frame.
[[gnu::always_inline]] inline HRESULT CkvQtCustomTypeInfo::InvokeMethod(void* instance, int funcIndex,
                                                                         DISPPARAMS* params, VARIANT* result)
{
    // Counted until the function returns, so that the wait at module detach takes this call into
    // account.
    const BaseOV::CallInFlight running;
    // The range is tested before the table is read. Identification properties keep -1 in their
    // rows and are refused here, as GetProperty has its own path for them.
    if (funcIndex < 0 || size_t(funcIndex) >= m_funcToMember.size() || m_funcToMember[size_t(funcIndex)] < 0 ||
        !m_exposer)
        return DISP_E_MEMBERNOTFOUND;
    return m_exposer->InvokeMember(m_funcToMember[size_t(funcIndex)], static_cast<IUnknown*>(instance), params, result);
}

// A put shares the method path; the null result says that no value is expected back.
HRESULT CkvQtCustomTypeInfo::PutProperty(void* instance, int funcIndex, DISPPARAMS* params)
{
    return InvokeMethod(instance, funcIndex, params, nullptr);
}

HRESULT CkvQtCustomTypeInfo::GetProperty(void* instance, int funcIndex, DISPPARAMS* params, VARIANT* result)
{
    // An identification property the class lacks keeps the index -10, which matches no real
    // function index, so its reads go to the members.
    if (funcIndex != m_className.index && funcIndex != m_index.index && funcIndex != m_text.index)
        return CkvQtCustomTypeInfo::InvokeMethod(instance, funcIndex, params, result);  // counts itself as a call in flight
    return GetIdentificationProperty(instance, funcIndex, result);
}

// Out of GetProperty's frame, which a member's read then needs no room of its own in.
HRESULT CkvQtCustomTypeInfo::GetIdentificationProperty(void* instance, int funcIndex, VARIANT* result)
{
    const BaseOV::CallInFlight running;
    if (!instance || !m_manager) return E_INVALIDARG;
    if (!result) return DISP_E_TYPEMISMATCH;
    IHostInstanceAccessor* accessor = nullptr;
    HRESULT hr = static_cast<IUnknown*>(instance)->QueryInterface(IID_IHostInstanceAccessor,
                                                                   reinterpret_cast<void**>(&accessor));
    // From here on the accessor is an owned reference, and the later steps run through to the
    // single Release at the end instead of returning early.
    if (FAILED(hr) || !accessor) return FAILED(hr) ? hr : E_NOINTERFACE;
    void* object = nullptr;
    hr = accessor->GetInstance(&object);
    // The address is checked for a live object before it is cast and handed to the manager, which
    // would otherwise be given a dangling pointer.
    if (SUCCEEDED(hr) && !IsLiveObject(object)) hr = E_INVALIDARG;
    // The caller's variant is cleared only once the object is known to be good; the earlier
    // failures leave it untouched.
    if (SUCCEEDED(hr)) {
        ::VariantClear(result);
        if (funcIndex == m_className.index) {
            BSTR text = nullptr;
            hr = m_manager->GetClassName(static_cast<QObject*>(object), &text);
            // The type is set even if the manager failed: a BSTR variant with a null string is
            // valid and can be cleared as usual.
            result->vt = VT_BSTR;
            result->bstrVal = text;
        } else if (funcIndex == m_index.index) {
            int index = 0;
            hr = m_manager->GetQtIndex(static_cast<QWidget*>(object), &index);
            result->vt = VT_I4;
            result->lVal = index;
        } else {
            // GetProperty lets just three indexes through, so what remains is the text property.
            BSTR text = nullptr;
            hr = m_manager->GetQtText(static_cast<QObject*>(object), &text);
            result->vt = VT_BSTR;
            result->bstrVal = text;
        }
    }
    accessor->Release();
    return hr;
}

STDMETHODIMP CkvQtCustomTypeInfo::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                                   DWORD* pdwHelpContext, BSTR* pBstrHelpFile)
{
    // The identification ids are assigned while the tables are built, so comparing memid before
    // that would be meaningless.
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    const char16_t* name = nullptr;
    const char16_t* help = nullptr;
    if (memid == m_className.id) {
        name = kClassNameProperty;
        help = kClassNameHelp;
    } else if (memid == m_index.id) {
        name = kIndexProperty;
        help = kIndexHelp;
    } else if (memid == m_text.id) {
        name = kTextProperty;
        help = kTextHelp;
    } else {
        return CCustomTypeInfo::GetDocumentation(memid, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
    }
    // Either string may be declined with a null pointer; those returned belong to the caller.
    if (pBstrName) *pBstrName = ::SysAllocString(name);
    if (pBstrDocString) *pBstrDocString = ::SysAllocString(help);
    return S_OK;
}

// Answers a single GUID with the text "Qt". The variant is overwritten without being cleared, so
// it must not own anything on entry.
STDMETHODIMP CkvQtCustomTypeInfo::GetCustData(REFGUID guid, VARIANT* pVarVal)
{
    if (!InlineIsEqualGUID(guid, QtCustomDataGuid)) return E_NOTIMPL;
    if (!pVarVal) return E_POINTER;
    pVarVal->vt = VT_BSTR;
    pVarVal->bstrVal = ::SysAllocString(u"Qt");
    return pVarVal->bstrVal ? S_OK : E_OUTOFMEMORY;
}

// The function index is ignored: a function gives the same answer as the type itself.
STDMETHODIMP CkvQtCustomTypeInfo::GetFuncCustData(UINT, REFGUID guid, VARIANT* pVarVal)
{
    return GetCustData(guid, pVarVal);
}

// Returns a list of one item in CoTaskMemAlloc memory, which passes to the caller along with the
// string inside it.
STDMETHODIMP CkvQtCustomTypeInfo::GetAllCustData(CUSTDATA* pCustData)
{
    if (!pCustData) return E_INVALIDARG;
    auto* item = static_cast<CUSTDATAITEM*>(::CoTaskMemAlloc(sizeof(CUSTDATAITEM)));
    if (!item) return E_OUTOFMEMORY;
    item->guid = QtCustomDataGuid;
    ::VariantInit(&item->varValue);
    pCustData->cCustData = 1;
    pCustData->prgCustData = item;
    return GetCustData(QtCustomDataGuid, &item->varValue);
}

STDMETHODIMP CkvQtCustomTypeInfo::GetAllFuncCustData(UINT, CUSTDATA* pCustData) { return GetAllCustData(pCustData); }
