// What every wrapper member shares: unwrapping exposer arguments, refusing
// calls that Qt cannot take, and handing results back (scalars, raw
// pointers, objects and heap copies through the manager's CreateWrapper).
//
// A member is one call:
//   Call(this, Copy(r, u"QString"), [](QString& s, QByteArray& b) { return s.append(b); }, Ref<QByteArray>(p))
// The body receives the instance (Static: none) and then each argument, object
// arguments unwrapped (Ref<T>: T&, Ptr<T>: T*, Flags<E>: QFlags<E>), plain
// values as they came. Require() inside a body refuses the call before Qt runs.
#pragma once

#include <windows.h>

#include <QtCore/QFlags>
#include <QtCore/QObject>

#include <climits>
#include <new>
#include <type_traits>
#include <utility>

#include "StaticWrappersManager.h"
#include "kvQtWrappersInterfaces.h"

namespace kvqt::members {

// ---- class identity of object arguments ------------------------------------

// The interface that the level of Qt class T answers; an exposer made for T,
// or for a class derived from T on its first bases, has such a level.
// Unmapped classes are taken unchecked.
template <class T, class = void>
struct WrapperInterface {
    static const IID* Iid() noexcept { return nullptr; }
};

#define KV_WRAPPER_INTERFACE(T, I)                                          \
    template <>                                                            \
    struct kvqt::members::WrapperInterface<T> {                            \
        static const IID* Iid() noexcept { return &__uuidof(I); }          \
    };

// QObject classes are checked on the instance itself, through its meta-object.
template <class T>
bool InstanceIs(void* instance) noexcept
{
    if constexpr (std::is_base_of_v<QObject, T>) {
        return static_cast<QObject*>(instance)->metaObject()->inherits(&T::staticMetaObject);
    } else {
        (void)instance;
        return true;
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
// A position that Qt may read (0 beyond the end) or write (growing the
// string to it) but never before the start; one past it must still be an int.
inline int Position(qint64 i) { Require(i >= 0 && i < INT_MAX); return int(i); }
// A count of elements that Qt reads or replaces.
inline int Count(qint64 n) { Require(n >= 0 && n <= INT_MAX); return int(n); }
// An insertion at pos of n elements: Qt pads up to pos, so the end must fit an int.
inline int Insertion(qint64 pos, qint64 n) { Require(pos + (n > 0 ? n : 0) < INT_MAX); return int(pos); }
// A pointer Qt reads count elements from: null only with none.
template <class T>
T* Span(T* p, qint64 count) { Require(p || count <= 0); return p; }

// ---- object arguments --------------------------------------------------------

// Holds the instance-proxy references a member took; releases them newest first.
class Args
{
public:
    Args() = default;
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    ~Args()
    {
        while (m_count) m_held[--m_count]->Release();
    }

    // The instance of exposer d: E_POINTER for null, E_INVALIDARG for an
    // object that is not an exposer of this plug-in or not one of class iid,
    // else what GetInstance answers.
    HRESULT Take(IDispatch* d, const IID* iid, void** instance) noexcept;

private:
    static constexpr unsigned kMax = 16;
    IkvInstanceProxy* m_held[kMax] = {};
    unsigned m_count = 0;
};

// By value or by reference: a live instance of T is needed.
template <class T>
struct Ref {
    explicit Ref(IDispatch* d) : d(d) {}
    IDispatch* d;
    T* p = nullptr;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        HRESULT hr = args.Take(d, WrapperInterface<T>::Iid(), &instance);
        if (FAILED(hr)) return hr;
        if (!instance) return E_POINTER;
        if (!InstanceIs<T>(instance)) return E_INVALIDARG;
        p = static_cast<T*>(instance);
        return hr;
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
        HRESULT hr = args.Take(d, WrapperInterface<T>::Iid(), &instance);
        if (FAILED(hr)) return hr;
        if (instance && !InstanceIs<T>(instance)) return E_INVALIDARG;
        p = static_cast<T*>(instance);
        return hr;
    }
    T* Get() noexcept { return p; }
};

// A QFlags<E> parameter: the integer that a flags exposer holds.
template <class E>
struct Flags {
    explicit Flags(IDispatch* d) : d(d) {}
    IDispatch* d;
    int value = 0;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        HRESULT hr = args.Take(d, WrapperInterface<QFlags<E>>::Iid(), &instance);
        if (FAILED(hr)) return hr;
        if (!instance) return E_POINTER;
        value = *static_cast<const int*>(instance);
        return hr;
    }
    QFlags<E> Get() noexcept { return QFlags<E>(QFlag(value)); }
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
        }
        return hr;
    }
};

inline NoResult None() noexcept { return {}; }
template <class T>
ValueResult<T> Value(T* out) noexcept { return {out}; }
template <class T>
RawResult<T> Raw(T* out) noexcept { return {out}; }
inline ObjectResult Object(IDispatch** out, const WCHAR* type) noexcept { return {out, type}; }
inline CopyResult Copy(IDispatch** out, const WCHAR* type) noexcept { return {out, type}; }

// A narrow-text argument as Qt takes it.
inline const char* Chars(const unsigned char* p) noexcept { return reinterpret_cast<const char*>(p); }

// Defines member `name` of wrapper class W; the parameters must be those the
// generated interface declares, or the definition does not compile.
#define KV_MEMBER(W, name, ...) HRESULT STDMETHODCALLTYPE W::name(__VA_ARGS__)

// ---- the call ----------------------------------------------------------------

// Turns what may escape a body into the member's HRESULT.
HRESULT ExceptionResult() noexcept;

template <class Res, class F, class... S>
HRESULT Run(void* instance, bool isStatic, CStaticWrappersManager* manager, Res& res, F& body, S&... specs) noexcept
{
    try {
        if (!res.Valid()) return E_POINTER;
        if (!isStatic && !instance) return E_POINTER;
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

// A member on the instance: body(Q& self, args...).
template <class Q, class W, class Res, class F, class... S>
HRESULT Call(W* wrapper, Res res, F body, S... specs) noexcept
{
    Q* self = static_cast<Q*>(wrapper->m_pInstance);
    auto bound = [&](auto&&... a) -> decltype(auto) { return body(*self, std::forward<decltype(a)>(a)...); };
    return Run(self, false, wrapper->m_pManager, res, bound, specs...);
}

// A static member: body(args...); the instance is never read.
template <class W, class Res, class F, class... S>
HRESULT Static(W* wrapper, Res res, F body, S... specs) noexcept
{
    return Run(nullptr, true, wrapper->m_pManager, res, body, specs...);
}

}  // namespace kvqt::members
