// What every wrapper member shares: unwrapping exposer arguments, refusing
// calls that Qt cannot take, and handing results back (scalars, raw
// pointers, objects and heap copies through the manager's CreateWrapper).
//
// A member is one call:
//   Call(this, Copy(r, u"QString"), [](QString& s, QByteArray& b) { return s.append(b); }, Ref<QByteArray>(p))
// The body receives the instance (Static: none) and then each argument, object
// arguments unwrapped (Ref<T>: T&, Ptr<T>: T*, In<T>/Out<T>: scalar references), plain
// values as they came. Require() inside a body refuses the call before Qt runs.
#pragma once

#include <windows.h>

#include <QtCore/QFlags>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <climits>
#include <cstdint>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <winplat/extents.h>
#include <winplat/qobjects.h>

#include "Quellmar/QObjectProbe.h"
#include "StaticWrappersManager.h"
#include "kvQtWrappersInterfaces.h"

class QPaintDevice;
class QLayoutItem;
class QListWidgetItem;
class QTableWidgetItem;
class QTreeWidgetItem;
class QTreeWidgetItemIterator;
class QStandardItem;
class QModelIndex;
class QPersistentModelIndex;
class QItemSelection;
class QTextCursor;
class QTextBlock;
class QTextFragment;
class QTextTableCell;

