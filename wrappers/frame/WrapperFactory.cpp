#include "WrapperFactory.h"

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "StaticWrappersManager.h"

namespace {

using Name = std::u16string_view;

// The table's names, then its further names, hashed once: every result
// exposer a member makes looks its type name up here. Open addressing at most
// half full; each name keeps its first position, so a hit is the first match.
class TypeNameIndex
{
public:
    TypeNameIndex()
    {
        size_t capacity = 16;
        while (capacity < 2 * (g_wrapperFactoryCount + g_wrapperFactoryAliasCount)) capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        for (size_t i = 0; i < g_wrapperFactoryCount; ++i)
            if (g_wrapperFactory[i].typeName) Add(g_wrapperFactory[i].typeName, ptrdiff_t(i));
        for (size_t i = 0; i < g_wrapperFactoryAliasCount; ++i)
            Add(g_wrapperFactoryAliases[i].typeName, ptrdiff_t(g_wrapperFactoryAliases[i].position));
    }

    ptrdiff_t Find(Name name) const
    {
        const uint32_t hash = Hash(name);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot& s = m_slots[at];
            if (s.position < 0) return -1;
            if (s.hash == hash && s.name == name) return s.position;
        }
    }

private:
    struct Slot {
        Name name;
        uint32_t hash = 0;
        ptrdiff_t position = -1;
    };
    void Add(Name name, ptrdiff_t position)
    {
        const uint32_t hash = Hash(name);
        for (size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot& s = m_slots[at];
            if (s.position < 0) {
                s = Slot{name, hash, position};
                return;
            }
            if (s.hash == hash && s.name == name) return;  // a later duplicate: the first stays
        }
    }
    static uint32_t Hash(Name name)
    {
        uint32_t h = 2166136261u;
        for (const char16_t c : name) h = (h ^ c) * 16777619u;
        return h;
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

ptrdiff_t FindLinear(Name name)
{
    for (size_t i = 0; i < g_wrapperFactoryCount; ++i)
        if (g_wrapperFactory[i].typeName && Name(g_wrapperFactory[i].typeName) == name) return ptrdiff_t(i);
    for (size_t i = 0; i < g_wrapperFactoryAliasCount; ++i)
        if (Name(g_wrapperFactoryAliases[i].typeName) == name) return ptrdiff_t(g_wrapperFactoryAliases[i].position);
    return -1;
}

ptrdiff_t FindByName(const WCHAR* typeName)
{
    const Name name(typeName);
    try {
        static const TypeNameIndex index;
        return index.Find(name);
    } catch (const std::bad_alloc&) {
        return FindLinear(name);  // the index is tried again next time
    }
}

// Positions found before, by the address of the name asked for: members ask
// with the same constant names again and again. A hit counts only when the
// text there is still the entry's name, so a caller's buffer that now holds
// another name is looked up afresh, as is a further name (not the entry's own
// text). One word per slot: address and position.
class RecentNames
{
public:
    ptrdiff_t Find(const WCHAR* typeName) const noexcept
    {
        const uint64_t w = m_slots[SlotOf(typeName)].load(std::memory_order_relaxed);
        if (w >> 16 != reinterpret_cast<uintptr_t>(typeName) || (w & 0xFFFF) == 0) return -1;
        const ptrdiff_t position = ptrdiff_t(w & 0xFFFF) - 1;
        const WCHAR* entry = g_wrapperFactory[position].typeName;
        if (entry == typeName) return position;  // the table's own text: the linker merges equal literals
        for (const WCHAR* p = typeName;; ++p, ++entry) {
            if (*p != *entry) return -1;
            if (*p == 0) return position;
        }
    }
    void Store(const WCHAR* typeName, ptrdiff_t position) noexcept
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(typeName);
        if (position < 0 || position >= 0xFFFF || address >> 47) return;
        m_slots[SlotOf(typeName)].store(uint64_t(address) << 16 | uint64_t(position + 1), std::memory_order_relaxed);
    }

private:
    // A multiplicative hash into a power-of-two table: no division on the way.
    static size_t SlotOf(const WCHAR* typeName) noexcept
    {
        return size_t(uint64_t(reinterpret_cast<uintptr_t>(typeName)) * 0x9E3779B97F4A7C15ull >> (64 - kSlotBits));
    }
    static constexpr unsigned kSlotBits = 6;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;
    std::atomic<uint64_t> m_slots[kSlots] = {};
};

RecentNames g_recentNames;

}  // namespace

namespace {

// Out of the recent names' frame, which then saves no registers for it.
__attribute__((noinline)) ptrdiff_t FindAndRemember(const WCHAR* typeName)
{
    const ptrdiff_t found = FindByName(typeName);
    g_recentNames.Store(typeName, found);
    return found;
}

}  // namespace

ptrdiff_t FindWrapperType(const WCHAR* typeName)
{
    // Null and resource numbers stand for the empty string, which no entry is.
    if (reinterpret_cast<uintptr_t>(typeName) < 0x10000) return -1;
    const ptrdiff_t recent = g_recentNames.Find(typeName);
    return recent >= 0 ? recent : FindAndRemember(typeName);
}

HRESULT CreateWrapperFromFactory(const WCHAR* typeName, void* instance, CStaticWrappersManager* manager,
                                 IDispatch** out)
{
    const ptrdiff_t match = FindWrapperType(typeName);
    if (match < 0 || !g_wrapperFactory[match].create) return E_NOINTERFACE;
    if (!out) return E_POINTER;
    CBaseWrapperExposer* exposer = nullptr;
    const HRESULT created = g_wrapperFactory[match].create(manager, &exposer);
    if (FAILED(created)) return created;
    if (!exposer) return E_UNEXPECTED;
    // The exposer comes with the caller's reference.
    try {
        exposer->AttachInstance(instance, manager);
    } catch (...) {
        // An exposer with fewer levels is handed out all the same.
    }
    *out = static_cast<IDispatch*>(exposer);
    return S_OK;
}
