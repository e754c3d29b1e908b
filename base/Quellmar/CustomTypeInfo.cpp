#include "Quellmar/CustomTypeInfo.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

bool IsAscii(std::u16string_view text)
{
    for (const char16_t c : text)
        if (c >= 0x80) return false;
    return true;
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

// Blocks of a builder that did not say what it adds: a few hundred bytes,
// doubling up to this.
constexpr size_t kFirstBlock = 256;
constexpr size_t kLargestBlock = 8192;
// Room for the suffixes of a few names taken already ("_2").
constexpr size_t kSuffixChars = 16;

// n's decimal digits at out; returns their count (at most 10).
size_t WriteDecimal(unsigned n, char16_t* out)
{
    char16_t digits[10];
    size_t count = 0;
    do {
        digits[count++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n);
    for (size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
}

uint32_t SlotOf(uint32_t hash, uint32_t shift) { return (hash * 0x9E3779B1u) >> shift; }

}  // namespace

// ---------------------------------------------------------------- arena

void* Arena::Allocate(size_t bytes, size_t align)
{
    auto padding = [&] { return size_t(-reinterpret_cast<uintptr_t>(m_next)) & (align - 1); };
    if (!m_blocks || padding() + bytes > m_left) {
        size_t size = m_reserve ? m_reserve : std::min(kLargestBlock, std::max(kFirstBlock, 2 * m_lastBlock));
        size = std::max(size, bytes + align);
        m_reserve = 0;
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!block) throw std::bad_alloc();
        block->next = m_blocks;
        m_blocks = block;
        m_next = reinterpret_cast<char*>(block + 1);
        m_left = size;
        m_lastBlock = size;
    }
    const size_t pad = padding();
    char* at = m_next + pad;
    m_next = at + bytes;
    m_left -= pad + bytes;
    return at;
}

std::u16string_view Arena::Store(std::u16string_view text)
{
    if (text.empty()) return std::u16string_view();
    auto* at = static_cast<char16_t*>(Allocate(text.size() * sizeof(char16_t), alignof(char16_t)));
    std::char_traits<char16_t>::copy(at, text.data(), text.size());
    return std::u16string_view(at, text.size());
}

void Arena::Clear()
{
    while (Block* block = m_blocks) {
        m_blocks = block->next;
        std::free(block);
    }
    m_next = nullptr;
    m_left = 0;
    m_reserve = 0;
    m_lastBlock = 0;
}

// ---------------------------------------------------------------- names

FoldedName::FoldedName(const char16_t* text, size_t length) : m_text(text), m_length(length), m_folded(false)
{
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] >= 0x80) {
            // Upper case beyond ASCII needs the tables: a copy, as GetIDsOfNames would make.
            m_upper.assign(text, length);
            CharUpperBuffW(&m_upper[0], DWORD(length));
            m_text = m_upper.data();
            m_folded = true;
            h = 0;
            for (const char16_t c : m_upper) h = h * 31 + c;
            break;
        }
        h = h * 31 + AsciiUpper(text[i]);
    }
    m_hash = h;
}

bool FoldedName::Matches(const NamedMember& member) const
{
    if (member.Length() != m_length) return false;
    const char16_t* stored = member.text;
    if (member.lengthAndKey & NamedMember::kKeyBehind) {
        const char16_t* key = stored + m_length;
        if (m_folded) return std::char_traits<char16_t>::compare(m_text, key, m_length) == 0;
        for (size_t i = 0; i < m_length; ++i)
            if (AsciiUpper(m_text[i]) != key[i]) return false;
        return true;
    }
    if (m_folded) {
        for (size_t i = 0; i < m_length; ++i)
            if (m_text[i] != AsciiUpper(stored[i])) return false;
        return true;
    }
    for (size_t i = 0; i < m_length; ++i)
        if (AsciiUpper(m_text[i]) != AsciiUpper(stored[i])) return false;
    return true;
}

uint32_t FoldedName::HashOf(const NamedMember& member)
{
    const size_t length = member.Length();
    uint32_t h = 0;
    if (member.lengthAndKey & NamedMember::kKeyBehind) {
        for (size_t i = 0; i < length; ++i) h = h * 31 + member.text[length + i];
    } else {
        for (size_t i = 0; i < length; ++i) h = h * 31 + AsciiUpper(member.text[i]);
    }
    return h;
}