namespace kvqt::members {

// ---- class identity of object arguments ------------------------------------

// The wrapper index of the class whose C++ type is T (KV_WRAPPER_TYPE in the
// generated wrapper_types.h). Not defined for a class without a wrapper: an
// object argument of such a class does not compile.
template <class T>
struct WrapperClass;

template <class T>
struct IsFlags : std::false_type {};
template <class E>
struct IsFlags<QFlags<E>> : std::true_type {};

// Whether an exposer of wrapper class cls may stand for class base: the same
// class, or one derived from it by the exposer data (its level chains, also
// where a chain is shortened).
bool ClassAccepts(unsigned cls, unsigned base) noexcept;
// Whether wrapper class cls wraps a QObject-derived class.
bool IsQObjectClass(unsigned cls) noexcept;
// Whether wrapper class cls is a QFlags instance (one 32-bit integer).
bool IsFlagsClass(unsigned cls) noexcept;

// Whether o may be read now on this thread: not destroyed, not being destroyed.
// Only on o's own thread.
bool ObjectAliveHere(const QObject* o) noexcept;
// Whether o is alive and this is its thread.
bool ObjectLivesHere(const QObject* o) noexcept;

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

// A block or fragment holds its document's private data without keeping the
// document alive: each one handed out (and each cursor) records its
// document, so that LiveHandle can tell a handle kept past the document.
void NoteHandle(const QTextCursor& cursor) noexcept;
void NoteHandle(const QTextBlock& block) noexcept;
void NoteHandle(const QTextFragment& fragment) noexcept;
template <class T>
inline void NoteHandle(const T&) noexcept {}
// The handle itself when Qt may read it here: none (no document), or one of
// a recorded document alive on this thread whose block or fragment is still
// in that document. Else the call is refused (E_INVALIDARG).
QTextBlock& LiveHandle(QTextBlock& block);
QTextFragment& LiveHandle(QTextFragment& fragment);

// The instance of an exposer of class cls as a T*, or null where the exposer
// holds no T. QObject classes are judged by the instance's meta-object,
// others by the exposer data; a secondary base is reached through the class
// that has it.
void* AsPaintDevice(void* instance, unsigned cls) noexcept;
void* AsLayoutItem(void* instance, unsigned cls) noexcept;

// ---- items of item widgets and models ------------------------------------

// The items of Qt's item widgets and of the standard item model are no
// QObjects: they live and die with the widget or model that holds them (or
// belong to nobody once taken out or cloned), and an iterator over a tree
// with its tree. Their members, and such items given as arguments, are
// served on the holder's thread and only while the item is live.
enum class ItemKind { None, List, Table, Tree, TreeIterator, Standard };
template <class T>
inline constexpr ItemKind kItemKind = ItemKind::None;
template <>
inline constexpr ItemKind kItemKind<QListWidgetItem> = ItemKind::List;
template <>
inline constexpr ItemKind kItemKind<QTableWidgetItem> = ItemKind::Table;
template <>
inline constexpr ItemKind kItemKind<QTreeWidgetItem> = ItemKind::Tree;
template <>
inline constexpr ItemKind kItemKind<QTreeWidgetItemIterator> = ItemKind::TreeIterator;
template <>
inline constexpr ItemKind kItemKind<QStandardItem> = ItemKind::Standard;

// Runs fn(ctx) on the thread of what holds item, after checking there that
// item is a live item of its kind: E_INVALIDARG when it is not.
HRESULT OnItemThread(ItemKind kind, const void* item, HRESULT (*fn)(void*), void* ctx) noexcept;
// Whether item is a live item of its kind. Only on its holder's thread
// (inside OnItemThread or a member of the widget or model); false elsewhere.
bool ItemAliveHere(ItemKind kind, const void* item) noexcept;

template <class T>
T* Convert(void* instance, unsigned cls) noexcept
{
    if constexpr (std::is_base_of_v<QObject, T>) {
        if (!IsQObjectClass(cls)) return nullptr;
        auto* o = static_cast<QObject*>(instance);
        // An object older than the table is probed before its class is read.
        if (!Quellmar::MayBeQObject(o)) return nullptr;
        return o->metaObject()->inherits(&T::staticMetaObject) ? static_cast<T*>(o) : nullptr;
    } else if constexpr (std::is_same_v<T, QPaintDevice>) {
        return static_cast<T*>(AsPaintDevice(instance, cls));
    } else if constexpr (std::is_same_v<T, QLayoutItem>) {
        return static_cast<T*>(AsLayoutItem(instance, cls));
    } else if constexpr (IsFlags<T>::value) {
        return IsFlagsClass(cls) ? static_cast<T*>(instance) : nullptr;
    } else if constexpr (kItemKind<T> != ItemKind::None) {
        return ClassAccepts(cls, WrapperClass<T>::kIndex) && ItemAliveHere(kItemKind<T>, instance)
                   ? static_cast<T*>(instance)
                   : nullptr;
    } else {
        return ClassAccepts(cls, WrapperClass<T>::kIndex) ? static_cast<T*>(instance) : nullptr;
    }
}

// ---- refusals ----------------------------------------------------------------

// Thrown by a body before it calls Qt; the member returns hr.
struct Refusal {
    HRESULT hr;
};

inline void Require(bool ok, HRESULT hr = E_INVALIDARG)
{
    if (!ok) throw Refusal{hr};
}

// 0 <= i < size
inline bool InRange(qint64 i, qint64 size) noexcept { return i >= 0 && i < size; }
// A number base that Qt's conversions accept (0: from the text's prefix).
inline bool ValidParseBase(int base) noexcept { return base == 0 || (base >= 2 && base <= 36); }
inline bool ValidFormatBase(int base) noexcept { return base >= 2 && base <= 36; }
// A pointer with a count of elements Qt reads from it: null only with none.
inline bool ValidSpan(const void* p, int count) noexcept { return p || count == 0; }

// Checked arguments: each refuses the call (E_INVALIDARG) when Qt would
// assert, crash or read outside its data with it, else gives it back.
inline int FormatBase(int base) { Require(ValidFormatBase(base)); return base; }
inline int ParseBase(int base) { Require(ValidParseBase(base)); return base; }
// An index into size elements that Qt reads without a check.
inline int At(qint64 i, qint64 size) { Require(InRange(i, size)); return int(i); }
// A value of enumeration E that Qt uses as an index into a table, or keeps
// in a bit field where more bits would spill into its neighbours:
// 0 <= v < end, or first <= v < end.
template <class E>
E Enum(qint64 v, qint64 end) { return E(At(v, end)); }
template <class E>
E Enum(qint64 v, qint64 first, qint64 end) { Require(v >= first && v < end); return E(v); }
// A value of E that Qt ORs into a word beside other fields: no bit outside mask.
template <class E>
E Field(qint64 v, qint64 mask) { Require((v & ~mask) == 0); return E(v); }
// One button of a message box: none, one standard button (up to Qt's last,
// 0x08000000) or one of Qt's older small button numbers, each with or without
// the default and escape flags (0x300). Qt makes no button of a combination or
// of a bit past its last, and a box without buttons ignores every attempt to
// close it.
inline int MessageButton(qint64 v)
{
    const qint64 button = v & ~qint64(0x300);
    Require(v >= 0 && v <= INT_MAX && (button < 0x100 || ((button & (button - 1)) == 0 && button <= 0x08000000)));
    return int(v);
}
// A position that Qt may read (0 beyond the end) or write (growing the
// string to it) but never before the start; one past it must still be an int.
inline int Position(qint64 i) { Require(i >= 0 && i < INT_MAX); return int(i); }
// A count of elements that Qt reads or replaces.
inline int Count(qint64 n) { Require(n >= 0 && n <= INT_MAX); return int(n); }
// An insertion at pos of n elements: Qt pads up to pos, so the end must fit an int.
inline int Insertion(qint64 pos, qint64 n) { Require(pos + (n > 0 ? n : 0) < INT_MAX); return int(pos); }
// A number of digits for Qt's floating-point formatting: Qt asserts or
// allocates without bound far beyond what a double has (-1: shortest form).
inline int Precision(qint64 p) { Require(p >= -1 && p <= 1000); return int(p); }
// A number of rows or columns of `across` cells each that Qt allocates at
// once (one vector entry of up to 16 bytes per cell; a vector holds less
// than 2^31 bytes). Negative counts pass: Qt ignores them.
inline constexpr qint64 kMaxCells = qint64(1) << 26;
inline int Extent(qint64 n, qint64 across = 1)
{
    Require(n <= kMaxCells && (n <= 0 || n * (across > 1 ? across : 1) <= kMaxCells));
    return int(n);
}
// A pointer Qt reads count elements from (count < 0: up to a zero element):
// null only with none, never more than is known to lie there (Readable).
template <class T>
bool Readable(const T* p, qint64 count) noexcept;
template <class T>
T* Span(T* p, qint64 count)
{
    Require(Readable(p, count));
    return p;
}
// An object argument that Qt dereferences without a check.
template <class T>
T* NotNull(T* p) { Require(p != nullptr, E_POINTER); return p; }
// An object to be placed under parent: never parent itself or one of its
// ancestors (the cycle would make every walk up the tree endless).
template <class T>
T* Adopted(const QObject& parent, T* child)
{
    for (const QObject* o = &parent; o; o = o->parent()) Require(o != child);
    return child;
}
// qt_metacall of Q's own: Qt hands the argument array to the method it runs,
// and a script's array is nothing Qt may read or write. Only the invocation of
// a public method without parameters or result that is no signal (a faked one
// misleads the application's listeners) and not deleteLater (the application
// deletes its objects itself).
void RequireMethodWithoutArguments(const QMetaObject& meta, LONG call, int id);
template <class Q>
int MetaCall(Q& s, LONG call, int id, void** args)
{
    RequireMethodWithoutArguments(Q::staticMetaObject, call, id);
    return s.Q::qt_metacall(QMetaObject::Call(call), id, args);
}

// Items that belong to nobody (taken out of their holder, or cloned) are
// known by the calls that made them so: Orphan(item) counts an item result
// among them. Adopt(item) is an item argument its callee takes over: only
// such an item (else the call is refused, E_INVALIDARG), which then counts as
// its new holder's; two holders would both delete it.
void NoteOrphan(ItemKind kind, const void* item) noexcept;
// Whether item was counted among them; it no longer is.
bool TakeOrphan(ItemKind kind, const void* item) noexcept;
template <class T>
T* Orphan(T* item) noexcept
{
    if (item) NoteOrphan(kItemKind<T>, item);
    return item;
}
template <class L>
L Orphans(L items) noexcept
{
    for (auto* item : std::as_const(items)) Orphan(item);
    return items;
}
template <class T>
T* Adopt(T* item)
{
    if (item && !TakeOrphan(kItemKind<T>, item)) throw Refusal{E_INVALIDARG};
    return item;
}

// ---- item models -------------------------------------------------------------

// An index argument of a view or selection model over `model`: invalid (the
// root) or an index of that model. An index of another model is refused: Qt
// would read it through a model it does not belong to, perhaps one deleted since.
template <class I, class M>
const I& OfModel(const I& index, const M* model)
{
    Require(!index.isValid() || index.model() == model);
    return index;
}
// An index whose model may be read here: none, or one alive on this thread.
template <class I>
const I& LiveModel(const I& index)
{
    Require(!index.model() || ObjectLivesHere(index.model()));
    return index;
}
// Row (column) i of the items under parent in model; none without a model.
template <class M, class I>
int ModelRow(qint64 i, const M* model, const I& parent)
{
    Require(model != nullptr);
    return At(i, model->rowCount(OfModel(parent, model)));
}
template <class M, class I>
int ModelColumn(qint64 i, const M* model, const I& parent)
{
    Require(model != nullptr);
    return At(i, model->columnCount(OfModel(parent, model)));
}

// ---- object arguments --------------------------------------------------------

// Holds the references to the argument exposers a member took; releases them
// newest first. The plug-in's own exposers are held by the caller for the call.
class Args
{
public:
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    ~Args()
    {
        while (m_count)
            if (IkvInstanceProxy* held = m_held[--m_count]) held->Release();
    }

