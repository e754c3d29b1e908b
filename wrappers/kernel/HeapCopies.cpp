#include "HeapCopies.h"

#include <QtCore/QArrayData>

#include <atlbase.h>
#include <memoryapi.h>
#include <winplat/dllmain.h>
#include <winplat/qobjects.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "LevelCache.h"
#include "Quellmar/ShortLock.h"

namespace kvqt::members {

namespace {

// One word per address the record has seen: the address above 16 bits, the
// number of its class in the 15 bits below (0: no copy of ours, handed to an
// owner) and, lowest, whether a destructor member left it unusable. Words
// are read without the lock: a copy made again at an address already noted
// for its class (the usual case, as the allocator reuses addresses) is
// found so and needs no lock at all.
struct CopyWords {
    using Key = const void*;
    static uint32_t HashOfKey(const void* p) { return uint32_t(uint64_t(uintptr_t(p)) * 0x9E3779B97F4A7C15ull >> 32); }
    static uint32_t HashOfWord(uint64_t w) { return HashOfKey(AddressOf(w)); }
    static bool Holds(uint64_t w, const void* p) { return AddressOf(w) == p; }
    static const void* AddressOf(uint64_t w) { return reinterpret_cast<const void*>(uintptr_t(w >> 16)); }
};

constexpr unsigned kCopyClasses = 2048;  // class numbers 1 to kCopyClasses - 1

uint64_t CopyWord(const void* p, unsigned number, bool destroyed)
{
    return uint64_t(uintptr_t(p)) << 16 | uint64_t(number) << 1 | (destroyed ? 1 : 0);
}
unsigned ClassNumberOf(uint64_t w) { return unsigned(w >> 1) & 0x7FFF; }
bool IsDestroyedWord(uint64_t w) { return (w & 1) != 0; }

struct Copies {
    Quellmar::CShortLock lock;  // for every change; the words are read without it
    kvqt::wrappers::CAtomicWordTable<CopyWords> words;
    std::vector<const void*> addresses;                      // every address of words, for walks
    std::atomic<const std::type_info*> classes[kCopyClasses] = {};  // by number; set before any word shows it
    std::unordered_map<const std::type_info*, unsigned> numbers;
    std::atomic<size_t> destroyedCount{0};

