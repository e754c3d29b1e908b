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
#include <unordered_map>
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

// Texts that live as long as their owner, a few to a block: a class's
// member names and look-up keys would otherwise be an allocation each.
class TextStore
{
public:
    // A copy of text that stays where it is until Clear; throws std::bad_alloc.
    std::u16string_view Store(std::u16string_view text);
    void Clear();

private:
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    char16_t* m_next = nullptr;
    size_t m_left = 0;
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
    HRESULT EnsureBuilt();

    // Builders, for Build. Reserving first spares the tables their regrowth.
    void ReserveMembers(size_t functions, size_t names);
    HRESULT AddFunction(LPCWSTR name, const FUNCDESC* desc, MEMBERID* id, int* index);
    HRESULT AddFunctionToMember(MEMBERID id, const FUNCDESC* desc, int* index);
    HRESULT AddVariable(LPCWSTR name, const VARDESC* desc, MEMBERID* id, int* index);
    HRESULT AddImplementedType(ITypeInfo* typeInfo);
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
    enum MemberKind : uint32_t { kFunctionMember = 0, kVariableMember = 1 };
    struct MemberEntry {
        uint32_t kind;
        uint32_t index;
    };
    struct NameHash {
        size_t operator()(std::u16string_view key) const;
    };
    enum BuildState : int { kNotBuilt, kBuilding, kBuilt, kBuildFailed };

    // Keys and stored names are views of m_text.
    using NameIndex = std::unordered_map<std::u16string_view, MEMBERID, NameHash>;

    HREFTYPE RegisterReference(ITypeInfo* typeInfo);
    // The names of every base, nearest first, as one index; null when a base
    // is not a built custom type information (its own look-up must answer).
    const NameIndex* InheritedNames();
    HRESULT InvokeOwnEntry(const MemberEntry& entry, void* instance, WORD flags, DISPPARAMS* params,
                           VARIANT* result, bool* matched);

    // Where a member id is held, on this level or on a base reached through
    // single bases: found once after the build, so that a call goes straight
    // to the holder instead of asking each level in turn.
    struct ResolvedMember {
        MEMBERID id = MEMBERID_NIL;  // MEMBERID_NIL: an empty slot
        uint32_t depth = 0;          // levels above this one
        CCustomTypeInfo* holder = nullptr;
        const std::pair<MEMBERID, MemberEntry>* first = nullptr;
        uint32_t count = 0;  // 0: held on several levels, asked level by level
    };
    // Null when the id is not known or the bases are not all built custom
    // type information with one base each.
    const ResolvedMember* ResolvedMemberOf(MEMBERID id);
    void ResolveMembers();
    HRESULT InvokeResolved(const ResolvedMember& member, void* instance, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excepInfo);
    static HRESULT CopyParams(const FUNCDESC& from, ELEMDESC** params);
    // MakeUniqueName's steps: the unique candidate as a BSTR, or the stored
    // name and key as the tables keep them.
    // key, when given, receives the candidate's look-up key (its text is
    // replaced, its room kept).
    HRESULT UniqueCandidate(LPCWSTR name, BSTR* candidate, std::u16string* key = nullptr);
    // GetIDsOfNames' answer for an upper-cased key, once the tables may be
    // read; name is the caller's text, for bases of another kind.
    HRESULT FindName(const std::u16string& key, LPOLESTR name, MEMBERID* id);
    // The unique name and its key, stored in m_text.
    HRESULT UniqueName(LPCWSTR name, std::u16string_view* uniqueName, std::u16string_view* key);

    std::vector<ITypeInfo*> m_baseTypeInfos;                       // no reference of their own
    std::vector<CCustomTypeInfo*> m_customBases;                   // each base as this kind, or null
    MemberIdTable<MemberEntry> m_members;                          // getter before setter under one id
    std::vector<FUNCDESC> m_funcs;                                 // each owns its parameter array
    NameIndex m_names;                                             // upper-cased name -> id
    MemberIdTable<std::u16string_view> m_memberNames;              // stored name of each member
    TextStore m_text;                                              // every name and key of the tables
    std::u16string m_keyScratch;  // the key of the name being added, its room kept between names
    std::u16string m_typeName;
    CStubManager* m_pRegistry;           // one reference
    IUnknown* m_pMarshaler;              // inner IUnknown of the free-threaded marshaler
    IUnknown* m_pThreadSafeWrapper;      // inner IUnknown of the wrapper, one reference
    std::atomic<int> m_buildState;
    HRESULT m_buildResult;
    TYPEATTR m_typeAttr;
    std::vector<HREFTYPE> m_implTypes;
    std::vector<VARDESC> m_vars;
    std::map<ITypeInfo*, HREFTYPE> m_refIds;  // one reference on each key
    std::map<HREFTYPE, ITypeInfo*> m_refTypes;
    // Made once, on the first look-up after the build: a deep class answers
    // its ancestors' names without asking each of them in turn.
    std::once_flag m_inheritedOnce;
    NameIndex m_inheritedNames;
    bool m_inheritedComplete = false;
    std::once_flag m_resolvedOnce;
    std::vector<ResolvedMember> m_resolved;  // open addressing by id, a power of two in size
    std::vector<CCustomTypeInfo*> m_chain;   // this level, then each base in turn
    uint32_t m_resolvedShift = 0;
    std::atomic<bool> m_resolvedComplete{false};  // published after the table, read before it
};

}  // namespace Quellmar