    // The instance of exposer d and the wrapper index of the exposer's class:
    // E_POINTER for null, E_INVALIDARG for an object that is not an exposer
    // of this plug-in, else what GetInstance answers.
    HRESULT Take(IDispatch* d, void** instance, unsigned* cls) noexcept;

private:
    static constexpr unsigned kMax = 16;
    // Only the first m_count are set: every member call makes one, most take no argument.
    IkvInstanceProxy* m_held[kMax];
    unsigned m_count = 0;
};

// A member whose Qt body never uses its argument (qt_check_for_QOBJECT_macro
// is a compile-time check): the argument, any exposer of this plug-in, is
// only unwrapped and given back.
inline HRESULT UnwrapOnly(IDispatch* arg) noexcept
{
    Args args;
    void* instance = nullptr;
    unsigned cls = 0;
    return args.Take(arg, &instance, &cls);
}

// By value or by reference: a live instance of T is needed. A QFlags value
// is the integer its exposer holds.
template <class T>
struct Ref {
    explicit Ref(IDispatch* d) : d(d) {}
    IDispatch* d;
    T* p = nullptr;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        unsigned cls = 0;
        HRESULT hr = args.Take(d, &instance, &cls);
        if (FAILED(hr)) return hr;
        if (!instance) return E_POINTER;
        p = Convert<T>(instance, cls);
        return p ? hr : E_INVALIDARG;
    }
    T& Get() noexcept { return *p; }
};

