// The test whether a raw pointer is a live QObject, made without touching
// memory that may not be there.
#include <QObject>
#include <QScopedPointer>

#include <cstddef>
#include <cstring>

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

}  // namespace

VARIANT_BOOL IsQObjectPointer(void* p)
{
    // A QObject starts with its table pointer and holds its private data,
    // whose back pointer leads to the object again. Only then is it safe to
    // ask the object itself.
    const DataLayout& layout = DataPeek::Layout();
    if (!Readable(p, size_t(layout.dataInObject) + sizeof(void*))) return VARIANT_FALSE;
    const void* table = ReadWord(p);
    if (!Readable(table, sizeof(void*))) return VARIANT_FALSE;
    const void* data = ReadWord(static_cast<const char*>(p) + layout.dataInObject);
    if (!Readable(data, size_t(layout.objectInData) + sizeof(void*))) return VARIANT_FALSE;
    if (ReadWord(static_cast<const char*>(data) + layout.objectInData) != p) return VARIANT_FALSE;
    try {
        return QObject::staticMetaObject.cast(static_cast<QObject*>(p)) ? VARIANT_TRUE : VARIANT_FALSE;
    } catch (...) {
        return VARIANT_FALSE;
    }
}

