// The place table: item pointer to the place where the item was found in its
// holder, one entry an item in rooms of mapped pages, so that a look-up is a
// hash and a cache line or two. Private to the item owners (ItemIndex.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace kvqt::members::owners {

// Where an item sits in its holder. Cells are places under a parent item
// (null: the holder's top level); the other slots are the holder's own items,
// and the holder's own record (Object, see HolderKey).
enum class Slot : unsigned char { Cell, HorizontalHeader, VerticalHeader, Header, Root, Prototype, Object };

// Where an item was found: 24 bytes, so that an index entry is half a cache
// line. The holder is named by its number in its kind's index.
struct Place {
    const void* parent;
    uint32_t holder : 28;
    uint32_t slot : 4;
    int32_t row;
    int32_t column;
    // The parent's row when the parent is a top-level item of the holder in
    // column 0: the parent is then checked from the holder without a second
    // look-up. -1 otherwise.
    int32_t upRow;
    Slot Where() const noexcept { return Slot(slot); }
};
constexpr uint32_t kMaxHolders = 1u << 28;

// Maps zeroed pages for need bytes, each page mapped now (ItemPlaces.cpp);
// bytes is set to how many were mapped. Throws std::bad_alloc.
void* MapRoom(size_t need, size_t& bytes);
void UnmapRoom(void* at, size_t bytes) noexcept;

// Zeroed room for n records, on pages of its own (so that no record
// straddles two cache lines), every page mapped when the room is made: a
// page first touched by a look-up would cost that call a page fault, and one
// system call maps them all for far less than a fault each. A room of a
// quarter of a huge page or more takes whole huge pages where the system
// allows: a look-up at a random place of it then finds its translation.
template <class Record>
class Room
{
public:
    Room() = default;
    explicit Room(size_t n) : m_size(n), m_shift(64 - unsigned(__builtin_ctzll(n)))
    {
        static_assert(64 % sizeof(Record) == 0 || sizeof(Record) % 64 == 0, "records on cache lines");
        m_at = static_cast<Record*>(MapRoom(n * sizeof(Record), m_bytes));
    }
    Room(Room&& other) noexcept { *this = std::move(other); }
    Room& operator=(Room&& other) noexcept
    {
        std::swap(m_at, other.m_at);
        std::swap(m_bytes, other.m_bytes);
        std::swap(m_size, other.m_size);
        std::swap(m_shift, other.m_shift);
        return *this;
    }
    ~Room()
    {
        if (m_at) UnmapRoom(m_at, m_bytes);
    }
    size_t Size() const noexcept { return m_size; }
    Record& operator[](size_t i) const noexcept { return m_at[i]; }
    // Where a key hashes to.
    size_t Home(uintptr_t key) const noexcept { return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> m_shift); }

private:
    Record* m_at = nullptr;
    size_t m_bytes = 0;
    size_t m_size = 0;  // a power of two, or none
    unsigned m_shift = 64;
};

// Item pointer to place: open addressing with linear probing, a null key
// a free entry. An application may have a hundred thousand items: one entry
// each, without an allocation per item. While it grows, a key is in the new
// room or the old one, never in both.
class PlaceTable
{
public:
    const Place* Find(const void* key) const noexcept
    {
        if (const Entry* e = m_now.Find(key)) return &e->place;
        if (const Entry* e = m_old.Find(key)) return &e->place;
        return nullptr;
    }
    // Starts fetching where key's entry would be, for a Find to come.
    void Prefetch(const void* key) const noexcept
    {
        if (m_now.entries.Size()) __builtin_prefetch(&m_now.entries[m_now.entries.Home(uintptr_t(key))]);
    }
    void Put(const void* key, const Place& place);
    size_t Live() const noexcept { return m_now.live + m_old.live; }
    // Removes key when its place is in holder number h.
    void Erase(const void* key, uint32_t h) noexcept;

private:
    struct Entry {
        const void* key;
        Place place;
    };
    static_assert(sizeof(Entry) == 32, "two entries a cache line");
    // A removed entry: probes go on past it.
    static const void* Gone() noexcept { return reinterpret_cast<const void*>(uintptr_t(1)); }

    struct Open {
        Room<Entry> entries;
        size_t used = 0;  // entries live or removed
        size_t live = 0;

        size_t Mask() const noexcept { return entries.Size() - 1; }
        Entry* Find(const void* key) const noexcept
        {
            if (!live) return nullptr;
            for (size_t at = entries.Home(uintptr_t(key));; at = (at + 1) & Mask()) {
                Entry& e = entries[at];
                if (e.key == key) return &e;
                if (!e.key) return nullptr;
            }
        }
        // At most two thirds used: a probe past removed entries stays short.
        bool Full() const noexcept { return (used + 1) * 3 > entries.Size() * 2; }
        void Put(const void* key, const Place& place) noexcept;
        void Remove(Entry& e) noexcept
        {
            e.key = Gone();
            --live;
        }
    };

    // Moves up to n entries of the old room into the new one; frees the old
    // room once it is empty.
    void Move(size_t n) noexcept;
    // A room four times as large when more than half is live, else one as
    // large without the removed entries; filled from the present one as
    // entries are put.
    void Grow();

    Open m_now;
    Open m_old;
    size_t m_moved = 0;  // entries of the old room looked at
};

}  // namespace kvqt::members::owners