// A pointer parameter: a null argument, or an exposer over null, passes null.
template <class T>
struct Ptr {
    explicit Ptr(IDispatch* d) : d(d) {}
    IDispatch* d;
    T* p = nullptr;
    HRESULT Unwrap(Args& args) noexcept
    {
        if (!d) return S_OK;
        void* instance = nullptr;
        unsigned cls = 0;
        HRESULT hr = args.Take(d, &instance, &cls);
        if (FAILED(hr) || !instance) return hr;
        p = Convert<T>(instance, cls);
        return p ? hr : E_INVALIDARG;
    }
    T* Get() noexcept { return p; }
};

// A bool* out-flag over the caller's 32-bit variable, written whole (0 or 1)
// after the call; null passes null.
struct OkFlag {
    explicit OkFlag(LONG* out) : out(out) {}
    LONG* out;
    bool value = false;
    HRESULT Unwrap(Args&) noexcept { return S_OK; }
    bool* Get() noexcept { return out ? &value : nullptr; }
    void Finish() noexcept
    {
        if (out) *out = value ? 1 : 0;
    }
};

// A scalar const T& parameter typed as a pointer: the value is read once
// before the call; null is E_POINTER.
template <class T>
struct In {
    explicit In(T* in) : in(in) {}
    T* in;
    T value{};
    HRESULT Unwrap(Args&) noexcept
    {
        if (!in) return E_POINTER;
        value = *in;
        return S_OK;
    }
    const T& Get() noexcept { return value; }
};

