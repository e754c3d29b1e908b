/*
 * Remembers which level answered a DISPID or a member name, so that a later request can skip the
 * walk over the levels. Both caches fill a few words in m_first before they turn to m_table.
 * Stores take m_writeLock, while a name look-up takes no lock and relies on acquire loads. A store
 * that fails is dropped, as the answer can be searched for again.
 */
#include "LevelCache.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

using namespace kvqt::wrappers;

namespace {

uint32_t NameHash(const OLECHAR* name)
{
    // FNV-1a over whole UTF-16 units, not bytes; case is not folded.
    uint32_t h = 2166136261u;
    for (; *name; ++name) h = (h ^ *name) * 16777619u;
    return h;
}

}  // namespace

void CLevelCache::Store(DISPID dispid, ULONG index) noexcept
{
    // Level plus one keeps the word nonzero, since zero marks a free slot: DISPID 0 at level 0
    // gives 1, DISPID 3 at level 0 gives 0x300000001.
    const uint64_t word = uint64_t(uint32_t(dispid)) << 32 | (uint64_t(index) + 1);
    try {
        std::lock_guard<Quellmar::CShortLock> hold(m_writeLock);
        for (auto& first : m_first) {
            const uint64_t w = first.load(std::memory_order_relaxed);
            if (w == 0 || DispidWords::Holds(w, dispid)) {
                first.store(word, std::memory_order_release);
                return;
            }
        }
        m_table.Put(dispid, word);
    } catch (...) {
        // The cache only saves a walk over the levels.
    }
}

size_t CLevelCache::size() const noexcept
{
    size_t n = m_table.Count();
    for (const auto& first : m_first) n += first.load(std::memory_order_relaxed) != 0;
    return n;
}

ULONG CLevelCache::at(DISPID dispid) const
{
    ULONG index = 0;
    if (!Find(dispid, &index)) throw std::out_of_range("no level stored for the DISPID");
    return index;
}

void CLevelCache::clear() noexcept
{
    for (auto& first : m_first) first.store(0, std::memory_order_relaxed);
    m_table.Clear();
}

NameEntry* NameEntry::Make(const OLECHAR* name, size_t length, uint32_t hash, ULONG level)
{
    // One block holds header, name and terminator: a name of 4 units takes 10 bytes after the
    // header.
    void* block = std::malloc(offsetof(NameEntry, name) + (length + 1) * sizeof(char16_t));
    if (!block) throw std::bad_alloc();
    auto* entry = static_cast<NameEntry*>(block);
    entry->hash = hash;
    entry->level = level;
    entry->length = uint32_t(length);
    std::memcpy(entry->name, name, (length + 1) * sizeof(char16_t));
    return entry;
}

void NameEntry::Free(NameEntry* entry) noexcept { std::free(entry); }

bool CNameLevelCache::Find(const OLECHAR* name, ULONG* index) const noexcept
{
    const NameWords::Key key{name, NameHash(name)};
    uint64_t w = 0;
    for (const auto& word : m_first) {
        w = word.load(std::memory_order_acquire);
        if (w == 0) return false;  // the table is used only once these are full
        if (NameWords::Holds(w, key)) break;
        // Without this a mismatch in the last word would pass for a hit below.
        w = 0;
    }
    if (!w && !m_table.Find(key, &w)) return false;
    *index = reinterpret_cast<const NameEntry*>(w)->level;
    return true;
}

void CNameLevelCache::Store(const OLECHAR* name, ULONG index) noexcept
{
    NameEntry* entry = nullptr;
    try {
        const NameWords::Key key{name, NameHash(name)};
        std::lock_guard<Quellmar::CShortLock> hold(m_writeLock);
        uint64_t w = 0;
        // Looked up again under the lock, as another thread may have stored the name meanwhile. A
        // miss leaves index untouched, so it still holds the caller's level.
        if (Find(name, &index)) return;  // a name keeps its first level
        size_t length = 0;
        while (name[length]) ++length;
        entry = NameEntry::Make(name, length, key.hash, index);
        w = reinterpret_cast<uintptr_t>(entry);
        for (auto& first : m_first) {
            if (first.load(std::memory_order_relaxed) == 0) {
                // Release order shows the filled entry to a Find that loads this word.
                first.store(w, std::memory_order_release);
                return;
            }
        }
        m_table.Put(key, w);
    } catch (...) {
        // As for DISPIDs: only a walk saved.
        NameEntry::Free(entry);
    }
}

// Frees entries that Find reads without a lock, so no other thread may be using the cache.
void CNameLevelCache::clear() noexcept
{
    for (auto& first : m_first)
        NameEntry::Free(reinterpret_cast<NameEntry*>(first.exchange(0, std::memory_order_relaxed)));
    m_table.ForEachWord([](uint64_t w) { NameEntry::Free(reinterpret_cast<NameEntry*>(w)); });
    m_table.Clear();
}
