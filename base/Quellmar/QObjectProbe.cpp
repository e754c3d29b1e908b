#include "Quellmar/QObjectProbe.h"
#include "Quellmar/ReadableCopy.h"

#include <QObject>
#include <QTimer>
#include <QWidget>
#include <private/qobject_p.h>
#include <private/qwidget_p.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    const void* qobject;
};

const TypeKinds& Kinds()
{
    static const TypeKinds kinds{*reinterpret_cast<void* const*>(&typeid(QTimer)),
                                 *reinterpret_cast<void* const*>(&typeid(QWidget)), &typeid(QObject)};
    return kinds;
}

// Whether the type_info at ti is QObject's or that of a class derived from
// it, read only where readable.
bool DerivesFromQObject(const void* ti, int depth = 0)
{
    const TypeKinds& kinds = Kinds();
    if (ti == kinds.qobject) return true;
    if (depth > 32 || !Readable(ti, 2 * sizeof(void*))) return false;
    const void* kind = ReadWord(ti);
    const char* at = static_cast<const char*>(ti);
    if (kind == kinds.oneBase) return Readable(at + 16, sizeof(void*)) && DerivesFromQObject(ReadWord(at + 16), depth + 1);
    if (kind != kinds.manyBases || !Readable(at + 16, 8)) return false;
    const auto count = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ReadWord(at + 16)) >> 32);
    if (count > 64 || !Readable(at + 24, size_t(count) * 16)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (DerivesFromQObject(ReadWord(at + 24 + 16 * i), depth + 1)) return true;
    return false;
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
    const char* table = static_cast<const char*>(ReadWord(p));
    if (!Readable(table - sizeof(void*), sizeof(void*))) return false;
    const void* type = ReadWord(table - sizeof(void*));
    return !type || DerivesFromQObject(type);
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

}  // namespace Quellmar