    // The number of type, given one when new; 0 when none is left. Under the lock.
    unsigned NumberOf(const std::type_info& type)
    {
        auto it = numbers.find(&type);
        if (it != numbers.end()) return it->second;
        const unsigned number = unsigned(numbers.size()) + 1;
        if (number >= kCopyClasses) return 0;
        numbers.emplace(&type, number);
        classes[number].store(&type, std::memory_order_release);
        return number;
    }
    // The class of a word, or null for no copy of ours.
    const std::type_info* ClassOf(uint64_t w) const noexcept
    {
        const unsigned number = ClassNumberOf(w);
        return number ? classes[number].load(std::memory_order_acquire) : nullptr;
    }
    // The word of a live copy of class type at p, under the lock.
    bool FindLive(const void* p, const std::type_info& type, uint64_t* w) const noexcept
    {
        if (!words.Find(p, w) || IsDestroyedWord(*w)) return false;
        const std::type_info* made = ClassOf(*w);
        return made && *made == type;
    }
};

// A record made on first use; it goes with the plug-in (below). The made
// record is found inline: every call with a value result asks for it.
template <class T>
__attribute__((noinline)) T& MakeOnce(std::atomic<T*>& slot)
{
    T* record = slot.load(std::memory_order_acquire);
    if (record) return *record;
    auto* made = new T;
    if (slot.compare_exchange_strong(record, made, std::memory_order_acq_rel)) return *made;
    delete made;  // another thread made it first
    return *record;
}
template <class T>
inline T& MadeOnce(std::atomic<T*>& slot)
{
    T* record = slot.load(std::memory_order_acquire);
    return record ? *record : MakeOnce(slot);
}

std::atomic<Copies*> g_copies{nullptr};
Copies& TheCopies() { return MadeOnce(g_copies); }

// ---- element addresses ------------------------------------------------------------

// Element addresses handed out, each with the container it points into, by
// the type it was handed out as (the empty vectors of two types share one
// address). An address kept after its block was freed stays here: an
// exposer of it may still be used.
struct Element {
    const void* container;
    const std::type_info* type;
};

struct Elements {
    std::mutex lock;
    std::unordered_map<const void*, std::vector<Element>> at;
    // The few types elements were handed out as: a value of any other type
    // is answered without the lock. Set once each, under it.
    static constexpr unsigned kTypes = 16;
    std::atomic<const std::type_info*> types[kTypes] = {};
    std::atomic<unsigned> typeCount{0};
    bool Known(const std::type_info& type) const noexcept
    {
        const unsigned n = typeCount.load(std::memory_order_acquire);
        for (unsigned i = 0; i < n; ++i)
            if (*types[i].load(std::memory_order_relaxed) == type) return true;
        return false;
    }
};

std::atomic<Elements*> g_elements{nullptr};
Elements& TheElements() { return MadeOnce(g_elements); }

// Built before the plug-in's registry (1020) and gone after the registry's
// exit step: when no object of the plug-in is left alive by then, nothing
// can ask the records any more and they are freed, so that every load and
// unload leaves nothing behind; objects still alive (at the process's exit
// only: otherwise they keep the plug-in loaded) keep them.
struct CopyRecordLifetime {
    ~CopyRecordLifetime()
    {
        if (_pAtlModule && _pAtlModule->GetLockCount() > 0) return;
        delete g_copies.exchange(nullptr);
        delete g_elements.exchange(nullptr);
    }
} g_copyRecordLifetime WINPLAT_FILE_SCOPE(1019);

// Whether p is a whole element of `width` bytes of the writable block of the
// string, byte array or vector at container. Only addresses are compared and
// nothing is read through p; the container (ours, or one the host vouched for
// when it asked for the element) and its block are read where the memory
// probes show them, as one the application freed since may lie there.
__attribute__((no_sanitize("address"))) bool InBlock(const void* container, const void* p, size_t width) noexcept
{
    const QArrayData* d = nullptr;
    if (IsBadReadPtr(container, sizeof d)) return false;
    std::memcpy(&d, container, sizeof d);  // QString, QByteArray and QVector hold their block first
    // A block header is aligned: other bytes found there (the container gone) are none.
    if (!d || reinterpret_cast<uintptr_t>(d) % alignof(QArrayData) != 0 || IsBadReadPtr(d, sizeof(QArrayData))) return false;
    if (d->ref.isStatic() || d->size <= 0) return false;
    const auto first = reinterpret_cast<uintptr_t>(d) + uintptr_t(d->offset);
    const auto q = reinterpret_cast<uintptr_t>(p);
    return q >= first && (q - first) % width == 0 && (q - first) / width < uintptr_t(d->size);
}

// The container recorded for an element or position handed out at p as
// type, null for none.
const void* RecordedContainer(const void* p, const std::type_info& type) noexcept
{
    // No record yet: no element was ever handed out.
    Elements* known = g_elements.load(std::memory_order_acquire);
    if (!p || !known || !known->Known(type)) return nullptr;
    Elements& e = *known;
    try {
        std::lock_guard<std::mutex> hold(e.lock);
        auto it = e.at.find(p);
        if (it == e.at.end()) return nullptr;
        const void* found = nullptr;
        for (const Element& known : it->second)
            if (*known.type == type) found = known.container;
        return found;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

__attribute__((no_sanitize("address"))) bool ListHoldsSlot(const void* list, const void* slot, bool allowEnd) noexcept
{
    const QListData::Data* d = nullptr;
    if (IsBadReadPtr(list, sizeof d)) return false;
    std::memcpy(&d, list, sizeof d);  // a QList holds its block and nothing else
    if (!d || reinterpret_cast<uintptr_t>(d) % alignof(QListData::Data) || IsBadReadPtr(d, sizeof(QListData::Data)))
        return false;
    int bounds[3];  // alloc, begin, end: read as plain ints, as a freed block may hold anything
    std::memcpy(bounds, reinterpret_cast<const char*>(d) + offsetof(QListData::Data, alloc), sizeof bounds);
    const int begin = bounds[1], end = bounds[2];
    if (begin < 0 || begin > end || end > bounds[0]) return false;
    const auto array = reinterpret_cast<uintptr_t>(d) + offsetof(QListData::Data, array);
    const auto first = array + uintptr_t(begin) * sizeof(void*), last = array + uintptr_t(end) * sizeof(void*);
    const auto q = reinterpret_cast<uintptr_t>(slot);
    return q >= first && (allowEnd ? q <= last : q < last) && (q - first) % sizeof(void*) == 0;
}

void NoteElement(const void* element, const std::type_info& type, const void* container) noexcept
{
    if (!element) return;
    Elements& e = TheElements();
    try {
        std::lock_guard<std::mutex> hold(e.lock);
        if (!container) {
            // Forgotten: from now on taken as any other instance.
            auto it = e.at.find(element);
            if (it == e.at.end()) return;
            auto& here = it->second;
            for (size_t k = 0; k < here.size(); ++k)
                if (*here[k].type == type) here.erase(here.begin() + long(k--));
            if (here.empty()) e.at.erase(it);
            return;
        }
        if (!e.Known(type)) {
            const unsigned n = e.typeCount.load(std::memory_order_relaxed);
            if (n == Elements::kTypes) return;  // unrecorded: taken as any other instance
            e.types[n].store(&type, std::memory_order_relaxed);
            e.typeCount.store(n + 1, std::memory_order_release);
        }
        std::vector<Element>& here = e.at[element];
        for (Element& known : here)
            if (*known.type == type) {
                known.container = container;
                return;
            }
        here.push_back(Element{container, &type});
    } catch (...) {
        // Unrecorded, the address is taken as any other instance.
    }
}

bool ElementUsable(const void* p, const std::type_info& type, size_t width) noexcept
{
    const void* container = RecordedContainer(p, type);
    if (!container) return true;
    // A copy of ours made at the address since the block went is served as such.
    if (IsOwnCopy(const_cast<void*>(p), type, false)) return true;
    return width && InBlock(container, p, width);
}

namespace detail {

const void* PositionListAt(const void* position, const std::type_info& key) noexcept
{
    return RecordedContainer(position, key);
}

bool PositionUsableAt(const void* p, const std::type_info& key, bool element) noexcept
{
    const void* list = RecordedContainer(p, key);
    if (!list) return true;
    const void* slot = nullptr;
    std::memcpy(&slot, p, sizeof slot);  // a copy of ours: one slot pointer
    return ListHoldsSlot(list, slot, !element);
}

}  // namespace detail

void NoteCopy(void* copy, const std::type_info& type) noexcept
{
    Copies& c = TheCopies();
    uint64_t w = 0;
    if (c.words.Find(copy, &w) && !IsDestroyedWord(w) && c.ClassOf(w) == &type) return;
    // An address beyond 48 bits has no word: the copy is then the application's.
    if (uintptr_t(copy) >> 48) return;
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        const bool seen = c.words.Find(copy, &w);
        if (!seen && c.addresses.size() == c.addresses.capacity()) c.addresses.reserve(2 * c.addresses.size() + 16);
        // Freed and made again: a destroyed mark of the old copy goes.
        if (c.words.Put(copy, CopyWord(copy, c.NumberOf(type), false))) c.addresses.push_back(copy);
        if (seen && IsDestroyedWord(w)) --c.destroyedCount;
    } catch (...) {
        // Without its entry the copy is treated as the application's: never destroyed here.
    }
}

bool IsOwnCopy(void* p, const std::type_info& type, bool destroy) noexcept
{
    Copies& c = TheCopies();
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        uint64_t w = 0;
        if (!c.FindLive(p, type, &w)) return false;
        if (destroy) {
            c.words.Put(p, w | 1);
            ++c.destroyedCount;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool TakeCopy(void* p, const std::type_info& type) noexcept
{
    Copies& c = TheCopies();
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        uint64_t w = 0;
        if (!c.FindLive(p, type, &w)) return false;
        c.words.Put(p, CopyWord(p, 0, false));
        return true;
    } catch (...) {
        return false;
    }
}

bool IsDestroyedCopy(const void* p) noexcept
{
    // No record yet: no copy was ever made, let alone destroyed.
    const Copies* made = g_copies.load(std::memory_order_acquire);
    if (!made || made->destroyedCount.load(std::memory_order_acquire) == 0) return false;
    const Copies& c = *made;
    uint64_t w = 0;
    // Where a live QObject starts now the copy is gone: the host gave its
    // storage back (FreeCopies) and the application made the object there.
    return c.words.Find(p, &w) && IsDestroyedWord(w) && winplat_QObjectState(p) != WINPLAT_QOBJECT_LIVE;
}

void ForEachCopy(const std::type_info& type, bool (*fn)(const void* copy, void* ctx), void* ctx) noexcept
{
    Copies& c = TheCopies();
    try {
        std::lock_guard<Quellmar::CShortLock> hold(c.lock);
        uint64_t w = 0;
        for (const void* copy : c.addresses)
            if (c.FindLive(copy, type, &w) && !fn(copy, ctx)) return;
    } catch (...) {
        // Nothing more is known.
    }
}

}  // namespace kvqt::members
