// The live-QObject table behind winplat/qobjects.h, fed by Qt's object hooks.
#include <QtCore/QObject>
#include <QtCore/private/qhooks_p.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "winplat/qobject_adds.h"
#include "winplat/qobjects.h"

namespace {

// Every address a QObject ever had, with whether its object is gone: asked on
// every member call, for the instance and for each object argument, from any
// thread, so a look-up takes no lock. One word per address (its bit 0 set
// once the object's destructor has begun: QObjects are pointer-aligned),
// open addressing, never removed: an address that a new object takes again
// has its word turned back. Changes come from Qt's hooks under the lock.
class AddressTable
{
public:
    WINPLAT_QOBJECT_STATE State(uintptr_t a) const noexcept
    {
        if (a & kGoneBit) return WINPLAT_QOBJECT_UNKNOWN;  // no object starts there
        for (;;) {
            const Words* t = m_current.load(std::memory_order_acquire);
            if (!t) return WINPLAT_QOBJECT_UNKNOWN;
            for (size_t at = Home(a) & t->mask;; at = (at + 1) & t->mask) {
                const uintptr_t w = t->words[at].load(std::memory_order_acquire);
                if (w == 0) return WINPLAT_QOBJECT_UNKNOWN;
                if (w == kMoved) break;  // replaced by a larger table: look there
                if ((w & ~kGoneBit) == a) return (w & kGoneBit) ? WINPLAT_QOBJECT_GONE : WINPLAT_QOBJECT_LIVE;
            }
        }
    }

    // Under the caller's lock. Throws std::bad_alloc, the table unchanged.
    void Set(uintptr_t a, bool gone)
    {
        Words* t = m_current.load(std::memory_order_relaxed);
        if (!t || 2 * (m_count + 1) > t->mask + 1) t = Grow(t);
        const uintptr_t word = a | (gone ? kGoneBit : 0);
        if (Place(*t, word)) ++m_count;
    }

    // Under the caller's lock. Throws std::bad_alloc.
    void AppendLive(std::vector<uintptr_t>& out) const
    {
        const Words* t = m_current.load(std::memory_order_relaxed);
        if (!t) return;
        for (size_t i = 0; i <= t->mask; ++i) {
            const uintptr_t w = t->words[i].load(std::memory_order_relaxed);
            if (w != 0 && !(w & kGoneBit)) out.push_back(w);
        }
    }

private:
    static constexpr uintptr_t kGoneBit = 1;
    // A slot of a replaced table; no address is 0.
    static constexpr uintptr_t kMoved = kGoneBit;

    struct Words {
        explicit Words(size_t capacity) : mask(capacity - 1), words(new std::atomic<uintptr_t>[capacity]()) {}
        size_t mask;
        std::unique_ptr<std::atomic<uintptr_t>[]> words;
    };

    static size_t Home(uintptr_t a)
    {
        uint64_t h = uint64_t(a >> 3) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29));
    }
    // Writes word into the slot of its address; true when the address is new.
    static bool Place(Words& t, uintptr_t word)
    {
        const uintptr_t a = word & ~kGoneBit;
        for (size_t at = Home(a) & t.mask;; at = (at + 1) & t.mask) {
            const uintptr_t w = t.words[at].load(std::memory_order_relaxed);
            if (w == 0 || (w & ~kGoneBit) == a) {
                t.words[at].store(word, std::memory_order_release);
                return w == 0;
            }
        }
    }
    // A table twice the size with every word of the old one. Readers still
    // in the old one find only moved slots there once the new one is
    // published, so none reads a state that a later change left behind.
    Words* Grow(Words* old)
    {
        const size_t capacity = old ? 2 * (old->mask + 1) : 1024;
        m_tables.reserve(m_tables.size() + 1);
        auto grown = std::make_unique<Words>(capacity);
        if (old)
            for (size_t i = 0; i <= old->mask; ++i)
                if (const uintptr_t w = old->words[i].load(std::memory_order_relaxed)) Place(*grown, w);
        Words* t = grown.get();
        m_tables.push_back(std::move(grown));
        m_current.store(t, std::memory_order_release);
        if (old)
            for (size_t i = 0; i <= old->mask; ++i) old->words[i].store(kMoved, std::memory_order_release);
        return t;
    }

    std::atomic<Words*> m_current{nullptr};
    size_t m_count = 0;
    std::vector<std::unique_ptr<Words>> m_tables;  // kept: a reader may still be in any of them
};

