#include "Quellmar/QObjectProbe.h"
#include "Quellmar/HeapObjectProbe.h"
#include "Quellmar/ReadableCopy.h"

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <private/qobject_p.h>
#include <private/qwidget_p.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace Quellmar {
namespace {

// Where a QObject keeps its private data, where that data points back to
// the object, and where its flag "destruction begun" lies; measured on a
// real object once.
struct DataLayout {
    std::ptrdiff_t dataInObject;
    std::ptrdiff_t objectInData;
    std::ptrdiff_t flagsInData;
    unsigned wasDeletedMask;
};

const DataLayout& Layout()
{
    static const DataLayout layout = [] {
        QObject probe;
        QObjectPrivate* d = QObjectPrivate::get(&probe);
        const char* object = reinterpret_cast<const char*>(&probe);
        std::ptrdiff_t dataInObject = -1;
        for (std::ptrdiff_t at = 0; at + std::ptrdiff_t(sizeof(void*)) <= std::ptrdiff_t(sizeof(QObject)); at += sizeof(void*)) {
            void* word;
            std::memcpy(&word, object + at, sizeof word);
            if (word == d) dataInObject = at;
        }
        // The flags are the word before postedEvents; wasDeleted is found by
        // setting it for a moment.
        const std::ptrdiff_t flagsInData =
            reinterpret_cast<const char*>(&d->postedEvents) - reinterpret_cast<const char*>(d) - std::ptrdiff_t(sizeof(unsigned));
        unsigned before, after;
        std::memcpy(&before, reinterpret_cast<const char*>(d) + flagsInData, sizeof before);
        d->wasDeleted = true;
        std::memcpy(&after, reinterpret_cast<const char*>(d) + flagsInData, sizeof after);
        d->wasDeleted = false;
        return DataLayout{dataInObject, reinterpret_cast<const char*>(&d->q_ptr) - reinterpret_cast<const char*>(d),
                          flagsInData, before ^ after};
    }();
    return layout;
}

bool Readable(const void* p, size_t size) { return p && !::IsBadReadPtr(p, size); }

// Copies bytes that the probe found readable. Not instrumented: they may lie
// beyond what a sanitizer knows as the object.
__attribute__((no_sanitize("address", "undefined", "thread"))) void CopyBytes(const void* at, void* out, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(out)[i] = static_cast<const volatile unsigned char*>(at)[i];
}

void* ReadWord(const void* at)
{
    void* word;
    CopyBytes(at, &word, sizeof word);
    return word;
}

// The run-time type information of the Itanium C++ ABI, read as raw words:
// every type_info starts with its table pointer and its name; a class with
// one base holds the base's at 16, one with several holds its count at 20
// and from 24 one record of 16 bytes for each, the base's first.
struct TypeKinds {
    void* oneBase;    // the table of the type_infos of classes with one base
    void* manyBases;  // and with several
};

const TypeKinds& Kinds()
{
    static const TypeKinds kinds{*reinterpret_cast<void* const*>(&typeid(QTimer)),
                                 *reinterpret_cast<void* const*>(&typeid(QWidget))};
    return kinds;
}

// Whether the type_info at ti is base's or that of a class derived from it,
// read only where readable.
bool DerivesFrom(const void* ti, const std::type_info& base, int depth = 0)
{
    const TypeKinds& kinds = Kinds();
    if (ti == &base) return true;
    if (depth > 32 || !Readable(ti, 2 * sizeof(void*))) return false;
    const void* kind = ReadWord(ti);
    const char* at = static_cast<const char*>(ti);
    if (kind == kinds.oneBase) return Readable(at + 16, sizeof(void*)) && DerivesFrom(ReadWord(at + 16), base, depth + 1);
    if (kind != kinds.manyBases || !Readable(at + 16, 8)) return false;
    const auto count = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ReadWord(at + 16)) >> 32);
    if (count > 64 || !Readable(at + 24, size_t(count) * 16)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (DerivesFrom(ReadWord(at + 24 + 16 * i), base, depth + 1)) return true;
    return false;
}

// The type_info the table at the start of p names: null where the class was
// built without type information, kNoType where p starts with no table.
const void* const kNoType = &kNoType;

const void* TypeAt(const void* p)
{
    if (!Readable(p, sizeof(void*))) return kNoType;
    // Reckoned as a number: the word may be anything, null too.
    const auto table = reinterpret_cast<uintptr_t>(ReadWord(p));
    const auto* type = reinterpret_cast<const void*>(table - sizeof(void*));
    if (table < sizeof(void*) || !Readable(type, sizeof(void*))) return kNoType;
    return ReadWord(type);
}

// Refuses an object whose destruction has begun (a widget's before QObject's).
bool Dying(QObject* o)
{
    if (QObjectPrivate::get(o)->wasDeleted) return true;
    return o->isWidgetType() && QWidgetPrivate::get(static_cast<QWidget*>(o))->data.in_destructor;
}

}  // namespace

// A QObject starts with its table pointer and holds its private data, whose
// back pointer leads to the object again, and whose destruction has not
// begun: freed memory that still holds a destroyed object fails the last
// test. Only read, never through the object, and not as the object.
bool ProbeQObject(const void* p)
{
    const DataLayout& layout = Layout();
    if (layout.dataInObject < 0 || !layout.wasDeletedMask) return false;
    if (!Readable(p, size_t(layout.dataInObject) + sizeof(void*))) return false;
    if (!Readable(ReadWord(p), sizeof(void*))) return false;
    const char* data = static_cast<const char*>(ReadWord(static_cast<const char*>(p) + layout.dataInObject));
    const size_t reach = size_t(std::max(layout.objectInData, layout.flagsInData)) + sizeof(void*);
    if (!Readable(data, reach)) return false;
    if (ReadWord(data + layout.objectInData) != p) return false;
    const auto flags = static_cast<unsigned>(reinterpret_cast<uintptr_t>(ReadWord(data + layout.flagsInData)));
    if (flags & layout.wasDeletedMask) return false;
    // Memory can point back at itself by chance (a stack that holds copies of
    // its own addresses): the class its table names must be a QObject. A
    // class built without type information names none and cannot be told.
    const void* type = TypeAt(p);
    return type != kNoType && (!type || DerivesFrom(type, typeid(QObject)));
}