// A scalar T& out-parameter: Qt writes the caller's variable; null is E_POINTER.
template <class T>
struct Out {
    explicit Out(T* out) : out(out) {}
    T* out;
    HRESULT Unwrap(Args&) noexcept { return out ? S_OK : E_POINTER; }
    T& Get() noexcept { return *out; }
};

// A scalar argument as the parameter's own type (a pointer from an untyped one).
template <class T, class A>
T As(const A& a) noexcept
{
    if constexpr (std::is_pointer_v<T> && std::is_pointer_v<A>)
        return static_cast<T>(const_cast<void*>(static_cast<const void*>(a)));
    else
        return static_cast<T>(a);
}

namespace detail {

template <class S, class = void>
struct IsSpec : std::false_type {};
template <class S>
struct IsSpec<S, std::void_t<decltype(std::declval<S&>().Unwrap(std::declval<Args&>()))>> : std::true_type {};

template <class S>
HRESULT UnwrapOne(Args& args, S& s) noexcept
{
    if constexpr (IsSpec<S>::value)
        return s.Unwrap(args);
    else
        return S_OK;
}

template <class S>
decltype(auto) GetOne(S& s) noexcept
{
    if constexpr (IsSpec<S>::value)
        return s.Get();
    else
        return (s);
}

template <class S>
void FinishOne(S& s) noexcept
{
    if constexpr (std::is_same_v<S, OkFlag>) s.Finish();
}

// Frees raw storage unless the object was built in it.
struct Storage {
    void* mem;
    ~Storage()
    {
        if (mem) ::operator delete(mem);
    }
};

}  // namespace detail

// ---- results -----------------------------------------------------------------

struct NoResult {
    static constexpr bool kWraps = false;
    bool Valid() const noexcept { return true; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        call();
        return S_OK;
    }
};

// A scalar written in the width of the result slot (bool: 1 or 0).
template <class T>
struct ValueResult {
    static constexpr bool kWraps = false;
    T* out;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        *out = static_cast<T>(call());
        return S_OK;
    }
};

// A scalar element written into a pointer-typed slot: widened to 64 bits as
// its own type (signed types sign-extended, unsigned ones zero-extended).
template <class T>
struct WidenedResult {
    static constexpr bool kWraps = false;
    T* out;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        using V = std::decay_t<std::invoke_result_t<F&>>;
        const V v = call();
        if constexpr (std::is_pointer_v<V>)
            *out = reinterpret_cast<T>(const_cast<void*>(static_cast<const void*>(v)));
        else if constexpr (std::is_signed_v<V> || std::is_enum_v<V>)
            *out = reinterpret_cast<T>(static_cast<intptr_t>(static_cast<qint64>(v)));
        else
            *out = reinterpret_cast<T>(static_cast<uintptr_t>(static_cast<quint64>(v)));
        return S_OK;
    }
};

// A pointer written unchanged, nothing copied.
template <class T>
struct RawResult {
    static constexpr bool kWraps = false;
    T* out;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager*, F&& call)
    {
        *out = reinterpret_cast<T>(const_cast<void*>(static_cast<const void*>(call())));
        return S_OK;
    }
};

// An object Qt owns, or a pointer into the instance: wrapped as it is.
struct ObjectResult {
    static constexpr bool kWraps = true;
    IDispatch** out;
    const WCHAR* type;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager* manager, F&& call)
    {
        void* p = const_cast<void*>(static_cast<const void*>(call()));
        return manager->CreateWrapper(type, p, out);
    }
};

// ---- heap copies ------------------------------------------------------------

// The heap copies this plug-in made for value results, with their class, and
// those whose destructor member ran (their exposers refuse later calls).
void NoteCopy(void* copy, const std::type_info& type) noexcept;
// Whether p is a copy of class type made here and not destroyed; marks it
// destroyed when `destroy` is set.
bool IsOwnCopy(void* p, const std::type_info& type, bool destroy) noexcept;
// Whether a destructor member left p unusable (cheap while none did).
bool IsDestroyedCopy(const void* p) noexcept;
// Whether p is a copy of class type made here and not destroyed; from now on
// it is not one: it was handed to an owner that will delete it.
bool TakeCopy(void* p, const std::type_info& type) noexcept;
// Calls fn(copy, ctx) under the registry's lock for each live copy of class
// type made here, until fn answers false.
void ForEachCopy(const std::type_info& type, bool (*fn)(const void* copy, void* ctx), void* ctx) noexcept;

