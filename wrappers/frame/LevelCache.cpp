#include "LevelCache.h"

#include <mutex>
#include <stdexcept>

using namespace kvqt::wrappers;

namespace {

uint32_t NameHash(const OLECHAR* name)
{
    uint32_t h = 2166136261u;
    for (; *name; ++name) h = (h ^ *name) * 16777619u;
    return h;
}

}  // namespace

void CLevelCache::Store(DISPID dispid, ULONG index) noexcept
{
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

bool CNameLevelCache::Find(const OLECHAR* name, ULONG* index) const noexcept
{
    uint64_t w = 0;
    if (!m_table.Find(NameWords::Key{name, NameHash(name)}, &w)) return false;
    *index = reinterpret_cast<const NameEntry*>(w)->level;
    return true;
}

void CNameLevelCache::Store(const OLECHAR* name, ULONG index) noexcept
{
    try {
        const uint32_t hash = NameHash(name);
        std::lock_guard<Quellmar::CShortLock> hold(m_writeLock);
        uint64_t w = 0;
        if (m_table.Find(NameWords::Key{name, hash}, &w)) return;  // a name keeps its first level
        m_entries.reserve(m_entries.size() + 1);
        auto entry = std::make_unique<NameEntry>(NameEntry{hash, index, name});
        m_table.Put(NameWords::Key{name, hash}, reinterpret_cast<uintptr_t>(entry.get()));
        m_entries.push_back(std::move(entry));
    } catch (...) {
        // As for DISPIDs: only a walk saved.
    }
}

void CNameLevelCache::clear() noexcept
{
    m_table.Clear();
    m_entries.clear();
}