// How many of the latest objects made the table keeps in order: a caller
// that follows the table takes those made since it looked, and walks it whole
// only after more were made.
constexpr ULONGLONG kRecentKept = 8192;

struct Table {
    std::mutex lock;  // serialises changes only
    AddressTable addresses;
    QHooks::AddQObjectCallback nextAdd = nullptr;
    QHooks::RemoveQObjectCallback nextRemove = nullptr;
    std::atomic<bool> active{false};
    std::atomic<ULONGLONG> made{0};  // changed under the lock
    uintptr_t recent[kRecentKept] = {};  // the object made as number n at n % kRecentKept; under the lock
};

// Never destroyed: Qt objects die after static destructors have run.
Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

// Under the table's lock.
void Note(Table& t, QObject* o, bool gone)
{
    try {
        t.addresses.Set(reinterpret_cast<uintptr_t>(o), gone);
    } catch (const std::bad_alloc&) {
        // Without memory the address stays as it was known.
    }
}

void OnAdd(QObject* o)
{
    Table& t = TheTable();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        Note(t, o, false);
        const ULONGLONG n = t.made.load(std::memory_order_relaxed);
        t.recent[n % kRecentKept] = reinterpret_cast<uintptr_t>(o);
        // After the table has it: a reader that saw the count finds the object.
        t.made.store(n + 1, std::memory_order_release);
    }
    if (const auto next = t.nextAdd) next(o);
}

void OnRemove(QObject* o)
{
    // Known or not, the address holds no object from now on.
    Table& t = TheTable();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        Note(t, o, true);
    }
    if (const auto next = t.nextRemove) next(o);
}

__attribute__((constructor)) void InstallHooks()
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    if (qtHookData[QHooks::HookDataVersion] < 1 || qtHookData[QHooks::HookDataSize] <= QHooks::RemoveQObject) return;
    t.nextAdd = reinterpret_cast<QHooks::AddQObjectCallback>(qtHookData[QHooks::AddQObject]);
    t.nextRemove = reinterpret_cast<QHooks::RemoveQObjectCallback>(qtHookData[QHooks::RemoveQObject]);
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&OnAdd);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&OnRemove);
    t.active.store(true);
}

}  // namespace

WINPLAT_QOBJECT_STATE winplat_QObjectState(const void* p)
{
    if (!p) return WINPLAT_QOBJECT_GONE;
    return TheTable().addresses.State(reinterpret_cast<uintptr_t>(p));
}

BOOL winplat_QObjectsForEach(BOOL (*visit)(void* object, void* context), void* context)
{
    if (!visit) return TRUE;
    std::vector<uintptr_t> live;
    {
        Table& t = TheTable();
        std::lock_guard<std::mutex> guard(t.lock);
        try {
            t.addresses.AppendLive(live);
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
    }
    // Visited without the lock: a visit may make or delete objects.
    for (const uintptr_t a : live)
        if (!visit(reinterpret_cast<void*>(a), context)) break;
    return TRUE;
}

BOOL winplat_QObjectTableActive(void)
{
    return TheTable().active.load() ? TRUE : FALSE;
}

ULONGLONG winplat_QObjectsMade(void)
{
    return TheTable().made.load(std::memory_order_acquire);
}

BOOL winplat_QObjectsMadeSince(ULONGLONG* since, BOOL (*visit)(void* object, void* context), void* context)
{
    if (!since) return FALSE;
    std::vector<uintptr_t> made;
    ULONGLONG now = 0;
    {
        Table& t = TheTable();
        std::lock_guard<std::mutex> guard(t.lock);
        now = t.made.load(std::memory_order_relaxed);
        if (*since > now || now - *since > kRecentKept) return FALSE;
        try {
            made.reserve(size_t(now - *since));
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        for (ULONGLONG n = *since; n < now; ++n) {
            const uintptr_t a = t.recent[n % kRecentKept];
            if (t.addresses.State(a) != WINPLAT_QOBJECT_GONE) made.push_back(a);
        }
    }
    // An address freed and taken again meanwhile comes once.
    std::sort(made.begin(), made.end());
    made.erase(std::unique(made.begin(), made.end()), made.end());
    *since = now;
    if (visit)
        for (const uintptr_t a : made)
            if (!visit(reinterpret_cast<void*>(a), context)) break;
    return TRUE;
}