// How many T an exposer's pointer reaches as far as the plug-in knows: to
// the end of one of its own QVector<T> copies (or, for characters, QString
// copies) when p points into one (the element addresses that data() hands
// out), else the one value an exposer holds; none for null.
template <class T>
qint64 ElementsFrom(const T* p) noexcept
{
    struct Ctx {
        const T* p;
        qint64 n;
        // false (found: stop) when p lies among size elements from first
        bool Outside(const T* first, qint64 size) noexcept
        {
            if (p < first || p >= first + size) return true;
            n = first + size - p;
            return false;
        }
    } ctx{p, p ? 1 : 0};
    if (p)
        ForEachCopy(typeid(QVector<T>), [](const void* copy, void* c) noexcept {
            const auto& v = *static_cast<const QVector<T>*>(copy);
            return static_cast<Ctx*>(c)->Outside(v.constData(), v.size());
        }, &ctx);
    if constexpr (std::is_same_v<T, QChar>) {
        if (p && ctx.n == 1)
            ForEachCopy(typeid(QString), [](const void* copy, void* c) noexcept {
                const auto& s = *static_cast<const QString*>(copy);
                return static_cast<Ctx*>(c)->Outside(s.constData(), s.size());
            }, &ctx);
    }
    return ctx.n;
}

// Whether count elements of width bytes lie from p on (count < 0: up to and
// with a zero element), by what the dispatch layer passed to the member
// running on this thread (a text, a BSTR with its terminator, its own value
// slot, the caller's by-reference variable; a raw address as far as the
// memory probes show it readable). A pointer of a direct C++ caller, or one
// that is none of the call's arguments, is trusted, as the interface's
// contract asks of such callers.
bool ArgumentReadable(const void* p, size_t width, qint64 count) noexcept;
// Whether count elements of width bytes (count < 0: up to and with a zero
// element) read at an address a script gave, as the memory probes show it.
bool AddressReadable(const void* address, size_t width, qint64 count) noexcept;

template <class T>
bool Readable(const T* p, qint64 count) noexcept
{
    if (!p) return count <= 0;
    if constexpr (std::is_class_v<T>)
        return count <= ElementsFrom(p);  // an exposer's instance
    else
        return ArgumentReadable(p, sizeof(T), count);
}

// A count of elements Qt reads from p: never more than are known to be there.
template <class T>
int Within(const T* p, qint64 count)
{
    Require(count >= 0 && Readable(p, count));
    return int(count);
}

// A const T& argument of a type no exposer class holds: only a value this
// plug-in handed out itself (and not destroyed since) is known to be a T.
template <class T>
struct OwnCopy {
    explicit OwnCopy(IDispatch* d) : d(d) {}
    IDispatch* d;
    T* p = nullptr;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        unsigned cls = 0;
        const HRESULT hr = args.Take(d, &instance, &cls);
        if (SUCCEEDED(hr) && !IsOwnCopy(instance, typeid(T), false)) return instance ? E_INVALIDARG : E_POINTER;
        p = static_cast<T*>(instance);
        return hr;
    }
    T& Get() noexcept { return *p; }
};

template <class T, class = void>
struct IsContainer : std::false_type {};
template <class T>
struct IsContainer<T, std::void_t<decltype(std::declval<T&>().clear()), decltype(std::declval<T&>().size()),
                                  typename T::const_iterator>> : std::is_default_constructible<T> {};

