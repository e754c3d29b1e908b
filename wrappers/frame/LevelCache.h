// Which level of an exposer answered each DISPID, and each name. Read on
// every call from any thread, so a lookup takes no lock: entries live in an
// open-addressed table of atomic words. Insertions (the first call of a
// DISPID or name) are rare and serialised; a table at half load is replaced
// by one twice its size, and the tables it replaced stay until the cache
// goes, for readers still inside them.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Quellmar/ShortLock.h"

namespace kvqt::wrappers {

// The table behind both caches. Traits gives the hash of a key and of a
// stored word, and whether a word holds a key; no word is zero.
template <class Traits>
class CAtomicWordTable
{
public:
    using Key = typename Traits::Key;

    bool Find(Key key, uint64_t* word) const noexcept
    {
        const Table* table = m_table.load(std::memory_order_acquire);
        if (!table) return false;
        for (uint32_t at = Traits::HashOfKey(key) & table->mask;; at = (at + 1) & table->mask) {
            const uint64_t w = table->words[at].load(std::memory_order_acquire);
            if (w == 0) return false;
            if (Traits::Holds(w, key)) {
                *word = w;
                return true;
            }
        }
    }
    // Inserts or replaces the word holding key, under the caller's lock;
    // true when it was new. Throws std::bad_alloc, leaving the table as it was.
    bool Put(Key key, uint64_t word)
    {
        Table* table = m_table.load(std::memory_order_relaxed);
        if (!table || 2 * (m_count + 1) > size_t(table->mask) + 1) {
            const uint32_t capacity = table ? 2 * (table->mask + 1) : 16;
            m_tables.reserve(m_tables.size() + 1);
            auto grown = std::make_unique<Table>(capacity);
            if (table)
                for (uint32_t i = 0; i <= table->mask; ++i)
                    if (const uint64_t w = table->words[i].load(std::memory_order_relaxed))
                        Place(*grown, Traits::HashOfWord(w), w, [](uint64_t) { return false; });
            table = grown.get();
            m_tables.push_back(std::move(grown));
            m_table.store(table, std::memory_order_release);
        }
        const bool added = Place(*table, Traits::HashOfKey(key), word, [&](uint64_t w) { return Traits::Holds(w, key); });
        if (added) ++m_count;
        return added;
    }
    size_t Count() const noexcept { return m_count; }
    // Each word of the current table, which holds every key put.
    template <class F>
    void ForEachWord(F&& f) const
    {
        if (const Table* table = m_table.load(std::memory_order_acquire))
            for (uint32_t i = 0; i <= table->mask; ++i)
                if (const uint64_t w = table->words[i].load(std::memory_order_relaxed)) f(w);
    }
    void Clear() noexcept
    {
        m_table.store(nullptr, std::memory_order_relaxed);
        m_tables.clear();
        m_count = 0;
    }

private:
    struct Table {
        explicit Table(uint32_t capacity) : mask(capacity - 1), words(new std::atomic<uint64_t>[capacity]()) {}
        uint32_t mask;
        std::unique_ptr<std::atomic<uint64_t>[]> words;
    };
    template <class Same>
    static bool Place(Table& table, uint32_t hash, uint64_t word, Same same)
    {
        for (uint32_t at = hash & table.mask;; at = (at + 1) & table.mask) {
            const uint64_t old = table.words[at].load(std::memory_order_relaxed);
            if (old == 0 || same(old)) {
                table.words[at].store(word, std::memory_order_release);
                return old == 0;
            }
        }
    }

    std::atomic<Table*> m_table{nullptr};
    std::atomic<size_t> m_count{0};
    std::vector<std::unique_ptr<Table>> m_tables;  // every table made, the current one last
};

// A DISPID's word: the DISPID over the level index plus one.
struct DispidWords {
    using Key = DISPID;
    static uint32_t HashOfKey(DISPID id) { return uint32_t(id) * 0x9E3779B1u >> 7; }
    static uint32_t HashOfWord(uint64_t w) { return HashOfKey(DISPID(uint32_t(w >> 32))); }
    static bool Holds(uint64_t w, DISPID id) { return uint32_t(w >> 32) == uint32_t(id); }
};

// A name's word: the address of its entry, which the cache owns. An entry
// is one block, the name's code units behind its head.
struct NameEntry {
    uint32_t hash;
    ULONG level;
    uint32_t length;
    char16_t name[1];  // as the script spelled it, length units and a NUL

    static NameEntry* Make(const OLECHAR* name, size_t length, uint32_t hash, ULONG level);  // throws std::bad_alloc
    static void Free(NameEntry* entry) noexcept;
};
struct NameWords {
    struct Key {
        const OLECHAR* name;
        uint32_t hash;
    };
    static uint32_t HashOfKey(const Key& k) { return k.hash; }
    static uint32_t HashOfWord(uint64_t w) { return reinterpret_cast<const NameEntry*>(w)->hash; }
    static bool Holds(uint64_t w, const Key& k)
    {
        const NameEntry* e = reinterpret_cast<const NameEntry*>(w);
        if (e->hash != k.hash) return false;
        size_t i = 0;
        for (; i < e->length; ++i)
            if (k.name[i] != e->name[i]) return false;
        return k.name[i] == 0;
    }
};

}  // namespace kvqt::wrappers

// DISPID to level: the exposer's m_dispIdToIndex. Most exposers are a
// result that a script calls once or twice: their first DISPIDs stay in
// words of the cache itself, filled in order and never emptied, and only
// later ones take a table.
class CLevelCache
{
public:
    // The level stored for dispid; false when there is none.
    bool Find(DISPID dispid, ULONG* index) const noexcept
    {
        uint64_t w = 0;
        for (const auto& word : m_first) {
            w = word.load(std::memory_order_acquire);
            if (w == 0) return false;  // the table is used only once these are full
            if (kvqt::wrappers::DispidWords::Holds(w, dispid)) return IndexOf(w, index);
        }
        return m_table.Find(dispid, &w) && IndexOf(w, index);
    }
    // Inserts or overwrites; without memory the cache stays as it is.
    void Store(DISPID dispid, ULONG index) noexcept;

    size_t size() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    ULONG at(DISPID dispid) const;  // std::out_of_range when absent
    void clear() noexcept;          // only while no other thread uses the cache

private:
    static bool IndexOf(uint64_t w, ULONG* index) noexcept
    {
        *index = ULONG(uint32_t(w) - 1);
        return true;
    }

    static constexpr size_t kFirst = 2;
    std::atomic<uint64_t> m_first[kFirst] = {};
    kvqt::wrappers::CAtomicWordTable<kvqt::wrappers::DispidWords> m_table;
    Quellmar::CShortLock m_writeLock;
};

// Name (as spelled) to the level whose type information resolved it. A
// script asks an exposer for a name or two: their entries stay in words of
// the cache itself, as the first DISPIDs do, and only later ones take a table.
class CNameLevelCache
{
public:
    ~CNameLevelCache() { clear(); }
    bool Find(const OLECHAR* name, ULONG* index) const noexcept;
    void Store(const OLECHAR* name, ULONG index) noexcept;
    void clear() noexcept;  // only while no other thread uses the cache

private:
    static constexpr size_t kFirst = 2;
    std::atomic<uint64_t> m_first[kFirst] = {};
    // Every entry beyond the first ones, once each: a name keeps its first level.
    kvqt::wrappers::CAtomicWordTable<kvqt::wrappers::NameWords> m_table;
    Quellmar::CShortLock m_writeLock;
};
