// The test whether a raw pointer is a live QObject, made without touching
// memory that may not be there.
#include <QObject>
#include <QPointer>
#include <QScopedPointer>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "HelperUtilities.h"

namespace {

// Where a QObject keeps its private data, and where that data points back
// to the object; measured on a real object once.
struct DataLayout {
    std::ptrdiff_t dataInObject;
    std::ptrdiff_t objectInData;
};

class DataPeek : public QObject
{
public:
    static const DataLayout& Layout()
    {
        static const DataLayout layout = [] {
            QObject probe;
            auto member = &DataPeek::d_ptr;
            const QScopedPointer<QObjectData>& d = probe.*member;
            return DataLayout{
                reinterpret_cast<const char*>(&d) - reinterpret_cast<const char*>(&probe),
                reinterpret_cast<const char*>(&d->q_ptr) - reinterpret_cast<const char*>(d.data())};
        }();
        return layout;
    }
    // The private data of an object known to be there.
    static const QObjectData* DataOf(void* p)
    {
        auto member = &DataPeek::d_ptr;
        return (static_cast<QObject*>(p)->*member).data();
    }
};

// Reads a pointer-sized word that the probe found readable. Not instrumented:
// the word may lie beyond what a sanitizer knows as the object.
__attribute__((no_sanitize("address", "undefined"))) void* ReadWord(const void* at)
{
    unsigned char bytes[sizeof(void*)];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<const unsigned char*>(at)[i];
    void* word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool Readable(const void* p, size_t bytes) { return p && !::IsBadReadPtr(p, bytes); }

// Objects found live lately, each under a guarded pointer that Qt clears when
// the object goes: a pointer met again costs no memory probe (a probe is a
// system call or more).
class RecentObjects
{
public:
    bool Contains(void* p)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Entry& e = m_entries[Slot(p)];
        return e.pointer == p && e.guard.data() == p && !DataPeek::DataOf(p)->wasDeleted;
    }
    void Add(void* p)
    {
        const QPointer<QObject> guard(static_cast<QObject*>(p));
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries[Slot(p)] = Entry{p, guard};
    }

private:
    struct Entry {
        void* pointer = nullptr;
        QPointer<QObject> guard;
    };
    static size_t Slot(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 4) % kSlots; }

    static constexpr size_t kSlots = 64;
    std::mutex m_lock;
    Entry m_entries[kSlots];
};

RecentObjects g_recentObjects;

// The probe itself: a QObject starts with its table pointer and holds its
// private data, whose back pointer leads to the object again. Only then is it
// safe to ask the object itself.
VARIANT_BOOL ProbeObject(void* p)
{
    const DataLayout& layout = DataPeek::Layout();
    if (!Readable(p, size_t(layout.dataInObject) + sizeof(void*))) return VARIANT_FALSE;
    const void* table = ReadWord(p);
    if (!Readable(table, sizeof(void*))) return VARIANT_FALSE;
    const void* data = ReadWord(static_cast<const char*>(p) + layout.dataInObject);
    if (!Readable(data, size_t(layout.objectInData) + sizeof(void*))) return VARIANT_FALSE;
    if (ReadWord(static_cast<const char*>(data) + layout.objectInData) != p) return VARIANT_FALSE;
    // An object inside its destructor is no longer live (and Qt must not be
    // asked to guard it).
    if (static_cast<const QObjectData*>(data)->wasDeleted) return VARIANT_FALSE;
    try {
        return QObject::staticMetaObject.cast(static_cast<QObject*>(p)) ? VARIANT_TRUE : VARIANT_FALSE;
    } catch (...) {
        return VARIANT_FALSE;
    }
}

}  // namespace

VARIANT_BOOL IsQObjectPointer(void* p)
{
    if (!p) return VARIANT_FALSE;
    if (g_recentObjects.Contains(p)) return VARIANT_TRUE;
    if (ProbeObject(p) == VARIANT_FALSE) return VARIANT_FALSE;
    g_recentObjects.Add(p);
    return VARIANT_TRUE;
}
