// Where a member runs: QObjects on their own thread and only while alive
// there, value classes that read a model or document or hold a font on the
// application's thread, UI on the GUI thread; and the dispatch call a member
// serves, known also on the thread the call was handed to.
#pragma once

#include <windows.h>

#include <QtCore/QObject>

#include <new>
#include <type_traits>
#include <vector>

#include <winplat/extents.h>

class QModelIndex;
class QPersistentModelIndex;
class QItemSelection;
class QTextCursor;
class QTextBlock;
class QTextFragment;
class QTextDocumentFragment;
class QTextTableCell;
class QTextLayout;
class QTextLine;
class QTextInlineObject;
class QFont;
class QFontInfo;
class QFontMetrics;
class QFontMetricsF;
class QPainter;

namespace kvqt::members {

// Whether o may be read now on this thread: not destroyed, not being destroyed.
// Only on o's own thread.
bool ObjectAliveHere(const QObject* o) noexcept;
// Whether o is alive and this is its thread.
bool ObjectLivesHere(const QObject* o) noexcept;
// Whether there is an application object and this is its thread.
bool OnApplicationThreadNow() noexcept;
// Every object of the object table that lives on this thread and is a type
// (or inherits it), wherever it sits, for what no parent leads to. Objects
// made before the table began are not among them. Throws std::bad_alloc.
std::vector<QObject*> ObjectsHere(const QMetaObject& type);

// Appends to out each address that each(visit, context), one of the
// platform's walks of objects, visits; its answer. Throws std::bad_alloc,
// none missed silently.
template <class Each>
bool ObjectsVisited(std::vector<QObject*>& out, Each each)
{
    struct Seen {
        std::vector<QObject*>& out;
        bool failed = false;
    } seen{out};
    const BOOL read = each(
        [](void* p, void* context) -> BOOL {
            auto* s = static_cast<Seen*>(context);
            try {
                s->out.push_back(static_cast<QObject*>(p));
                return TRUE;
            } catch (...) {
                s->failed = true;
                return FALSE;
            }
        },
        &seen);
    if (seen.failed) throw std::bad_alloc();
    return read;
}

// Value classes whose members read or change a model (a QObject): they run on
// the application's thread, where the models live, as the members of QObjects
// run on theirs.
template <class Q>
struct ReadsModel : std::false_type {};
template <>
struct ReadsModel<QModelIndex> : std::true_type {};
template <>
struct ReadsModel<QPersistentModelIndex> : std::true_type {};
template <>
struct ReadsModel<QItemSelection> : std::true_type {};
// Cursors, blocks, fragments and cells read and change a rich-text document
// (a QObject) through its private data.
template <>
struct ReadsModel<QTextCursor> : std::true_type {};
template <>
struct ReadsModel<QTextBlock> : std::true_type {};
template <>
struct ReadsModel<QTextFragment> : std::true_type {};
template <>
struct ReadsModel<QTextTableCell> : std::true_type {};
// A document fragment holds a document of its own (a QObject of the thread
// that made it) that its members extend: made and read on the application's
// thread (its static makers run there too).
template <>
struct ReadsModel<QTextDocumentFragment> : std::true_type {};
// A block's layout is the document's (QTextBlock_layout hands it out), and
// lines and inline objects read their layout: as the document's handles.
template <>
struct ReadsModel<QTextLayout> : std::true_type {};
template <>
struct ReadsModel<QTextLine> : std::true_type {};
template <>
struct ReadsModel<QTextInlineObject> : std::true_type {};

// Value classes that hold a font and resolve it: they run on the application's
// thread too. A copy of a font shares its data with the application's fonts,
// and resolving it makes and drops font engines in the calling thread's font
// cache, whose faces belong to that thread: an engine dropped on another
// thread than the one that made it leaves the first thread's faces holding a
// freed one (the next text laid out there crashes). A painter holds its
// state's font and resolves it to draw and measure text.
template <class Q>
struct HoldsFont : std::false_type {};
template <>
struct HoldsFont<QFont> : std::true_type {};
template <>
struct HoldsFont<QFontInfo> : std::true_type {};
template <>
struct HoldsFont<QFontMetrics> : std::true_type {};
template <>
struct HoldsFont<QFontMetricsF> : std::true_type {};
template <>
struct HoldsFont<QPainter> : std::true_type {};

// Value classes whose members, destructor included, run on the application's thread.
template <class Q>
inline constexpr bool kOnApplicationThread = ReadsModel<Q>::value || HoldsFont<Q>::value;

// Runs fn(ctx) on o's thread after checking there that o is alive: directly
// when already there, else through the window-thread executor. E_INVALIDARG
// for a destroyed object; RPC_E_WRONG_THREAD when its thread cannot be reached.
HRESULT OnObjectThread(QObject* o, HRESULT (*fn)(void*), void* ctx) noexcept;
// Runs fn(ctx) on the application object's thread (here when there is none).
HRESULT OnApplicationThread(HRESULT (*fn)(void*), void* ctx) noexcept;
// OnApplicationThread for what needs the application (the GUI thread):
// E_UNEXPECTED without one.
HRESULT OnGuiThread(HRESULT (*fn)(void*), void* ctx) noexcept;

namespace detail {

// The dispatch call serving the member of wrapper that starts on this thread
// (also on the thread a call was handed to), or null for a direct caller.
const winplat_InvokeFrame* CallerFrame(const IDispatch* wrapper) noexcept;

}  // namespace detail

}  // namespace kvqt::members