// A value: copied into storage taken before Qt runs, and wrapped. The copy
// is freed again when no exposer is made for it.
struct CopyResult {
    static constexpr bool kWraps = true;
    IDispatch** out;
    const WCHAR* type;
    bool Valid() const noexcept { return out != nullptr; }
    template <class F>
    HRESULT Deliver(CStaticWrappersManager* manager, F&& call)
    {
        using T = std::decay_t<std::invoke_result_t<F&>>;
        detail::Storage storage{::operator new(sizeof(T))};
        T* copy = new (storage.mem) T(call());
        storage.mem = nullptr;
        const HRESULT hr = manager->CreateWrapper(type, copy, out);
        if (FAILED(hr)) {
            copy->~T();
            ::operator delete(copy);
        } else {
            NoteCopy(copy, typeid(T));
            NoteHandle(*copy);
        }
        return hr;
    }
};

inline NoResult None() noexcept { return {}; }
template <class T>
ValueResult<T> Value(T* out) noexcept { return {out}; }
template <class T>
RawResult<T> Raw(T* out) noexcept { return {out}; }
template <class T>
WidenedResult<T> Widened(T* out) noexcept { return {out}; }
inline ObjectResult Object(IDispatch** out, const WCHAR* type) noexcept { return {out, type}; }
inline CopyResult Copy(IDispatch** out, const WCHAR* type) noexcept { return {out, type}; }

// A narrow-text argument as Qt takes it: Qt reads up to its zero byte,
// which must lie within what is known to be there; null passes.
inline const char* Chars(const unsigned char* p) { return reinterpret_cast<const char*>(Span(p, -1)); }
// n bytes as Qt takes them (n < 0: a text).
inline const char* Chars(const unsigned char* p, qint64 n) { return reinterpret_cast<const char*>(Span(p, n)); }

// Defines member `name` of wrapper class W; the parameters must be those the
// generated interface declares, or the definition does not compile.
#define KV_MEMBER(W, name, ...) HRESULT STDMETHODCALLTYPE W::name(__VA_ARGS__)

// ---- the call ----------------------------------------------------------------

// Turns what may escape a body into the member's HRESULT.
HRESULT ExceptionResult() noexcept;

namespace detail {

// The dispatch call serving the member of wrapper that starts on this thread
// (also on the thread a call was handed to), or null for a direct caller.
const winplat_InvokeFrame* CallerFrame(const IDispatch* wrapper) noexcept;

// Makes a call's arguments those that the guards of the running member ask about.
class ArgumentScope
{
public:
    explicit ArgumentScope(const winplat_InvokeFrame* frame) noexcept;
    ~ArgumentScope();
    ArgumentScope(const ArgumentScope&) = delete;
    ArgumentScope& operator=(const ArgumentScope&) = delete;

private:
    const winplat_InvokeFrame* m_saved;
};

}  // namespace detail

template <class Res, class F, class... S>
HRESULT Run(const winplat_InvokeFrame* frame, void* instance, bool isStatic, CStaticWrappersManager* manager,
            Res& res, F& body, S&... specs) noexcept
{
    detail::ArgumentScope arguments(frame);
    try {
        if (!res.Valid()) return E_POINTER;
        if (!isStatic && !instance) return E_POINTER;
        if (!isStatic && IsDestroyedCopy(instance)) return E_UNEXPECTED;
        if (Res::kWraps && !manager) return E_UNEXPECTED;
        Args args;
        HRESULT hr = S_OK;
        ((SUCCEEDED(hr) ? (hr = detail::UnwrapOne(args, specs), 0) : 0), ...);
        if (FAILED(hr)) return hr;
        hr = res.Deliver(manager, [&]() -> decltype(auto) { return body(detail::GetOne(specs)...); });
        (detail::FinishOne(specs), ...);
        return hr;
    } catch (const Refusal& refusal) {
        return refusal.hr;
    } catch (...) {
        return ExceptionResult();
    }
}

// Runs fn(ctx) on o's thread after checking there that o is alive: directly
// when already there, else through the window-thread executor. E_INVALIDARG
// for a destroyed object; RPC_E_WRONG_THREAD when its thread cannot be reached.
HRESULT OnObjectThread(QObject* o, HRESULT (*fn)(void*), void* ctx) noexcept;
// Runs fn(ctx) on the application object's thread (here when there is none).
HRESULT OnApplicationThread(HRESULT (*fn)(void*), void* ctx) noexcept;

