// Base of a dispatch type information whose members are defined at run time.
// A derived class fills the tables once, in Build, on first use, and executes
// members through the virtual operations below; the base answers ITypeInfo.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include "Quellmar/TypeInfoMethods.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Quellmar/StubManager.h"

namespace Quellmar {

// Member ids mapped to values, as one vector sorted by id: ids are handed out
// in increasing order, so a build only appends; entries under one id keep
// the order they were added in.
template <class V>
class MemberIdTable
{
public:
    using Entry = std::pair<MEMBERID, V>;

    void Add(MEMBERID id, V value)
    {
        auto at = m_entries.empty() || m_entries.back().first <= id
                      ? m_entries.end()
                      : std::upper_bound(m_entries.begin(), m_entries.end(), id, IdBefore());
        m_entries.emplace(at, id, std::move(value));
    }
    std::pair<const Entry*, const Entry*> Range(MEMBERID id) const
    {
        const Entry* first = m_entries.data();
        const Entry* last = first + m_entries.size();
        return std::equal_range(first, last, id, IdBefore());
    }
    const V* Find(MEMBERID id) const
    {
        const auto range = Range(id);
        return range.first == range.second ? nullptr : &range.first->second;
    }
    bool Contains(MEMBERID id) const { return Find(id) != nullptr; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    void Reserve(size_t more) { m_entries.reserve(m_entries.size() + more); }
    void Clear() { m_entries.clear(); }

private:
    struct IdBefore {
        bool operator()(const Entry& e, MEMBERID id) const { return e.first < id; }
        bool operator()(MEMBERID id, const Entry& e) const { return id < e.first; }
    };
    std::vector<Entry> m_entries;
};

// Room for what a type information keeps while it lives (member names,
// their look-up keys, parameter arrays): a few blocks, the first sized by the
// builder from what it is about to add, so that a class's names are not an
// allocation each nor a fixed block mostly empty.
class Arena
{
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() { Clear(); }

    // The next block holds at least this many bytes more.
    void Reserve(size_t bytes) { m_reserve = bytes; }
    // Bytes that stay where they are until Clear; throws std::bad_alloc.
    void* Allocate(size_t bytes, size_t align);
    std::u16string_view Store(std::u16string_view text);
    void Clear();

private:
    struct Block {
        Block* next;
    };
    Block* m_blocks = nullptr;
    char* m_next = nullptr;
    size_t m_left = 0;
    size_t m_reserve = 0;
    size_t m_lastBlock = 0;
};

// A member's stored name: its own case, and when it is not plain ASCII its
// upper-cased look-up key right behind it (ASCII keys are folded in place).
struct NamedMember {
    MEMBERID id;
    uint32_t lengthAndKey;  // length in code units; kKeyBehind when a key follows
    const char16_t* text;

    static constexpr uint32_t kKeyBehind = 0x80000000u;
    size_t Length() const { return lengthAndKey & ~kKeyBehind; }
    std::u16string_view Name() const { return std::u16string_view(text, Length()); }
};

// A name as look-ups compare it: its code units upper-cased as CharUpperBuffW
// does, and their hash (h * 31 + c). ASCII text is folded as it is read, other
// text is upper-cased into a copy of its own.
class FoldedName
{
public:
    FoldedName(const char16_t* text, size_t length);
    // ASCII text whose hash the caller found as this class finds it.
    FoldedName(const char16_t* asciiText, size_t length, uint32_t hash)
        : m_text(asciiText), m_length(length), m_folded(false), m_hash(hash)
    {
    }
    uint32_t Hash() const { return m_hash; }
    bool Matches(const NamedMember& member) const;
    // The hash of a stored member's key.
    static uint32_t HashOf(const NamedMember& member);

private:
    const char16_t* m_text;  // the key's code units, or the ASCII text to fold
    size_t m_length;
    bool m_folded;  // m_text is already upper-cased
    std::u16string m_upper;
    uint32_t m_hash = 0;
};

// Names by their folded hash: open addressing, at most two thirds full.
class NameTable
{
public:
    void Clear();
    void Reserve(size_t names);
    void Insert(uint32_t hash, const NamedMember* member);  // throws std::bad_alloc
    const NamedMember* Find(const FoldedName& name) const;
    size_t Size() const { return m_count; }
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Slot& s : m_slots)
            if (s.member) f(s.hash, s.member);
    }

private:
    struct Slot {
        uint32_t hash;
        const NamedMember* member;
    };
    void Grow(size_t capacity);
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

class CCustomTypeInfo : public CComObjectRootEx<CComMultiThreadModel>, public ITypeInfo
{
public:
    CCustomTypeInfo();

