#include "Quellmar/CustomTypeInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Quellmar {

namespace {

// Shared by every custom type information of the module, never reset.
std::atomic<int32_t> g_nextMemberId{0x0F000000};
std::atomic<int32_t> g_nextRefType{0x0A000000};

const WORD kGetFlags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
const WORD kPutFlags = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;

std::u16string_view ViewOf(const OLECHAR* text)
{
    if (!text) return std::u16string_view();
    const OLECHAR* end = text;
    while (*end) ++end;
    return std::u16string_view(text, size_t(end - text));
}

std::u16string TextOf(const OLECHAR* text) { return std::u16string(ViewOf(text)); }

// The first look-up key form: upper-cased in place, as the name map stores it.
// Names are nearly always ASCII, whose upper case needs no tables.
void UpperCase(std::u16string& text)
{
    for (const char16_t c : text) {
        if (c >= 0x80) {
            CharUpperBuffW(&text[0], DWORD(text.size()));
            return;
        }
    }
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
}

BSTR AllocBstr(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), UINT(text.size()));
}

HRESULT Replace(BSTR* target, const std::u16string& text)
{
    SysFreeString(*target);
    *target = AllocBstr(text);
    return *target ? S_OK : E_OUTOFMEMORY;
}

// A block holds the names of a few hundred members.
constexpr size_t kTextBlockChars = 2048;

}  // namespace

std::u16string_view TextStore::Store(std::u16string_view text)
{
    if (text.empty()) return std::u16string_view();
    if (text.size() > m_left) {
        const size_t chars = std::max(text.size(), kTextBlockChars);
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.emplace_back(new char16_t[chars]);
        m_next = m_blocks.back().get();
        m_left = chars;
    }
    char16_t* at = m_next;
    std::char_traits<char16_t>::copy(at, text.data(), text.size());
    m_next += text.size();
    m_left -= text.size();
    return std::u16string_view(at, text.size());
}

void TextStore::Clear()
{
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
}

size_t CCustomTypeInfo::NameHash::operator()(std::u16string_view key) const
{
    uint32_t h = 0;
    for (char16_t c : key) h = h * 31 + c;
    return h;
}

CCustomTypeInfo::CCustomTypeInfo()
    : m_pRegistry(nullptr),
      m_pMarshaler(nullptr),
      m_pThreadSafeWrapper(nullptr),
      m_buildState(kNotBuilt),
      m_buildResult(S_OK)
{
    std::memset(&m_typeAttr, 0, sizeof(m_typeAttr));
}

CCustomTypeInfo::~CCustomTypeInfo() = default;

