#include "LevelCache.h"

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
    try {
        std::lock_guard<std::mutex> hold(m_writeLock);
        m_table.Put(dispid, uint64_t(uint32_t(dispid)) << 32 | (uint64_t(index) + 1));
    } catch (...) {
        // The cache only saves a walk over the levels.
    }
}

ULONG CLevelCache::at(DISPID dispid) const
{
    ULONG index = 0;
    if (!Find(dispid, &index)) throw std::out_of_range("no level stored for the DISPID");
    return index;
}

void CLevelCache::clear() noexcept { m_table.Clear(); }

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
        std::lock_guard<std::mutex> hold(m_writeLock);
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