// A member on the instance: body(Q& self, args...). On a QObject it runs on
// the object's own thread, on a live object only.
template <class Q, class W, class Res, class F, class... S>
HRESULT Call(W* wrapper, Res res, F body, S... specs) noexcept
{
    Q* self = static_cast<Q*>(wrapper->m_pInstance);
    const winplat_InvokeFrame* frame = detail::CallerFrame(wrapper);
    auto bound = [&](auto&&... a) -> decltype(auto) { return body(*self, std::forward<decltype(a)>(a)...); };
    auto run = [&]() noexcept { return Run(frame, self, false, wrapper->m_pManager, res, bound, specs...); };
    if constexpr (std::is_base_of_v<QObject, Q>) {
        if (!self) return E_POINTER;
        return OnObjectThread(static_cast<QObject*>(self),
                              [](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
    } else if constexpr (kItemKind<Q> != ItemKind::None) {
        if (!self) return E_POINTER;
        return OnItemThread(kItemKind<Q>, self, [](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); },
                            &run);
    } else if constexpr (ReadsModel<Q>::value) {
        return OnApplicationThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
    } else if constexpr (std::is_base_of_v<QLayoutItem, Q>) {
        // Layout items are no QObjects, but they size and place widgets.
        return OnApplicationThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
    } else {
        return run();
    }
}

// A static member: body(args...); the instance is never read.
template <class W, class Res, class F, class... S>
HRESULT Static(W* wrapper, Res res, F body, S... specs) noexcept
{
    return Run(detail::CallerFrame(wrapper), nullptr, true, wrapper->m_pManager, res, body, specs...);
}

namespace detail {

template <class Q>
HRESULT DestroyCopy(Q* self) noexcept
{
    if constexpr (std::is_base_of_v<QObject, Q> || std::is_abstract_v<Q>) {
        return E_ACCESSDENIED;
    } else {
        auto destroy = [self]() noexcept -> HRESULT {
            if (IsDestroyedCopy(self)) return E_UNEXPECTED;
            constexpr bool rebuild = IsContainer<Q>::value;
            if (!IsOwnCopy(self, typeid(Q), !rebuild)) return E_ACCESSDENIED;
            try {
                self->Q::~Q();
                if constexpr (rebuild) new (self) Q();
            } catch (...) {
                return ExceptionResult();
            }
            return S_OK;
        };
        if constexpr (kItemKind<Q> != ItemKind::None) {
            // An iterator's destructor reaches into its tree.
            return OnItemThread(kItemKind<Q>, self,
                                [](void* ctx) noexcept { return (*static_cast<decltype(destroy)*>(ctx))(); }, &destroy);
        } else {
            return destroy();
        }
    }
}

}  // namespace detail

// OnApplicationThread for what needs the application (the GUI thread):
// E_UNEXPECTED without one.
HRESULT OnGuiThread(HRESULT (*fn)(void*), void* ctx) noexcept;

// A static member that shows UI or reads or changes application-wide GUI
// state: like Static, on the GUI thread. A modal one returns when Qt does,
// the calling thread waiting while the GUI thread serves its events.
template <class W, class Res, class F, class... S>
HRESULT GuiStatic(W* wrapper, Res res, F body, S... specs) noexcept
{
    auto run = [&]() noexcept { return Static(wrapper, res, body, specs...); };
    return OnGuiThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

// A destructor member. Only on a heap copy this plug-in made of exactly this
// class: the destructor runs in place; a container is then built again empty
// so that it stays usable, any other object is left destroyed and its
// exposers refuse later calls (E_UNEXPECTED). A QObject, or an object the
// application owns, is never destroyed here (E_ACCESSDENIED): its owner will.
template <class Q, class W>
HRESULT Destroy(W* wrapper) noexcept
{
    Q* self = static_cast<Q*>(wrapper->m_pInstance);
    if (!self) return E_POINTER;
    if constexpr (ReadsModel<Q>::value) {
        auto run = [self]() noexcept { return detail::DestroyCopy(self); };
        return OnApplicationThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
    } else {
        return detail::DestroyCopy(self);
    }
}

}  // namespace kvqt::members
