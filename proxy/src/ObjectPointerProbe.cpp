// Whether a raw pointer is a live QObject. The process's live-object table
// answers for every object made after it; an older object is probed without
// touching memory that may not be there.
#include <QObject>
#include <QWidget>
#include <private/qobject_p.h>
#include <private/qwidget_p.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <winplat/qobjects.h>

#include "GuiThread.h"
#include "ObjectQueries.h"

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

// Reads a pointer-sized word that the probe found readable. Not instrumented:
// the word may lie beyond what a sanitizer knows as the object.
__attribute__((no_sanitize("address", "undefined", "thread"))) void* ReadWord(const void* at)
{
    unsigned char bytes[sizeof(void*)];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<const volatile unsigned char*>(at)[i];
    void* word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A QObject starts with its table pointer and holds its private data, whose
// back pointer leads to the object again, and whose destruction has not
// begun: freed memory that still holds a destroyed object fails the last
// test. Only read, never through the object, and not as the object.
bool ProbeObject(const void* p)
{
    const DataLayout& layout = Layout();
    if (layout.dataInObject < 0 || !layout.wasDeletedMask) return false;
    if (!gui::Readable(p, size_t(layout.dataInObject) + sizeof(void*))) return false;
    if (!gui::Readable(ReadWord(p), sizeof(void*))) return false;
    const char* data = static_cast<const char*>(ReadWord(static_cast<const char*>(p) + layout.dataInObject));
    const size_t reach = size_t(std::max(layout.objectInData, layout.flagsInData)) + sizeof(void*);
    if (!gui::Readable(data, reach)) return false;
    if (ReadWord(data + layout.objectInData) != p) return false;
    const auto flags = static_cast<unsigned>(reinterpret_cast<uintptr_t>(ReadWord(data + layout.flagsInData)));
    return !(flags & layout.wasDeletedMask);
}

// Refuses an object whose destruction has begun (a widget's before QObject's).
bool Dying(QObject* o)
{
    if (QObjectPrivate::get(o)->wasDeleted) return true;
    return o->isWidgetType() && QWidgetPrivate::get(static_cast<QWidget*>(o))->data.in_destructor;
}

}  // namespace

namespace {

// LiveObjectHere with the table's answer for p already taken.
HRESULT LiveObjectHereIn(const void* p, WINPLAT_QOBJECT_STATE state, QObject** out)
{
    switch (state) {
    case WINPLAT_QOBJECT_GONE: return E_INVALIDARG;
    case WINPLAT_QOBJECT_UNKNOWN:
        if (!ProbeObject(p)) return E_POINTER;
        break;
    case WINPLAT_QOBJECT_LIVE: break;
    }
    QObject* o = static_cast<QObject*>(const_cast<void*>(p));
    if (Dying(o)) return E_INVALIDARG;
    *out = o;
    return S_OK;
}

}  // namespace

HRESULT gui::LiveObjectHere(const void* p, QObject** out)
{
    *out = nullptr;
    if (!p) return E_POINTER;
    return LiveObjectHereIn(p, winplat_QObjectState(p), out);
}

VARIANT_BOOL IsQObjectPointer(void* p)
{
    if (!p) return VARIANT_FALSE;
    const WINPLAT_QOBJECT_STATE state = winplat_QObjectState(p);
    switch (state) {
    case WINPLAT_QOBJECT_GONE: return VARIANT_FALSE;
    case WINPLAT_QOBJECT_LIVE:
        // Its own thread can tell a dying object too; others take the table's word.
        if (gui::OnGuiThread()) {
            QObject* o = nullptr;
            return SUCCEEDED(LiveObjectHereIn(p, state, &o)) ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return VARIANT_TRUE;
    case WINPLAT_QOBJECT_UNKNOWN: break;
    }
    return ProbeObject(p) ? VARIANT_TRUE : VARIANT_FALSE;
}