    // The wrapper entry is never reached (the first entry answers ITypeInfo);
    // the wrapper is created and held all the same.
    BEGIN_COM_MAP(CCustomTypeInfo)
        COM_INTERFACE_ENTRY(ITypeInfo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pMarshaler)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_ITypeInfo, m_pThreadSafeWrapper)
    END_COM_MAP()

    // Both pointers are required; registers this object in the registry on success.
    HRESULT Initialize(CStubManager* registry, IUnknown* threadSafeWrapper, LPCWSTR typeName);
    // Runs Build once; concurrent callers wait for it, later callers get its result.
    HRESULT EnsureBuilt()
    {
        return m_buildState.load(std::memory_order_acquire) == kBuilt ? S_OK : BuildOnce();
    }

    // Builders, for Build. Reserving first spares the tables their regrowth
    // and sizes the room for the names (textChars: the names' length together).
    void ReserveMembers(size_t functions, size_t names, size_t textChars = 0, size_t params = 0);
    HRESULT AddFunction(LPCWSTR name, const FUNCDESC* desc, MEMBERID* id, int* index);
    HRESULT AddFunctionToMember(MEMBERID id, const FUNCDESC* desc, int* index);
    HRESULT AddVariable(LPCWSTR name, const VARDESC* desc, MEMBERID* id, int* index);
    HRESULT AddImplementedType(ITypeInfo* typeInfo);
    // The same for a base the caller knows as this kind (null: not of it), without finding out.
    HRESULT AddImplementedType(ITypeInfo* typeInfo, CCustomTypeInfo* custom);
    HRESULT AddReferencedType(ITypeInfo* typeInfo, HREFTYPE* refType);

    HRESULT MakeUniqueName(LPCWSTR name, BSTR* uniqueName, BSTR* key);
    HRESULT NameExists(LPOLESTR name, BOOL* exists);
    bool HasMember(MEMBERID id);

    void Clear();
    void FinalRelease();

    // ITypeInfo
    QUELLMAR_TYPEINFO_METHODS(QUELLMAR_DECLARE_TYPEINFO_METHOD)

    // Operations of the derived class. Indexes are positions in the function
    // or variable table, not member ids.
    virtual HRESULT Build() = 0;
    virtual HRESULT InvokeMethod(void* instance, int funcIndex, DISPPARAMS* params, VARIANT* result) = 0;
    virtual HRESULT GetProperty(void* instance, int funcIndex, DISPPARAMS* params, VARIANT* result) = 0;
    virtual HRESULT PutProperty(void* instance, int funcIndex, DISPPARAMS* params) = 0;
    virtual HRESULT GetVariable(void* instance, int varIndex, VARIANT* result) = 0;
    virtual HRESULT PutVariable(void* instance, int varIndex, VARIANT* value) = 0;
    virtual HRESULT GetDefaultValue(void* instance, VARIANT* result) = 0;
    virtual HRESULT TranslateError(HRESULT hr, EXCEPINFO* excepInfo) = 0;
    virtual HRESULT SanitizeName(BSTR* name);
    virtual HRESULT AppendNameSuffix(BSTR* name, int n);
    virtual ~CCustomTypeInfo();

protected:
    // For a derived class that keeps the base's SanitizeName and
    // AppendNameSuffix: its member names are then made unique in a buffer,
    // without a string for each candidate. Before the build.
    void UseBaseNamingSteps() noexcept { m_baseNamingSteps = true; }
    // For a derived class whose TranslateError returns every outcome as it
    // is given: a member held above levels that all keep their outcomes is
    // then answered without asking each of them. Before the build.
    void KeepOutcomes() noexcept { m_keepsOutcomes = true; }

    enum MemberKind : uint32_t { kFunctionMember = 0, kVariableMember = 1 };
    struct MemberEntry {
        uint32_t kind;
        uint32_t index;
    };
    using MemberRow = std::pair<MEMBERID, MemberEntry>;
    enum BuildState : int { kNotBuilt, kBuilding, kBuilt, kBuildFailed };

    // Where a member id is held above a level: found in the table the level
    // keeps of its own members and every base's, so that a call goes straight
    // to the holder instead of asking each level in turn.
    struct InheritedMember {
        MEMBERID id = MEMBERID_NIL;  // MEMBERID_NIL: an empty slot
        uint32_t depth = 0;          // levels above the level that keeps the table
        CCustomTypeInfo* holder = nullptr;
        const MemberRow* first = nullptr;
        uint32_t count = 0;  // 0: held on several levels, asked level by level
        bool kept = false;   // every level from the holder down keeps its outcomes
    };
    // This level's names and members with those of every base, for the
    // look-ups of its subclasses; made on their first look-up. Only where
    // the bases are built custom type informations with one base each.
    struct Chain {
        const NameTable* names = nullptr;  // this level's own table when it has no base
        NameTable inheritedNames;
        std::vector<InheritedMember> members;  // open addressing by id, a power of two in size
        uint32_t shift = 0;
        const InheritedMember* Find(MEMBERID id) const;
    };