void NameTable::Clear()
{
    m_slots.clear();
    m_count = 0;
}

void NameTable::Reserve(size_t names)
{
    size_t capacity = 4;
    while (capacity * 2 < (m_count + names) * 3) capacity *= 2;
    if (capacity > m_slots.size()) Grow(capacity);
}

void NameTable::Grow(size_t capacity)
{
    std::vector<Slot> old(capacity, Slot{0, nullptr});
    old.swap(m_slots);
    m_count = 0;
    for (const Slot& s : old)
        if (s.member) Insert(s.hash, s.member);
}

void NameTable::Insert(uint32_t hash, const NamedMember* member)
{
    if ((m_count + 1) * 3 > m_slots.size() * 2) Grow(std::max<size_t>(4, m_slots.size() * 2));
    const uint32_t mask = uint32_t(m_slots.size() - 1);
    const uint32_t shift = 32 - uint32_t(__builtin_ctzll(m_slots.size()));
    uint32_t at = m_slots.size() == 1 ? 0 : SlotOf(hash, shift);
    while (m_slots[at].member) at = (at + 1) & mask;
    m_slots[at] = Slot{hash, member};
    ++m_count;
}

const NamedMember* NameTable::Find(const FoldedName& name) const
{
    if (m_count == 0) return nullptr;
    const uint32_t mask = uint32_t(m_slots.size() - 1);
    const uint32_t shift = 32 - uint32_t(__builtin_ctzll(m_slots.size()));
    for (uint32_t at = SlotOf(name.Hash(), shift);; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (!slot.member) return nullptr;
        if (slot.hash == name.Hash() && name.Matches(*slot.member)) return slot.member;
    }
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
HRESULT CCustomTypeInfo::BuildOnce()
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
        if (SUCCEEDED(hr)) {
            try {
                IndexOwnMembers();
            } catch (const std::bad_alloc&) {
                m_ownIndex.clear();  // rows found by search instead
            }
        }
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

void CCustomTypeInfo::ReserveMembers(size_t functions, size_t names, size_t textChars, size_t params)
{
    m_funcs.reserve(m_funcs.size() + functions);
    m_members.Reserve(functions);
    m_named.reserve(m_named.size() + names);
    m_names.Reserve(names);
    // The names as given and the first few suffixes, the parameter arrays.
    if (textChars || params)
        m_arena.Reserve((textChars + kSuffixChars) * sizeof(char16_t) + params * sizeof(ELEMDESC) +
                        alignof(ELEMDESC));
}

HRESULT CCustomTypeInfo::AddFunction(LPCWSTR name, const FUNCDESC* desc, MEMBERID* id, int* index)
{
    if (!desc) return E_INVALIDARG;
    const MEMBERID newId = ++g_nextMemberId;  // advances even when the call fails later
    NamedMember named{};
    uint32_t hash = 0;
    HRESULT hr = StoreUniqueName(name, newId, &named, &hash);
    if (FAILED(hr)) return hr;
    hr = AppendFunction(newId, desc, index);
    if (SUCCEEDED(hr)) hr = IndexName(named, hash);
    if (SUCCEEDED(hr) && id) *id = newId;
    return hr;
}

HRESULT CCustomTypeInfo::AddFunctionToMember(MEMBERID id, const FUNCDESC* desc, int* index)
{
    if (!desc) return E_INVALIDARG;
    return AppendFunction(id, desc, index);
}

// What a function added by name and one added to a member have in common:
// the copy of the description under the id, with a parameter array of its
// own, and its row in the member table.
HRESULT CCustomTypeInfo::AppendFunction(MEMBERID id, const FUNCDESC* desc, int* index)
{
    const int newIndex = int(m_funcs.size());
    try {
        ELEMDESC* params = nullptr;
        if (desc->cParams > 0) {
            const size_t count = size_t(desc->cParams);
            params = static_cast<ELEMDESC*>(m_arena.Allocate(sizeof(ELEMDESC) * count, alignof(ELEMDESC)));
            if (desc->lprgelemdescParam)
                std::memcpy(params, desc->lprgelemdescParam, sizeof(ELEMDESC) * count);
            else
                std::memset(params, 0, sizeof(ELEMDESC) * count);
        }
        // Copied into its row and changed there: no copy on the stack read back whole.
        FUNCDESC& copy = m_funcs.emplace_back(*desc);
        copy.memid = id;
        copy.lprgelemdescParam = params;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    try {
        m_members.Add(id, MemberEntry{kFunctionMember, uint32_t(newIndex)});
    } catch (const std::bad_alloc&) {
        m_funcs.pop_back();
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
    NamedMember named{};
    uint32_t hash = 0;
    HRESULT hr = StoreUniqueName(name, newId, &named, &hash);
    if (FAILED(hr)) return hr;

    VARDESC copy = *desc;
    copy.memid = newId;
    const int newIndex = int(m_vars.size());
    try {
        m_vars.push_back(copy);
        m_members.Add(newId, MemberEntry{kVariableMember, uint32_t(newIndex)});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    hr = IndexName(named, hash);
    if (FAILED(hr)) return hr;
    ++m_typeAttr.cVars;
    if (id) *id = newId;
    if (index) *index = newIndex;
    return S_OK;
}

HREFTYPE CCustomTypeInfo::RegisterReference(ITypeInfo* typeInfo)
{
    for (const auto& [known, refType] : m_refs)
        if (known == typeInfo) return refType;
    m_refs.reserve(m_refs.size() + 1);  // the push below cannot throw
    const HREFTYPE refType = HREFTYPE(++g_nextRefType);
    m_refs.emplace_back(typeInfo, refType);
    if (typeInfo) typeInfo->AddRef();
    return refType;
}

HRESULT CCustomTypeInfo::AddImplementedType(ITypeInfo* typeInfo)
{
    return AddImplementedType(typeInfo, dynamic_cast<CCustomTypeInfo*>(typeInfo));
}

HRESULT CCustomTypeInfo::AddImplementedType(ITypeInfo* typeInfo, CCustomTypeInfo* custom)
{
    try {
        m_customBases.reserve(m_baseTypeInfos.size() + 1);  // the push below cannot throw
        const HREFTYPE refType = RegisterReference(typeInfo);
        m_implTypes.push_back(refType);
        m_baseTypeInfos.push_back(typeInfo);
        m_customBases.push_back(custom);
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

namespace {
void SanitizeText(char16_t* text, size_t length);
// SanitizeText into a copy: true when the copy is ASCII, *hash then its
// folded hash as FoldedName finds it. One pass for the names of a build.
bool CopySanitized(const char16_t* text, size_t length, char16_t* out, uint32_t* hash);
}  // namespace

// The unique name kept in the arena: its text, and behind it its key when
// the key is not the text folded as ASCII. With the base's naming steps the
// candidates are those of UniqueCandidate, made in a buffer of their own: a
// type information adds hundreds of names while it is built.
HRESULT CCustomTypeInfo::StoreUniqueName(LPCWSTR name, MEMBERID id, NamedMember* named, uint32_t* hash)
{
    BSTR candidate = nullptr;
    char16_t room[128];
    std::u16string spill;
    std::u16string_view unique;
    HRESULT hr = S_OK;
    bool hashed = false;  // *hash is the free candidate's, found by its look-up
    bool ascii = false;   // known to be ASCII without a look
    try {
        if (!m_baseNamingSteps) {
            hr = UniqueCandidate(name, &candidate);
            unique = ViewOf(candidate);
        } else {
            const std::u16string_view given = ViewOf(name);
            const std::u16string_view base = given.empty() ? std::u16string_view(u"not_valid_name") : given;
            constexpr size_t kSuffixRoom = 16;  // '_', the digits of an int and the NUL
            char16_t* text = room;
            if (base.size() + kSuffixRoom > std::size(room)) {
                spill.resize(base.size() + kSuffixRoom);
                text = &spill[0];
            }
            bool asciiKnown = false;  // the text is ASCII, firstHash its folded hash
            uint32_t firstHash = 0;
            if (given.empty())
                std::char_traits<char16_t>::copy(text, base.data(), base.size());
            else
                asciiKnown = CopySanitized(base.data(), base.size(), text, &firstHash);
            size_t length = base.size();
            text[length] = u'\0';
            // Asked once, not per candidate: inside a build it takes the build lock.
            hr = EnsureBuilt();
            for (int n = 2; SUCCEEDED(hr); ++n) {
                // As GetIDsOfNames(candidate) would answer.
                MEMBERID existing = 0;
                const FoldedName key = n == 2 && asciiKnown ? FoldedName(text, length, firstHash)
                                                            : FoldedName(text, length);
                *hash = key.Hash();
                hashed = true;
                hr = FindName(key, text, &existing);
                if (FAILED(hr)) break;
                // Taken: the base and the next suffix, so suffixes never pile up.
                length = base.size();
                text[length++] = u'_';
                length += WriteDecimal(unsigned(n), text + length);
                text[length] = u'\0';
            }
            if (hr == DISP_E_UNKNOWNNAME) hr = S_OK;
            unique = std::u16string_view(text, length);
            // Suffixes are ASCII.
            ascii = asciiKnown;
        }
        if (SUCCEEDED(hr)) {
            ascii = ascii || IsAscii(unique);
            auto* at = static_cast<char16_t*>(m_arena.Allocate(
                std::max<size_t>(1, unique.size() * (ascii ? 1 : 2)) * sizeof(char16_t), alignof(char16_t)));
            std::char_traits<char16_t>::copy(at, unique.data(), unique.size());
            if (!ascii) {
                std::char_traits<char16_t>::copy(at + unique.size(), unique.data(), unique.size());
                CharUpperBuffW(at + unique.size(), DWORD(unique.size()));
            }
            *named = NamedMember{id, uint32_t(unique.size()) | (ascii ? 0 : NamedMember::kKeyBehind), at};
            if (!hashed) *hash = FoldedName::HashOf(*named);
            assert(*hash == FoldedName::HashOf(*named));
        }
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    SysFreeString(candidate);
    return hr;
}

// Enters a stored name in the names in id order and in the look-up table.
HRESULT CCustomTypeInfo::IndexName(const NamedMember& named, uint32_t hash)
{
    try {
        const NamedMember* before = m_named.data();
        m_named.push_back(named);
        if (m_named.data() == before) {
            m_names.Insert(hash, &m_named.back());
        } else {
            // The names moved: the table is made again over their new place.
            m_names.Clear();
            m_names.Reserve(m_named.size());
            for (const NamedMember& m : m_named) m_names.Insert(FoldedName::HashOf(m), &m);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CCustomTypeInfo::FindName(const FoldedName& key, LPOLESTR name, MEMBERID* id)
{
    if (const NamedMember* own = m_names.Find(key)) {
        *id = own->id;
        return S_OK;
    }
    if (const Chain* above = BaseChain()) {
        const NamedMember* found = above->names->Find(key);
        if (!found) return DISP_E_UNKNOWNNAME;
        *id = found->id;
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

HRESULT CCustomTypeInfo::UniqueCandidate(LPCWSTR name, BSTR* out)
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
    for (int n = 2;; ++n) {
        // As GetIDsOfNames(candidate) would answer, without its copies.
        MEMBERID existing = 0;
        hr = EnsureBuilt();
        if (SUCCEEDED(hr)) {
            try {
                const std::u16string_view text = ViewOf(candidate);
                hr = FindName(FoldedName(text.data(), text.size()), candidate, &existing);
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
    // The parameter arrays and the names live in the arena.
    for (auto& ref : m_refs)
        if (ref.first) ref.first->Release();
    m_names.Clear();
    m_named.clear();
    m_ownIndex.clear();
    m_chainMade.store(false, std::memory_order_relaxed);
    m_chain.reset();
    m_baseChain.store(nullptr, std::memory_order_relaxed);
    m_arena.Clear();
    m_baseTypeInfos.clear();
    m_customBases.clear();
    m_implTypes.clear();
    m_funcs.clear();
    m_vars.clear();
    m_members.Clear();
    m_refs.clear();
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
        const std::u16string_view name = ViewOf(rgszNames[0]);
        return FindName(FoldedName(name.data(), name.size()), rgszNames[0], pMemId);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// ---------------------------------------------------------------- the chain of bases

namespace {

uint32_t IdSlot(MEMBERID id, uint32_t shift) { return (uint32_t(id) * 0x9E3779B1u) >> shift; }

}  // namespace

const CCustomTypeInfo::InheritedMember* CCustomTypeInfo::Chain::Find(MEMBERID id) const
{
    const uint32_t mask = uint32_t(members.size()) - 1;
    for (uint32_t at = IdSlot(id, shift);; at = (at + 1) & mask) {
        const InheritedMember& slot = members[at];
        if (slot.id == id) return &slot;
        if (slot.id == MEMBERID_NIL) return nullptr;
    }
}

const CCustomTypeInfo::Chain* CCustomTypeInfo::FindBaseChain(const ChainMaking* making)
{
    if (m_customBases.size() != 1 || !m_customBases[0]) return nullptr;
    CCustomTypeInfo* base = m_customBases[0];
    if (FAILED(base->EnsureBuilt())) return nullptr;
    const Chain* const chain = base->OwnChain(making);
    if (chain) m_baseChain.store(chain, std::memory_order_release);
    return chain;
}

const CCustomTypeInfo::Chain* CCustomTypeInfo::MakeChainOnce(const ChainMaking* making)
{
    // While building, bases and members are still being added.
    if (m_buildState.load(std::memory_order_acquire) != kBuilt) return nullptr;
    for (const ChainMaking* m = making; m; m = m->outer)
        if (m->level == this) return nullptr;
    const ChainMaking mine{this, making};
    // Under the build lock rather than a once flag, whose first run ends in a
    // system call to wake waiters even when there are none. A making that
    // ran out of memory is tried again by the next caller.
    if (!m_chainTried.load(std::memory_order_acquire)) {
        Lock();
        if (!m_chainTried.load(std::memory_order_relaxed)) {
            try {
                MakeChain(&mine);
                m_chainTried.store(true, std::memory_order_release);
            } catch (const std::bad_alloc&) {
            }
        }
        Unlock();
    }
    return m_chainMade.load(std::memory_order_acquire) ? m_chain.get() : nullptr;
}

// Each own id's first row, found by one probe instead of a search: the
// table is made once the rows are final.
void CCustomTypeInfo::IndexOwnMembers()
{
    const auto& rows = m_members.Entries();
    size_t ids = 0;
    for (size_t i = 0; i < rows.size(); ++i) ids += i == 0 || rows[i].first != rows[i - 1].first;
    size_t capacity = 4;
    while (capacity < 2 * ids) capacity *= 2;
    std::vector<uint32_t> index(capacity, 0);
    const uint32_t mask = uint32_t(capacity - 1);
    const uint32_t shift = 32 - uint32_t(__builtin_ctzll(capacity));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].first == rows[i - 1].first) continue;
        uint32_t at = IdSlot(rows[i].first, shift);
        while (index[at]) at = (at + 1) & mask;
        index[at] = uint32_t(i + 1);
    }
    m_ownIndex.swap(index);
}

// In Invoke's frame: every call by id takes it.
[[gnu::always_inline]] inline std::pair<const CCustomTypeInfo::MemberRow*, const CCustomTypeInfo::MemberRow*>
CCustomTypeInfo::OwnRows(MEMBERID id) const
{
    if (m_ownIndex.empty()) return m_members.Range(id);
    const auto& rows = m_members.Entries();
    const uint32_t mask = uint32_t(m_ownIndex.size() - 1);
    const uint32_t shift = 32 - uint32_t(__builtin_ctzll(m_ownIndex.size()));
    for (uint32_t at = IdSlot(id, shift);; at = (at + 1) & mask) {
        const uint32_t slot = m_ownIndex[at];
        if (!slot) return {nullptr, nullptr};
        const MemberRow* first = &rows[slot - 1];
        if (first->first == id) {
            const MemberRow* last = first + 1;
            const MemberRow* end = rows.data() + rows.size();
            while (last != end && last->first == id) ++last;
            return {first, last};
        }
    }
}

// This level's names and members, then those of the chain above it, each
// name and id held by the nearest level, as a search level by level finds it.
void CCustomTypeInfo::MakeChain(const ChainMaking* making)
{
    const Chain* above = nullptr;
    if (!m_baseTypeInfos.empty()) {
        above = BaseChain(making);
        if (!above) return;  // bases of another kind or several: asked level by level
    }
    auto chain = std::make_unique<Chain>();
    if (!above || m_names.Size() == 0) {
        chain->names = above ? above->names : &m_names;
    } else {
        NameTable& names = chain->inheritedNames;
        names.Reserve(m_names.Size() + above->names->Size());
        m_names.ForEach([&](uint32_t hash, const NamedMember* m) { names.Insert(hash, m); });
        above->names->ForEach([&](uint32_t hash, const NamedMember* m) {
            if (!m_names.Find(FoldedName(m->text, m->Length()))) names.Insert(hash, m);
        });
        chain->names = &names;
    }

    const auto& own = m_members.Entries();
    size_t entries = own.size();
    if (above)
        for (const InheritedMember& m : above->members) entries += m.id != MEMBERID_NIL;
    uint32_t bits = 3;
    while ((size_t(1) << bits) < entries * 2) ++bits;
    chain->shift = 32 - bits;
    chain->members.assign(size_t(1) << bits, InheritedMember{});
    const uint32_t mask = (uint32_t(1) << bits) - 1;
    auto place = [&](const InheritedMember& member) {
        uint32_t at = IdSlot(member.id, chain->shift);
        while (chain->members[at].id != MEMBERID_NIL && chain->members[at].id != member.id) at = (at + 1) & mask;
        InheritedMember& slot = chain->members[at];
        if (slot.id == member.id)
            slot.count = 0;  // ids of two modules met: asked level by level
        else
            slot = member;
    };
    for (size_t i = 0; i < own.size();) {
        size_t end = i + 1;
        while (end < own.size() && own[end].first == own[i].first) ++end;
        place(InheritedMember{own[i].first, 0, this, &own[i], uint32_t(end - i), m_keepsOutcomes});
        i = end;
    }
    if (above)
        for (InheritedMember m : above->members)
            if (m.id != MEMBERID_NIL) {
                ++m.depth;
                m.kept = m.kept && m_keepsOutcomes;
                place(m);
            }
    m_chain = std::move(chain);
    m_chainMade.store(true, std::memory_order_release);
}

bool CCustomTypeInfo::OwnIdsShadowed()
{
    // Found once, under the build lock (see MakeChainOnce).
    if (m_shadowKnown.load(std::memory_order_acquire)) return m_ownIdsShadowed;
    Lock();
    if (!m_shadowKnown.load(std::memory_order_relaxed)) {
        if (m_baseTypeInfos.empty()) {
            m_ownIdsShadowed = false;
        } else if (const Chain* above = BaseChain()) {
            bool shadowed = false;
            for (const MemberRow& row : m_members.Entries()) shadowed = shadowed || above->Find(row.first);
            m_ownIdsShadowed = shadowed;
        }  // else each base is asked in turn
        m_shadowKnown.store(true, std::memory_order_release);
    }
    Unlock();
    return m_ownIdsShadowed;
}

// In the frame of each caller: every call by id takes it.
[[gnu::always_inline]] inline HRESULT CCustomTypeInfo::InvokeOwnEntry(const MemberEntry& entry, void* instance, WORD flags, DISPPARAMS* params,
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

// What the walk through the levels does for a member held depth levels up:
// the holder runs it; each level on the way down passes a success on as S_OK
// with the value, drops the value of a failure and translates the outcome;
// a member not found stays not found. Levels that all keep their outcomes
// need not be asked: only the passing on of a success is left of the walk.
[[gnu::always_inline]] inline HRESULT CCustomTypeInfo::InvokeFound(const InheritedMember& at, void* instance,
                                                                   WORD flags, DISPPARAMS* params, VARIANT* result,
                                                                   EXCEPINFO* excepInfo)
{
    const uint32_t depth = at.depth;
    CCustomTypeInfo* const holder = at.holder;
    const MemberRow* const first = at.first;
    const uint32_t count = at.count;
    // Most callers hand an empty result: the member writes its value there
    // (no copy to move on), and a failure leaves it empty, as it came.
    const bool direct = result && result->vt == VT_EMPTY;
    VARIANT local;
    local.vt = VT_EMPTY;
    VARIANT* const value = direct ? result : &local;
    HRESULT outcome = DISP_E_MEMBERNOTFOUND;
    for (uint32_t i = 0; i < count; ++i) {
        bool matched = false;
        const HRESULT hr = holder->InvokeOwnEntry(first[i].second, instance, flags, params, value, &matched);
        if (matched || FAILED(hr)) {
            outcome = hr;
            break;
        }
    }
    if (FAILED(outcome) && value->vt != VT_EMPTY) VariantClear(value);
    if (outcome == DISP_E_MEMBERNOTFOUND) return outcome;
    // One level's step: a level above this one passes a success on as S_OK;
    // this one hands the value over.
    auto passOn = [&](bool above) {
        if (SUCCEEDED(outcome) && (above || direct)) {
            outcome = S_OK;
        } else if (SUCCEEDED(outcome) && result) {
            // A value already in the result is cleared first.
            const HRESULT hr = VariantClear(result);
            if (FAILED(hr)) {
                outcome = hr;
            } else {
                *result = local;  // moved: local no longer owns it
                local.vt = VT_EMPTY;
                outcome = S_OK;
            }
        }
    };
    if (at.kept) {
        // No level changes an outcome: the steps above this one are one.
        if (depth > 0) passOn(true);
        passOn(false);
    } else {
        // The levels from the holder down to this one.
        CCustomTypeInfo* levels[kMaxFoundDepth + 1];
        levels[0] = this;
        for (uint32_t k = 1; k <= depth; ++k) levels[k] = levels[k - 1]->m_customBases[0];
        for (uint32_t level = depth + 1; level-- > 0;) {
            passOn(level > 0);
            outcome = levels[level]->TranslateError(outcome, excepInfo);
        }
    }
    if (local.vt != VT_EMPTY) VariantClear(&local);
    return outcome;
}

STDMETHODIMP CCustomTypeInfo::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    VARIANT local{};  // VT_EMPTY, as VariantInit leaves it, without the call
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
            // Once built, a member goes straight to the level that holds it.
            const bool built = m_buildState.load(std::memory_order_acquire) == kBuilt;
            const auto range = built ? OwnRows(memid) : m_members.Range(memid);
            if (built) {
                // The level that holds the member, then one call (InvokeFound runs in this frame).
                InheritedMember at{memid, 0, this, range.first, uint32_t(range.second - range.first),
                                   m_keepsOutcomes};
                if (range.first != range.second) {
                    if (OwnIdsShadowed()) at.count = 0;
                } else if (const Chain* above = BaseChain()) {
                    const InheritedMember* found = above->Find(memid);
                    if (!found) return DISP_E_MEMBERNOTFOUND;
                    at = *found;
                    at.kept = at.kept && m_keepsOutcomes;
                    if (at.depth < kMaxFoundDepth)
                        ++at.depth;
                    else
                        at.count = 0;
                }
                if (at.count)
                    return InvokeFound(at, pvInstance, wFlags, pDispParams, pVarResult, pExcepInfo);
            }
            bool handled = false;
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
    const auto named = std::lower_bound(m_named.begin(), m_named.end(), memid,
                                        [](const NamedMember& m, MEMBERID id) { return m.id < id; });
    if (named != m_named.end() && named->id == memid) {
        *pBstrName = AllocBstr(named->Name());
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
    const auto found = std::find_if(m_refs.begin(), m_refs.end(), [&](const auto& ref) { return ref.second == hRefType; });
    if (found == m_refs.end() || !ppTInfo || !found->first) return E_INVALIDARG;
    *ppTInfo = found->first;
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

// Letters and digits as the platform classifies them, non-ASCII ones
// included; ASCII, nearly every name, without asking it.
bool IsLetter(char16_t c)
{
    if (c < 0x80) return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
    return iswalpha(c);
}

bool IsLetterOrDigit(char16_t c)
{
    if (c < 0x80) return ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') || (c >= u'0' && c <= u'9');
    return iswalnum(c);
}

void SanitizeText(char16_t* text, size_t length)
{
    if (!IsLetter(text[0])) text[0] = u'z';
    for (size_t i = 0; i < length; ++i)
        if (!IsLetterOrDigit(text[i])) text[i] = u'_';
}

bool CopySanitized(const char16_t* text, size_t length, char16_t* out, uint32_t* hash)
{
    uint32_t h = 0;
    char16_t high = 0;  // any unit beyond ASCII
    for (size_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        if (i == 0 ? !IsLetter(c) : !IsLetterOrDigit(c)) c = i == 0 ? u'z' : u'_';
        out[i] = c;
        high |= c & 0xFF80;
        h = h * 31 + AsciiUpper(c);
    }
    *hash = h;
    return high == 0;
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
