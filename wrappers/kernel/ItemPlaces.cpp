// The place table's rooms and its growth: pages mapped up front (huge pages
// where the system allows), and an outgrown room emptied a few records at
// each put, so that no call pays for moving the whole table.
#include "ItemPlaces.h"

#include <sys/mman.h>
#include <unistd.h>

#include <initializer_list>
#include <new>

namespace kvqt::members::owners {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Records moved out of the room a table has outgrown at each record put: the
// old room is empty long before the new one is full, and no call pays for
// moving the whole table (a first call after the application made many items
// would).
constexpr size_t kMovedPerPut = 8;

}  // namespace

void* MapRoom(size_t need, size_t& bytes)
{
    const bool huge = need >= kHugePage / 4;
    const size_t unit = huge ? kHugePage : size_t(sysconf(_SC_PAGESIZE));
    bytes = (need + unit - 1) / unit * unit;
    // A huge room is cut out of a mapping a huge page larger, at a huge page's start.
    const size_t mapped = huge ? bytes + kHugePage : bytes;
    char* at = static_cast<char*>(mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (at == MAP_FAILED) throw std::bad_alloc();
    if (huge) {
        char* start = reinterpret_cast<char*>((uintptr_t(at) + kHugePage - 1) & ~uintptr_t(kHugePage - 1));
        if (start > at) munmap(at, size_t(start - at));
        if (start + bytes < at + mapped) munmap(start + bytes, size_t(at + mapped - (start + bytes)));
        at = start;
        madvise(at, bytes, MADV_HUGEPAGE);
    }
    if (madvise(at, bytes, MADV_POPULATE_WRITE) != 0)
        for (size_t i = 0; i < bytes; i += 4096) static_cast<volatile char*>(at)[i] = 0;
    return at;
}

void UnmapRoom(void* at, size_t bytes) noexcept { munmap(at, bytes); }

void PlaceTable::Put(const void* key, const Place& place)
{
    if (m_old.entries.Size()) {
        if (Entry* e = m_old.Find(key)) m_old.Remove(*e);
        Move(kMovedPerPut);
    }
    if (m_now.Full()) Grow();
    m_now.Put(key, place);
}

void PlaceTable::Erase(const void* key, uint32_t h) noexcept
{
    for (Open* open : {&m_now, &m_old}) {
        Entry* e = open->Find(key);
        if (!e) continue;
        if (e->place.holder == h) open->Remove(*e);
        return;
    }
}

void PlaceTable::Open::Put(const void* key, const Place& place) noexcept
{
    Entry* gone = nullptr;
    for (size_t at = entries.Home(uintptr_t(key));; at = (at + 1) & Mask()) {
        Entry& e = entries[at];
        if (e.key == key) {
            e.place = place;
            return;
        }
        if (e.key == Gone()) {
            if (!gone) gone = &e;
        } else if (!e.key) {
            if (!gone) ++used;
            *(gone ? gone : &e) = Entry{key, place};
            ++live;
            return;
        }
    }
}

void PlaceTable::Move(size_t n) noexcept
{
    const size_t size = m_old.entries.Size();
    for (; n > 0 && m_moved < size; --n, ++m_moved) {
        Entry& e = m_old.entries[m_moved];
        if (!e.key || e.key == Gone()) continue;
        m_now.Put(e.key, e.place);
        m_old.Remove(e);
    }
    if (m_moved == size || !m_old.live) m_old = Open{};
}

void PlaceTable::Grow()
{
    size_t size = m_now.entries.Size() ? m_now.entries.Size() : 1024;
    while (Live() * 2 >= size) size *= 4;
    Open next;
    next.entries = Room<Entry>(size);
    if (m_old.entries.Size()) {
        // Still moving from the room before (not expected): all at once.
        for (Open* open : {&m_old, &m_now})
            for (size_t i = 0; i < open->entries.Size(); ++i) {
                const Entry& e = open->entries[i];
                if (e.key && e.key != Gone()) next.Put(e.key, e.place);
            }
        m_old = Open{};
        m_now = std::move(next);
        return;
    }
    m_old = std::move(m_now);
    m_now = std::move(next);
    m_moved = 0;
}

}  // namespace kvqt::members::owners