    // The levels whose chains are being made, innermost first, passed down
    // the making: a base that implements its own subclass gets no chain
    // rather than waiting for itself. Kept on the stack, not in thread-local
    // storage, whose destructors would keep the plug-in mapped for as long as
    // the thread that made a chain lives.
    struct ChainMaking {
        const CCustomTypeInfo* level;
        const ChainMaking* outer;
    };

    HREFTYPE RegisterReference(ITypeInfo* typeInfo);
    // The one base's chain, when this level has one custom base and the
    // base's chain can be made; null otherwise (each base is then asked).
    const Chain* BaseChain(const ChainMaking* making = nullptr)
    {
        const Chain* const found = m_baseChain.load(std::memory_order_acquire);
        return found ? found : FindBaseChain(making);
    }
    const Chain* FindBaseChain(const ChainMaking* making);
    const Chain* OwnChain(const ChainMaking* making = nullptr)
    {
        return m_chainMade.load(std::memory_order_acquire) ? m_chain.get() : MakeChainOnce(making);
    }
    const Chain* MakeChainOnce(const ChainMaking* making);
    HRESULT BuildOnce();
    // The own rows of a member id, through the index made after the build.
    std::pair<const MemberRow*, const MemberRow*> OwnRows(MEMBERID id) const;
    void IndexOwnMembers();
    void MakeChain(const ChainMaking* making);
    HRESULT InvokeOwnEntry(const MemberEntry& entry, void* instance, WORD flags, DISPPARAMS* params,
                           VARIANT* result, bool* matched);
    // A member found depth levels up (0: this level): run by its holder and
    // answered as the walk through the levels would.
    static constexpr uint32_t kMaxFoundDepth = 64;
    HRESULT InvokeFound(const InheritedMember& at, void* instance, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* excepInfo);
    // Whether an own member id is also held above (ids of two modules met).
    bool OwnIdsShadowed();
    // GetIDsOfNames' answer once the tables may be read; name is the
    // caller's text, for bases of another kind.
    HRESULT FindName(const FoldedName& key, LPOLESTR name, MEMBERID* id);
    static HRESULT CopyParams(const FUNCDESC& from, ELEMDESC** params);
    // MakeUniqueName's steps: the unique candidate as a BSTR.
    HRESULT UniqueCandidate(LPCWSTR name, BSTR* candidate);
    // *hash: the stored name's folded hash, as FoldedName::HashOf gives it.
    HRESULT StoreUniqueName(LPCWSTR name, MEMBERID id, NamedMember* named, uint32_t* hash);
    HRESULT IndexName(const NamedMember& named, uint32_t hash);
    HRESULT AppendFunction(MEMBERID id, const FUNCDESC* desc, int* index);

    std::vector<ITypeInfo*> m_baseTypeInfos;  // no reference of their own
    std::vector<CCustomTypeInfo*> m_customBases;  // each base as this kind, or null
    MemberIdTable<MemberEntry> m_members;         // getter before setter under one id
    std::vector<uint32_t> m_ownIndex;  // after the build: open addressing of each id's first row + 1
    std::vector<FUNCDESC> m_funcs;                // parameter arrays in m_arena
    std::vector<NamedMember> m_named;             // in id order; texts in m_arena
    NameTable m_names;                            // folded name -> m_named
    Arena m_arena;
    std::u16string m_typeName;
    CStubManager* m_pRegistry;           // one reference
    IUnknown* m_pMarshaler;              // inner IUnknown of the free-threaded marshaler
    IUnknown* m_pThreadSafeWrapper;      // inner IUnknown of the wrapper, one reference
    std::atomic<int> m_buildState;
    HRESULT m_buildResult;
    bool m_baseNamingSteps = false;  // see UseBaseNamingSteps
    bool m_keepsOutcomes = false;    // see KeepOutcomes
    TYPEATTR m_typeAttr;
    std::vector<HREFTYPE> m_implTypes;
    std::vector<VARDESC> m_vars;
    // Each type referred to, one reference each, with its handle: a class refers to a few.
    std::vector<std::pair<ITypeInfo*, HREFTYPE>> m_refs;
    // Made once, after the build, on the first look-up of a subclass.
    std::atomic<bool> m_chainTried{false};  // the making ran (with a chain or without)
    std::unique_ptr<Chain> m_chain;
    std::atomic<bool> m_chainMade{false};
    // The base's chain once found: it lives as long as the base, which this level holds.
    std::atomic<const Chain*> m_baseChain{nullptr};
    std::atomic<bool> m_shadowKnown{false};
    bool m_ownIdsShadowed = true;
};

}  // namespace Quellmar