HRESULT CCustomTypeInfo::Initialize(CStubManager* registry, IUnknown* threadSafeWrapper, LPCWSTR typeName)
{
    if (!registry || !threadSafeWrapper) return E_INVALIDARG;
    HRESULT hr = CoCreateGuid(&m_typeAttr.guid);
    if (FAILED(hr)) return hr;
    m_typeAttr.lcid = 0;
    m_typeAttr.memidConstructor = MEMBERID_NIL;
    m_typeAttr.memidDestructor = MEMBERID_NIL;
    m_typeAttr.typekind = TKIND_DISPATCH;

    m_pRegistry = registry;
    m_pRegistry->AddRef();
    m_pThreadSafeWrapper = threadSafeWrapper;
    m_pThreadSafeWrapper->AddRef();
    try {
        m_typeName = TextOf(typeName);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    IUnknown* self = static_cast<ITypeInfo*>(this);
    hr = CoCreateFreeThreadedMarshaler(self, &m_pMarshaler);
    if (FAILED(hr)) return hr;
    m_pRegistry->Add(self);
    return S_OK;
}

// The state is published with release ordering after the tables are filled, so
// a thread that sees it built sees every table complete. While the build runs,
// other threads wait on the build lock; the building thread itself re-enters
// (its name look-ups go through GetIDsOfNames) and must not build again.
HRESULT CCustomTypeInfo::EnsureBuilt()
{
    int state = m_buildState.load(std::memory_order_acquire);
    if (state == kBuilt) return S_OK;
    if (state == kBuildFailed) return m_buildResult;

    Lock();
    state = m_buildState.load(std::memory_order_acquire);
    HRESULT hr = S_OK;
    if (state == kNotBuilt) {
        m_buildState.store(kBuilding, std::memory_order_relaxed);
        OutputDebugStringW(u"OVR_INTERNAL_DISABLE_EXCEPTION");
        try {
            hr = Build();
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        } catch (...) {
            hr = E_FAIL;
        }
        OutputDebugStringW(u"OVR_INTERNAL_ENABLE_EXCEPTION");
        m_buildResult = hr;
        m_buildState.store(SUCCEEDED(hr) ? kBuilt : kBuildFailed, std::memory_order_release);
    } else if (state == kBuildFailed) {
        hr = m_buildResult;
    }
    // kBuilding here means this thread is inside its own Build: the tables are
    // being filled by it and may be read.
    Unlock();
    return hr;
}

HRESULT CCustomTypeInfo::CopyParams(const FUNCDESC& from, ELEMDESC** params)
{
    *params = nullptr;
    if (from.cParams <= 0) return S_OK;
    size_t bytes = sizeof(ELEMDESC) * size_t(from.cParams);
    auto* copy = static_cast<ELEMDESC*>(std::malloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    if (from.lprgelemdescParam)
        std::memcpy(copy, from.lprgelemdescParam, bytes);
    else
        std::memset(copy, 0, bytes);
    *params = copy;
    return S_OK;
}

HRESULT CCustomTypeInfo::AddFunction(LPCWSTR name, const FUNCDESC* desc, MEMBERID* id, int* index)
{
    if (!desc) return E_INVALIDARG;
    const MEMBERID newId = ++g_nextMemberId;  // advances even when the call fails later
    std::u16string_view storedName;
    std::u16string_view storedKey;
    HRESULT hr = UniqueName(name, &storedName, &storedKey);
    if (FAILED(hr)) return hr;

    FUNCDESC copy = *desc;
    copy.memid = newId;
    hr = CopyParams(*desc, &copy.lprgelemdescParam);
    if (FAILED(hr)) return hr;
    const int newIndex = int(m_funcs.size());
    try {
        m_funcs.push_back(copy);
    } catch (const std::bad_alloc&) {
        std::free(copy.lprgelemdescParam);
        return E_OUTOFMEMORY;
    }
    try {
        m_members.Add(newId, MemberEntry{kFunctionMember, uint32_t(newIndex)});
        m_names[storedKey] = newId;
        m_memberNames.Add(newId, storedName);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ++m_typeAttr.cFuncs;
    if (id) *id = newId;
    if (index) *index = newIndex;
    return S_OK;
}

void CCustomTypeInfo::ReserveMembers(size_t functions, size_t names)
{
    m_funcs.reserve(m_funcs.size() + functions);
    m_members.Reserve(functions);
    m_names.reserve(m_names.size() + names);
    m_memberNames.Reserve(names);
}

HRESULT CCustomTypeInfo::AddFunctionToMember(MEMBERID id, const FUNCDESC* desc, int* index)
{
    if (!desc) return E_INVALIDARG;
    FUNCDESC copy = *desc;
    copy.memid = id;
    HRESULT hr = CopyParams(*desc, &copy.lprgelemdescParam);
    if (FAILED(hr)) return hr;
    const int newIndex = int(m_funcs.size());
    try {
        m_funcs.push_back(copy);
    } catch (const std::bad_alloc&) {
        std::free(copy.lprgelemdescParam);
        return E_OUTOFMEMORY;
    }
    try {
        m_members.Add(id, MemberEntry{kFunctionMember, uint32_t(newIndex)});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ++m_typeAttr.cFuncs;
    if (index) *index = newIndex;
    return S_OK;
}

HRESULT CCustomTypeInfo::AddVariable(LPCWSTR name, const VARDESC* desc, MEMBERID* id, int* index)
{
    if (!desc) return E_INVALIDARG;
    const MEMBERID newId = ++g_nextMemberId;
    std::u16string_view storedName;
    std::u16string_view storedKey;
    HRESULT hr = UniqueName(name, &storedName, &storedKey);
    if (FAILED(hr)) return hr;

    VARDESC copy = *desc;
    copy.memid = newId;
    const int newIndex = int(m_vars.size());
    try {
        m_vars.push_back(copy);
        m_members.Add(newId, MemberEntry{kVariableMember, uint32_t(newIndex)});
        m_names[storedKey] = newId;
        m_memberNames.Add(newId, storedName);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ++m_typeAttr.cVars;
    if (id) *id = newId;
    if (index) *index = newIndex;
    return S_OK;
}

HREFTYPE CCustomTypeInfo::RegisterReference(ITypeInfo* typeInfo)
{
    auto found = m_refIds.find(typeInfo);
    if (found != m_refIds.end()) return found->second;
    const HREFTYPE refType = HREFTYPE(++g_nextRefType);
    m_refIds.emplace(typeInfo, refType);
    m_refTypes.emplace(refType, typeInfo);
    if (typeInfo) typeInfo->AddRef();
    return refType;
}

HRESULT CCustomTypeInfo::AddImplementedType(ITypeInfo* typeInfo)
{
    try {
        m_customBases.reserve(m_baseTypeInfos.size() + 1);  // the push below cannot throw
        const HREFTYPE refType = RegisterReference(typeInfo);
        m_implTypes.push_back(refType);
        m_baseTypeInfos.push_back(typeInfo);
        m_customBases.push_back(dynamic_cast<CCustomTypeInfo*>(typeInfo));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ++m_typeAttr.cImplTypes;
    return S_OK;
}

HRESULT CCustomTypeInfo::AddReferencedType(ITypeInfo* typeInfo, HREFTYPE* refType)
{
    HREFTYPE value;
    try {
        value = RegisterReference(typeInfo);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (refType) *refType = value;
    return S_OK;
}

HRESULT CCustomTypeInfo::MakeUniqueName(LPCWSTR name, BSTR* uniqueName, BSTR* key)
{
    BSTR candidate = nullptr;
    HRESULT hr = UniqueCandidate(name, &candidate);
    if (FAILED(hr)) return hr;
    if (!uniqueName) {
        SysFreeString(candidate);
        return E_POINTER;
    }
    *uniqueName = SysAllocStringLen(candidate, SysStringLen(candidate));
    if (!*uniqueName) {
        SysFreeString(candidate);
        return E_OUTOFMEMORY;
    }
    if (UINT length = SysStringLen(candidate)) CharUpperBuffW(candidate, length);
    if (key)
        *key = candidate;
    else
        SysFreeString(candidate);
    return S_OK;
}

HRESULT CCustomTypeInfo::UniqueName(LPCWSTR name, std::u16string_view* uniqueName, std::u16string_view* key)
{
    BSTR candidate = nullptr;
    HRESULT hr = UniqueCandidate(name, &candidate, &m_keyScratch);
    if (FAILED(hr)) return hr;
    try {
        *uniqueName = m_text.Store(std::u16string_view(candidate, SysStringLen(candidate)));
        *key = m_text.Store(m_keyScratch);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    SysFreeString(candidate);
    return hr;
}

HRESULT CCustomTypeInfo::FindName(const std::u16string& key, LPOLESTR name, MEMBERID* id)
{
    auto found = m_names.find(key);
    if (found != m_names.end()) {
        *id = found->second;
        return S_OK;
    }
    if (const NameIndex* inherited = InheritedNames()) {
        const auto ancestor = inherited->find(key);
        if (ancestor == inherited->end()) return DISP_E_UNKNOWNNAME;
        *id = ancestor->second;
        return S_OK;
    }
    for (size_t i = 0; i < m_baseTypeInfos.size(); ++i) {
        HRESULT hr;
        // A base of this kind answers from its tables, with the key made once here.
        if (CCustomTypeInfo* custom = m_customBases[i]) {
            hr = custom->EnsureBuilt();
            if (SUCCEEDED(hr)) hr = custom->FindName(key, name, id);
        } else {
            hr = m_baseTypeInfos[i]->GetIDsOfNames(&name, 1, id);
        }
        if (hr != DISP_E_UNKNOWNNAME) return hr;
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT CCustomTypeInfo::UniqueCandidate(LPCWSTR name, BSTR* out, std::u16string* key)
{
    *out = nullptr;
    BSTR base = SysAllocString(name ? name : u"");
    if (!base) return E_OUTOFMEMORY;
    HRESULT hr = SanitizeName(&base);
    if (FAILED(hr)) {
        SysFreeString(base);
        return hr;
    }
    // The base itself is the first candidate: a copy is made only when it is taken.
    BSTR candidate = base;
    std::u16string ownKey;
    std::u16string& candidateKey = key ? *key : ownKey;
    for (int n = 2;; ++n) {
        // As GetIDsOfNames(candidate) would answer, without its copies.
        MEMBERID existing = 0;
        hr = EnsureBuilt();
        if (SUCCEEDED(hr)) {
            try {
                candidateKey.assign(ViewOf(candidate));
                UpperCase(candidateKey);
                hr = FindName(candidateKey, candidate, &existing);
            } catch (const std::bad_alloc&) {
                hr = E_OUTOFMEMORY;
            }
        }
        if (hr == DISP_E_UNKNOWNNAME) break;
        if (FAILED(hr)) break;
        // Taken: the next candidate is built from the base, so suffixes never pile up.
        if (candidate != base) SysFreeString(candidate);
        candidate = SysAllocStringLen(base, SysStringLen(base));
        if (!candidate) {
            hr = E_OUTOFMEMORY;
            break;
        }
        hr = AppendNameSuffix(&candidate, n);
        if (FAILED(hr)) break;
    }
    if (candidate != base) SysFreeString(base);
    if (hr != DISP_E_UNKNOWNNAME) {
        SysFreeString(candidate);
        return hr;
    }
    *out = candidate;
    return S_OK;
}

HRESULT CCustomTypeInfo::NameExists(LPOLESTR name, BOOL* exists)
{
    if (!exists) return E_INVALIDARG;
    MEMBERID id = 0;
    LPOLESTR names[1] = {name};
    HRESULT hr = GetIDsOfNames(names, 1, &id);
    if (SUCCEEDED(hr)) {
        *exists = TRUE;
        return S_OK;
    }
    if (hr == DISP_E_UNKNOWNNAME) {
        *exists = FALSE;
        return S_OK;
    }
    return hr;
}

bool CCustomTypeInfo::HasMember(MEMBERID id)
{
    // Without a finished build the tables may be in the making on another thread.
    if (m_buildState.load(std::memory_order_acquire) == kBuilt) return m_members.Contains(id);
    Lock();
    bool found = m_members.Contains(id);
    Unlock();
    return found;
}

void CCustomTypeInfo::Clear()
{
    for (FUNCDESC& func : m_funcs) std::free(func.lprgelemdescParam);
    for (auto& ref : m_refIds)
        if (ref.first) ref.first->Release();
    m_names.clear();
    m_inheritedNames.clear();
    m_resolvedComplete.store(false, std::memory_order_relaxed);
    m_resolved.clear();
    m_chain.clear();
    m_memberNames.Clear();
    m_text.Clear();
    m_baseTypeInfos.clear();
    m_customBases.clear();
    m_implTypes.clear();
    m_funcs.clear();
    m_vars.clear();
    m_members.Clear();
    m_refIds.clear();
    m_refTypes.clear();
    m_typeAttr.cImplTypes = 0;
    m_typeAttr.cFuncs = 0;
    m_typeAttr.cVars = 0;
    if (m_pThreadSafeWrapper) {
        m_pThreadSafeWrapper->Release();
        m_pThreadSafeWrapper = nullptr;
    }
    if (m_pMarshaler) {
        m_pMarshaler->Release();
        m_pMarshaler = nullptr;
    }
    m_typeName.clear();
}

void CCustomTypeInfo::FinalRelease()
{
    if (m_pRegistry) m_pRegistry->Remove(static_cast<ITypeInfo*>(this));
    Clear();
    if (m_pRegistry) {
        m_pRegistry->Release();
        m_pRegistry = nullptr;
    }
}

// ---------------------------------------------------------------- ITypeInfo

STDMETHODIMP CCustomTypeInfo::GetTypeAttr(TYPEATTR** ppTypeAttr)
{
    if (!ppTypeAttr) return E_INVALIDARG;
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    auto* copy = static_cast<TYPEATTR*>(std::malloc(sizeof(TYPEATTR)));
    if (!copy) return E_OUTOFMEMORY;
    *copy = m_typeAttr;
    *ppTypeAttr = copy;
    return S_OK;
}

STDMETHODIMP CCustomTypeInfo::GetTypeComp(ITypeComp**) { return E_NOTIMPL; }

STDMETHODIMP CCustomTypeInfo::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc)
{
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    if (index >= m_funcs.size() || !ppFuncDesc) return E_INVALIDARG;
    auto* copy = static_cast<FUNCDESC*>(std::malloc(sizeof(FUNCDESC)));
    if (!copy) return E_OUTOFMEMORY;
    *copy = m_funcs[index];
    hr = CopyParams(m_funcs[index], &copy->lprgelemdescParam);
    if (FAILED(hr)) {
        std::free(copy);
        *ppFuncDesc = nullptr;
        return hr;
    }
    *ppFuncDesc = copy;
    return S_OK;
}

STDMETHODIMP CCustomTypeInfo::GetVarDesc(UINT index, VARDESC** ppVarDesc)
{
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    if (index >= m_vars.size() || !ppVarDesc) return E_INVALIDARG;
    auto* copy = static_cast<VARDESC*>(std::malloc(sizeof(VARDESC)));
    if (!copy) return E_OUTOFMEMORY;
    *copy = m_vars[index];
    *ppVarDesc = copy;
    return S_OK;
}

STDMETHODIMP CCustomTypeInfo::GetNames(MEMBERID, BSTR*, UINT, UINT*) { return E_NOTIMPL; }

STDMETHODIMP CCustomTypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType)
{
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    if (index >= m_implTypes.size() || !pRefType) return E_INVALIDARG;
    *pRefType = m_implTypes[index];
    return S_OK;
}

STDMETHODIMP CCustomTypeInfo::GetImplTypeFlags(UINT index, INT* pImplTypeFlags)
{
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    if (index >= m_implTypes.size() || !pImplTypeFlags) return E_INVALIDARG;
    *pImplTypeFlags = 0;
    return S_OK;
}

STDMETHODIMP CCustomTypeInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId)
{
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    // Named arguments are never accepted: exactly one name.
    if (!rgszNames || cNames != 1 || !pMemId || !rgszNames[0]) return E_INVALIDARG;
    try {
        std::u16string key = TextOf(rgszNames[0]);
        UpperCase(key);
        return FindName(key, rgszNames[0], pMemId);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

const CCustomTypeInfo::NameIndex* CCustomTypeInfo::InheritedNames()
{
    // While building, bases and names are still being added.
    if (m_buildState.load(std::memory_order_acquire) != kBuilt) return nullptr;
    std::call_once(m_inheritedOnce, [this] {
        NameIndex names;
        for (ITypeInfo* base : m_baseTypeInfos) {
            auto* custom = dynamic_cast<CCustomTypeInfo*>(base);
            if (!custom || FAILED(custom->EnsureBuilt())) return;
            const NameIndex* further = custom->InheritedNames();
            if (!further) return;
            // The first holder of a name wins, as in a search base by base.
            // Kept here as copies: a base's own texts go with its tables.
            for (const NameIndex* from : {static_cast<const NameIndex*>(&custom->m_names), further})
                for (const auto& entry : *from)
                    if (names.find(entry.first) == names.end()) names.emplace(m_text.Store(entry.first), entry.second);
        }
        m_inheritedNames.swap(names);
        m_inheritedComplete = true;
    });
    return m_inheritedComplete ? &m_inheritedNames : nullptr;
}

namespace {

uint32_t SlotOf(MEMBERID id, uint32_t shift) { return (uint32_t(id) * 0x9E3779B1u) >> shift; }

}  // namespace

void CCustomTypeInfo::ResolveMembers()
{
    std::vector<CCustomTypeInfo*> chain{this};
    size_t entries = m_members.Entries().size();
    for (CCustomTypeInfo* level = this; !level->m_baseTypeInfos.empty();) {
        if (level->m_baseTypeInfos.size() != 1 || chain.size() > 256) return;
        auto* base = dynamic_cast<CCustomTypeInfo*>(level->m_baseTypeInfos[0]);
        if (!base || FAILED(base->EnsureBuilt()) || base->m_buildState.load(std::memory_order_acquire) != kBuilt)
            return;
        chain.push_back(base);
        entries += base->m_members.Entries().size();
        level = base;
    }
    uint32_t bits = 3;
    while ((size_t(1) << bits) < entries * 2) ++bits;
    const uint32_t shift = 32 - bits;
    std::vector<ResolvedMember> slots(size_t(1) << bits);
    for (size_t depth = 0; depth < chain.size(); ++depth) {
        const auto& own = chain[depth]->m_members.Entries();
        for (size_t i = 0; i < own.size();) {
            const MEMBERID id = own[i].first;
            size_t end = i + 1;
            while (end < own.size() && own[end].first == id) ++end;
            uint32_t at = SlotOf(id, shift);
            while (slots[at].id != MEMBERID_NIL && slots[at].id != id) at = (at + 1) & (uint32_t(slots.size()) - 1);
            ResolvedMember& slot = slots[at];
            if (slot.id == id) {
                slot.count = 0;  // ids of two modules met: ask level by level
            } else {
                slot = {id, uint32_t(depth), chain[depth], &own[i], uint32_t(end - i)};
            }
            i = end;
        }
    }
    m_chain.swap(chain);
    m_resolved.swap(slots);
    m_resolvedShift = shift;
    m_resolvedComplete.store(true, std::memory_order_release);
}

const CCustomTypeInfo::ResolvedMember* CCustomTypeInfo::ResolvedMemberOf(MEMBERID id)
{
    // While building, bases and members are still being added.
    if (!m_resolvedComplete.load(std::memory_order_acquire)) {
        if (m_buildState.load(std::memory_order_acquire) != kBuilt) return nullptr;
        std::call_once(m_resolvedOnce, [this] { ResolveMembers(); });
        if (!m_resolvedComplete.load(std::memory_order_acquire)) return nullptr;
    }
    const uint32_t mask = uint32_t(m_resolved.size()) - 1;
    for (uint32_t at = SlotOf(id, m_resolvedShift);; at = (at + 1) & mask) {
        const ResolvedMember& slot = m_resolved[at];
        if (slot.id == id) return slot.count ? &slot : nullptr;
        if (slot.id == MEMBERID_NIL) return nullptr;
    }
}

// What the walk through the levels does for a member held depth levels up:
// the holder runs it; each level on the way down passes a success on as S_OK
// with the value, drops the value of a failure and translates the outcome;
// a member not found stays not found.
HRESULT CCustomTypeInfo::InvokeResolved(const ResolvedMember& member, void* instance, WORD flags,
                                        DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo)
{
    VARIANT local;
    local.vt = VT_EMPTY;
    HRESULT outcome = DISP_E_MEMBERNOTFOUND;
    for (uint32_t i = 0; i < member.count; ++i) {
        bool matched = false;
        const HRESULT hr = member.holder->InvokeOwnEntry(member.first[i].second, instance, flags, params, &local,
                                                         &matched);
        if (matched || FAILED(hr)) {
            outcome = hr;
            break;
        }
    }
    for (uint32_t level = member.depth + 1; level-- > 0;) {
        if (outcome == DISP_E_MEMBERNOTFOUND) break;
        if (level > 0) {
            if (SUCCEEDED(outcome))
                outcome = S_OK;
            else if (local.vt != VT_EMPTY)
                VariantClear(&local);
        } else if (SUCCEEDED(outcome) && result) {
            const HRESULT hr = VariantClear(result);
            if (FAILED(hr)) {
                outcome = hr;
            } else {
                *result = local;  // moved: local no longer owns it
                local.vt = VT_EMPTY;
                outcome = S_OK;
            }
        }
        outcome = m_chain[level]->TranslateError(outcome, excepInfo);
    }
    if (local.vt != VT_EMPTY) VariantClear(&local);
    return outcome;
}

HRESULT CCustomTypeInfo::InvokeOwnEntry(const MemberEntry& entry, void* instance, WORD flags, DISPPARAMS* params,
                                        VARIANT* result, bool* matched)
{
    *matched = true;
    if (entry.kind == kFunctionMember) {
        const FUNCDESC& func = m_funcs[entry.index];
        const int index = int(entry.index);
        switch (func.invkind) {
        case INVOKE_FUNC:
            if (flags & kGetFlags) return InvokeMethod(instance, index, params, result);
            break;
        case INVOKE_PROPERTYGET:
            if (flags & kGetFlags) return GetProperty(instance, index, params, result);
            break;
        case INVOKE_PROPERTYPUT:
            if (flags & kPutFlags) return PutProperty(instance, index, params);
            break;
        default:
            break;
        }
        *matched = false;
        return S_OK;
    }
    if (entry.kind == kVariableMember) {
        const int index = int(entry.index);
        if (flags & kGetFlags) return GetVariable(instance, index, result);
        if (flags & kPutFlags) {
            VARIANT* value = (params && params->cArgs > 0) ? &params->rgvarg[0] : nullptr;
            return PutVariable(instance, index, value);
        }
        *matched = false;
        return S_OK;
    }
    return E_UNEXPECTED;
}

STDMETHODIMP CCustomTypeInfo::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    VARIANT local;
    VariantInit(&local);
    HRESULT outcome;
    bool succeeded = false;

    if (memid == DISPID_VALUE) {
        if (!pvInstance) return DISP_E_MEMBERNOTFOUND;
        // The default value is only read: a put must not run the getter.
        if (!(wFlags & kGetFlags)) return DISP_E_MEMBERNOTFOUND;
        outcome = GetDefaultValue(pvInstance, &local);
        succeeded = SUCCEEDED(outcome);
    } else {
        outcome = EnsureBuilt();
        if (SUCCEEDED(outcome)) {
            if (const ResolvedMember* member = ResolvedMemberOf(memid))  // local is still empty
                return InvokeResolved(*member, pvInstance, wFlags, pDispParams, pVarResult, pExcepInfo);
            bool handled = false;
            const auto range = m_members.Range(memid);
            for (auto it = range.first; it != range.second; ++it) {
                bool matched = false;
                HRESULT hr = InvokeOwnEntry(it->second, pvInstance, wFlags, pDispParams, &local, &matched);
                if (matched || FAILED(hr)) {
                    outcome = hr;
                    handled = true;
                    break;
                }
            }
            if (!handled) {
                outcome = DISP_E_MEMBERNOTFOUND;
                for (ITypeInfo* base : m_baseTypeInfos) {
                    outcome = base->Invoke(pvInstance, memid, wFlags, pDispParams, &local, pExcepInfo, puArgErr);
                    if (outcome != DISP_E_MEMBERNOTFOUND) break;
                }
                if (outcome == DISP_E_MEMBERNOTFOUND) {
                    VariantClear(&local);
                    return DISP_E_MEMBERNOTFOUND;
                }
            }
            succeeded = SUCCEEDED(outcome);
        }
    }

    if (succeeded && pVarResult) {
        HRESULT hr = VariantClear(pVarResult);
        if (FAILED(hr)) {
            outcome = hr;
        } else {
            *pVarResult = local;  // moved: local no longer owns it
            VariantInit(&local);
            outcome = S_OK;
        }
    }
    VariantClear(&local);
    if (outcome == DISP_E_MEMBERNOTFOUND) return outcome;
    return TranslateError(outcome, pExcepInfo);
}

STDMETHODIMP CCustomTypeInfo::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                               DWORD* pdwHelpContext, BSTR* pBstrHelpFile)
{
    if (memid == MEMBERID_NIL) {
        if (pBstrName) {
            *pBstrName = AllocBstr(m_typeName);
            if (!*pBstrName) return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    if (!pBstrName) return S_OK;
    if (const std::u16string_view* found = m_memberNames.Find(memid)) {
        *pBstrName = AllocBstr(*found);
        return *pBstrName ? S_OK : E_OUTOFMEMORY;
    }
    for (ITypeInfo* base : m_baseTypeInfos) {
        hr = base->GetDocumentation(memid, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
        if (hr != DISP_E_MEMBERNOTFOUND) return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP CCustomTypeInfo::GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) { return E_NOTIMPL; }

STDMETHODIMP CCustomTypeInfo::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo)
{
    HRESULT hr = EnsureBuilt();
    if (FAILED(hr)) return hr;
    auto found = m_refTypes.find(hRefType);
    if (found == m_refTypes.end() || !ppTInfo || !found->second) return E_INVALIDARG;
    *ppTInfo = found->second;
    (*ppTInfo)->AddRef();
    return S_OK;
}

STDMETHODIMP CCustomTypeInfo::AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) { return E_NOTIMPL; }
STDMETHODIMP CCustomTypeInfo::CreateInstance(IUnknown*, REFIID, PVOID*) { return E_NOTIMPL; }
STDMETHODIMP CCustomTypeInfo::GetMops(MEMBERID, BSTR*) { return E_NOTIMPL; }
STDMETHODIMP CCustomTypeInfo::GetContainingTypeLib(ITypeLib**, UINT*) { return E_NOTIMPL; }

STDMETHODIMP_(void) CCustomTypeInfo::ReleaseTypeAttr(TYPEATTR* pTypeAttr)
{
    std::free(pTypeAttr);
}

STDMETHODIMP_(void) CCustomTypeInfo::ReleaseFuncDesc(FUNCDESC* pFuncDesc)
{
    if (!pFuncDesc) return;
    std::free(pFuncDesc->lprgelemdescParam);
    std::free(pFuncDesc);
}

STDMETHODIMP_(void) CCustomTypeInfo::ReleaseVarDesc(VARDESC* pVarDesc)
{
    std::free(pVarDesc);
}

// ---------------------------------------------------------------- names

namespace {

// Letters and digits as the platform classifies them, non-ASCII ones included.
void SanitizeText(char16_t* text, size_t length)
{
    if (!iswalpha(text[0])) text[0] = u'z';
    for (size_t i = 0; i < length; ++i)
        if (!iswalnum(text[i])) text[i] = u'_';
}

}  // namespace

HRESULT CCustomTypeInfo::SanitizeName(BSTR* name)
{
    if (!name) return E_INVALIDARG;
    // A name without a NUL inside keeps its length: changed where it is.
    const UINT length = *name ? SysStringLen(*name) : 0;
    if (length > 0 && std::char_traits<char16_t>::find(*name, length, u'\0') == nullptr) {
        SanitizeText(*name, length);
        return S_OK;
    }
    std::u16string text = TextOf(*name);  // up to the first NUL
    if (text.empty())
        text = u"not_valid_name";
    else
        SanitizeText(&text[0], text.size());
    return Replace(name, text);
}

HRESULT CCustomTypeInfo::AppendNameSuffix(BSTR* name, int n)
{
    if (!name) return E_INVALIDARG;
    char digits[16];
    int length = std::snprintf(digits, sizeof(digits), "%d", n);
    if (length <= 0 || size_t(length) >= sizeof(digits)) return E_FAIL;
    std::u16string text;
    if (*name) text.assign(*name, SysStringLen(*name));
    text += u'_';
    for (int i = 0; i < length; ++i) text += char16_t(digits[i]);
    return Replace(name, text);
}

}  // namespace Quellmar