bool CopyReadable(const void* p, void* out, size_t size)
{
    if (!Readable(p, size)) return false;
    CopyBytes(p, out, size);
    return true;
}

bool MayBeQObject(const void* p)
{
    if (!p) return false;
    switch (winplat_QObjectState(p)) {
    case WINPLAT_QOBJECT_GONE: return false;
    case WINPLAT_QOBJECT_LIVE: return true;
    case WINPLAT_QOBJECT_UNKNOWN: break;
    }
    return ProbeQObject(p);
}

HRESULT LiveQObjectHere(const void* p, WINPLAT_QOBJECT_STATE state, QObject** out)
{
    *out = nullptr;
    if (!p) return E_POINTER;
    switch (state) {
    case WINPLAT_QOBJECT_GONE: return E_INVALIDARG;
    case WINPLAT_QOBJECT_UNKNOWN:
        if (!ProbeQObject(p)) return E_POINTER;
        break;
    case WINPLAT_QOBJECT_LIVE: break;
    }
    QObject* o = static_cast<QObject*>(const_cast<void*>(p));
    if (Dying(o)) return E_INVALIDARG;
    *out = o;
    return S_OK;
}

HRESULT LiveQObjectHere(const void* p, QObject** out)
{
    *out = nullptr;
    if (!p) return E_POINTER;
    return LiveQObjectHere(p, winplat_QObjectState(p), out);
}

// A sanitizer's allocator answers for its own blocks; its runtime is present
// only in such a process.
extern "C" int __sanitizer_get_ownership(const volatile void* p) __attribute__((weak));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));

namespace {

// The C library's block header is the size word before the block, its low
// bits flags; the next block's size word says whether this one is in use. A
// block in a thread's cache stays "in use" there but holds the cache's key in
// its second word, and one in a fast list holds a list link where its table
// was. A block freed after a free neighbour before it was joined to it: its
// own header is left as it was, but the neighbour's size now reaches past it.
constexpr uintptr_t kPrevInUse = 1, kMapped = 2, kFlagBits = 7;
constexpr size_t kLeastBlock = 32;

// The cache's key, seen in a block of ours freed into it; 0 where no cache
// took it (the word is cleared first, so a leftover is not taken for a key).
// Reading the freed block is the point here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
uintptr_t CacheKey()
{
    static const uintptr_t key = [] {
        auto* block = static_cast<uintptr_t*>(std::malloc(kLeastBlock - sizeof(void*)));
        if (!block) return uintptr_t(0);
        static_cast<volatile uintptr_t*>(block)[1] = 0;  // kept: a store before free is otherwise dropped
        const auto second = reinterpret_cast<uintptr_t>(block + 1);
        std::free(block);
        return reinterpret_cast<uintptr_t>(ReadWord(reinterpret_cast<const void*>(second)));
    }();
    return key;
}
#pragma GCC diagnostic pop

bool LibraryBlockInUse(const void* p)
{
    const char* at = static_cast<const char*>(p);
    if (reinterpret_cast<uintptr_t>(p) % (2 * sizeof(void*)) != 0 || !Readable(at - 2 * sizeof(void*), 4 * sizeof(void*)))
        return false;
    const auto head = reinterpret_cast<uintptr_t>(ReadWord(at - sizeof(void*)));
    const size_t size = head & ~kFlagBits;
    if (size < kLeastBlock || size > (size_t(1) << 40)) return false;
    const uintptr_t key = CacheKey();
    if (key && reinterpret_cast<uintptr_t>(ReadWord(at + sizeof(void*))) == key) return false;
    if (!(head & (kPrevInUse | kMapped))) {
        const auto before = reinterpret_cast<uintptr_t>(ReadWord(at - 2 * sizeof(void*)));
        const char* neighbour = at - 2 * sizeof(void*) - before;
        if (before < kLeastBlock || before > (size_t(1) << 40) || !Readable(neighbour + sizeof(void*), sizeof(void*)))
            return false;
        if ((reinterpret_cast<uintptr_t>(ReadWord(neighbour + sizeof(void*))) & ~kFlagBits) != before) return false;
    }
    // A mapped block is given back to the system when freed: unreadable then.
    if (head & kMapped) return true;
    const char* next = at - 2 * sizeof(void*) + size;
    return Readable(next + sizeof(void*), sizeof(void*)) &&
           (reinterpret_cast<uintptr_t>(ReadWord(next + sizeof(void*))) & kPrevInUse) != 0;
}

bool HeapBlockInUse(const void* p)
{
    if (__sanitizer_get_ownership) {
        // Asked in this order: a block the allocator does not own is an error to the size query.
        return __sanitizer_get_ownership(p) && (!__sanitizer_get_allocated_size || __sanitizer_get_allocated_size(p) != 0);
    }
    return LibraryBlockInUse(p);
}

}  // namespace

bool ProbeHeapBlock(const void* p) { return p && HeapBlockInUse(p); }

bool ProbeHeapObject(const void* p, const std::type_info& base)
{
    if (!ProbeHeapBlock(p)) return false;
    const void* type = TypeAt(p);
    return type != kNoType && (!type || DerivesFrom(type, base));
}

}  // namespace Quellmar
