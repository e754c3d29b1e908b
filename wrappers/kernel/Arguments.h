// The argument forms of a member: exposers unwrapped into the instance they
// hold (checked to be of the parameter's class), scalar in- and
// out-parameters, the bool* out-flag, and untyped scalars cast to the
// parameter's own type.
#pragma once

#include <windows.h>

#include <QtCore/QString>

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ClassIdentity.h"
#include "HeapCopies.h"
#include "kvQtWrappersInterfaces.h"

namespace kvqt::members {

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
    // of this plug-in or for one of its copies a destructor member destroyed,
    // else what GetInstance answers.
    HRESULT Take(IDispatch* d, void** instance, unsigned* cls) noexcept;

private:
    static constexpr unsigned kMax = 16;
    // Only the first m_count are set: every member call makes one, most take no argument.
    IkvInstanceProxy* m_held[kMax];
    unsigned m_count = 0;
};

// What an object parameter takes, for the words of a refusal of its argument.
struct Wanted {
    const std::type_info& type;  // the parameter's class
    ItemKind item;               // an item: only one the plug-in knows alive
    unsigned cls;                // its wrapper class (~0u: none, or a flags type)
    bool flags;                  // any flags exposer
    bool ownCopy;                // only a copy this plug-in handed out
};
template <class T>
Wanted WantedOf(bool ownCopy = false) noexcept
{
    unsigned cls = ~0u;
    if constexpr (kItemKind<T> != ItemKind::None && kItemKind<T> != ItemKind::LayoutItem) cls = WrapperClass<T>::kIndex;
    return Wanted{typeid(T), kItemKind<T>, cls, IsFlags<T>::value, ownCopy};
}
// Why object argument d, parameter `at` (Par<at>), was refused with
// E_INVALIDARG: what it is, and what the member takes (and, for an item, how
// a host makes one). Empty where no words can be made.
QString RefusedArgument(IDispatch* d, unsigned at, const Wanted& wanted) noexcept;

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
        return p && ElementUsable(p) ? hr : E_INVALIDARG;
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
        return p && ElementUsable(p) ? hr : E_INVALIDARG;
    }
    T* Get() noexcept { return p; }
};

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

// The words of a refused argument, parameter `at` (none for a scalar, or
// for a failure other than E_INVALIDARG).
template <class S>
QString RefusalWords(S&, unsigned, HRESULT) noexcept
{
    return QString();
}
template <class T>
QString RefusalWords(Ref<T>& s, unsigned at, HRESULT hr) noexcept
{
    return hr == E_INVALIDARG ? RefusedArgument(s.d, at, WantedOf<T>()) : QString();
}
template <class T>
QString RefusalWords(Ptr<T>& s, unsigned at, HRESULT hr) noexcept
{
    return hr == E_INVALIDARG ? RefusedArgument(s.d, at, WantedOf<T>()) : QString();
}
template <class T>
QString RefusalWords(OwnCopy<T>& s, unsigned at, HRESULT hr) noexcept
{
    return hr == E_INVALIDARG ? RefusedArgument(s.d, at, WantedOf<T>(true)) : QString();
}

template <class S>
void FinishOne(S& s) noexcept
{
    if constexpr (std::is_same_v<S, OkFlag>) s.Finish();
}

}  // namespace detail

}  // namespace kvqt::members
