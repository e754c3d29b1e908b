// The call every member makes: its arguments unwrapped, its guards and Qt
// body run on the thread the instance belongs to, its result handed back,
// and whatever the body throws turned into the member's HRESULT. Instance
// members (Call, GuiCall), static ones (Static, GuiStatic) and destructors
// (Destroy).
#pragma once

#include <windows.h>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <winplat/extents.h>

#include "Arguments.h"
#include "HeapCopies.h"
#include "Items.h"
#include "ObjectThreads.h"
#include "ReadableMemory.h"
#include "Refusal.h"
#include "Results.h"
#include "StaticWrappersManager.h"

class QLayoutItem;

// Defines member `name` of wrapper class W; the parameters must be those the
// generated interface declares, or the definition does not compile.
#define KV_MEMBER(W, name, ...) HRESULT STDMETHODCALLTYPE W::name(__VA_ARGS__)

namespace kvqt::members {

// Strings, byte arrays and vectors hold one pointer to an array block, whose
// element addresses their members hand out: the element type (void for
// other classes).
template <class T>
T ArrayElementOf(const QVector<T>*);
QChar ArrayElementOf(const QString*);
char ArrayElementOf(const QByteArray*);
void ArrayElementOf(...);
template <class Q>
using ArrayElement = decltype(ArrayElementOf(static_cast<const Q*>(nullptr)));
// Lists (QStringList among them) hand out positions of their own: the element type (void for other classes).
template <class T>
T ListElementOf(const QList<T>*);
void ListElementOf(...);
template <class Q>
using ListElement = decltype(ListElementOf(static_cast<const Q*>(nullptr)));

// Turns what may escape a body into the member's HRESULT.
HRESULT ExceptionResult() noexcept;

template <class Res, class F, class... S>
HRESULT Run(const winplat_InvokeFrame* frame, void* instance, bool isStatic, CStaticWrappersManager* manager,
            Res& res, F& body, S&... specs) noexcept
{
    const detail::ArgumentScopeOf<(sizeof...(S) > 0)> arguments(frame);
    // A guard site further out (a member whose Qt call reached this one) is not this member's.
    const GuardSite unnamed(nullptr);
    try {
        if (!res.Valid()) return E_POINTER;
        if (!isStatic && !instance) return E_POINTER;
        if (!isStatic && IsDestroyedCopy(instance)) return E_UNEXPECTED;
        if (Res::kWraps && !manager) return E_UNEXPECTED;
        Args args;
        HRESULT hr = S_OK;
        QString refused;
        unsigned at = 0;
        ((SUCCEEDED(hr) && FAILED(hr = detail::UnwrapOne(args, specs)) ? (refused = detail::RefusalWords(specs, at, hr), 0) : 0,
          ++at),
         ...);
        (void)at;
        if (FAILED(hr)) return refused.isEmpty() ? hr : Refused(Refusal{hr, refused, QString()});
        hr = res.Deliver(manager, [&]() -> decltype(auto) { return body(detail::GetOne(specs)...); });
        (detail::FinishOne(specs), ...);
        return hr;
    } catch (const Refusal& refusal) {
        return Refused(refusal);
    } catch (...) {
        return ExceptionResult();
    }
}

// A member on the instance: body(Q& self, args...). On a QObject it runs on
// the object's own thread, on a live object only.
template <class Q, class W, class Res, class F, class... S>
HRESULT Call(W* wrapper, Res res, F body, S... specs) noexcept
{
    BeginCall();
    Q* self = static_cast<Q*>(wrapper->m_pInstance);
    // An object handed out of a string's or vector's own block is one of its elements.
    if constexpr (std::is_same_v<Res, ObjectResult> && !std::is_void_v<ArrayElement<Q>>)
        return Call<Q>(wrapper, ElementResult<ArrayElement<Q>>{res, self}, std::move(body), std::move(specs)...);
    // A position handed out of a list, or stepped from one, walks that list.
    if constexpr (std::is_same_v<Res, CopyResult> && !std::is_void_v<ListElement<Q>>)
        return Call<Q>(wrapper, PositionResult{res, self}, std::move(body), std::move(specs)...);
    if constexpr (std::is_same_v<Res, CopyResult> && kListPosition<Q>)
        return Call<Q>(wrapper, PositionResult{res, PositionList(self)}, std::move(body),
                       std::move(specs)...);
    const winplat_InvokeFrame* frame = sizeof...(S) > 0 ? detail::CallerFrame(wrapper) : nullptr;
    auto bound = [&](auto&&... a) -> decltype(auto) { return body(*self, std::forward<decltype(a)>(a)...); };
    auto run = [&]() noexcept { return Run(frame, self, false, wrapper->m_pManager, res, bound, specs...); };
    if constexpr (std::is_base_of_v<QObject, Q>) {
        if (!self) return E_POINTER;
        // Alive is not enough: the exposer's object may be gone and another
        // made at its address since. Judged by the meta-object, as arguments are.
        auto checked = [&]() noexcept -> HRESULT {
            if (!static_cast<QObject*>(self)->metaObject()->inherits(&Q::staticMetaObject)) return E_INVALIDARG;
            const MadeNow made;
            return run();
        };
        return OnObjectThread(static_cast<QObject*>(self),
                              [](void* ctx) noexcept { return (*static_cast<decltype(checked)*>(ctx))(); }, &checked);
    } else if constexpr (kItemKind<Q> != ItemKind::None) {
        if (!self) return E_POINTER;
        return OnItemThread(kItemKind<Q>, self, [](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); },
                            &run);
    } else if constexpr (kOnApplicationThread<Q>) {
        auto made = [&]() noexcept {
            const MadeNow scope;
            return run();
        };
        return OnApplicationThread([](void* ctx) noexcept { return (*static_cast<decltype(made)*>(ctx))(); }, &made);
    } else if constexpr (std::is_base_of_v<QLayoutItem, Q>) {
        // Layout items are no QObjects, but they size and place widgets.
        return OnApplicationThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
    } else {
        // An element address handed out is served only while its container holds it.
        if (!ElementUsable(self)) return E_INVALIDARG;
        return run();
    }
}

// A static member: body(args...); the instance is never read.
template <class W, class Res, class F, class... S>
HRESULT Static(W* wrapper, Res res, F body, S... specs) noexcept
{
    BeginCall();
    const winplat_InvokeFrame* frame = sizeof...(S) > 0 ? detail::CallerFrame(wrapper) : nullptr;
    return Run(frame, nullptr, true, wrapper->m_pManager, res, body, specs...);
}

// A static member that shows UI or reads or changes application-wide GUI
// state: like Static, on the GUI thread. A modal one returns when Qt does,
// the calling thread waiting while the GUI thread serves its events.
template <class W, class Res, class F, class... S>
HRESULT GuiStatic(W* wrapper, Res res, F body, S... specs) noexcept
{
    BeginCall();
    auto run = [&]() noexcept { return Static(wrapper, res, body, specs...); };
    return OnGuiThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

// A member of a value class that reaches application-wide GUI state (a text
// laid out in a font resolves it in the thread's font cache): like Call, on the
// GUI thread.
template <class Q, class W, class Res, class F, class... S>
HRESULT GuiCall(W* wrapper, Res res, F body, S... specs) noexcept
{
    BeginCall();
    auto run = [&]() noexcept { return Call<Q>(wrapper, res, std::move(body), std::move(specs)...); };
    return OnGuiThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
}

template <class T, class = void>
struct IsContainer : std::false_type {};
template <class T>
struct IsContainer<T, std::void_t<decltype(std::declval<T&>().clear()), decltype(std::declval<T&>().size()),
                                  typename T::const_iterator>> : std::is_default_constructible<T> {};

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
        if constexpr (kItemKind<Q> != ItemKind::None && !std::is_trivially_destructible_v<Q>) {
            // An iterator's destructor reaches into its tree (a line's copy
            // reads nothing: destroyed even when its layout is gone).
            return OnItemThread(kItemKind<Q>, self,
                                [](void* ctx) noexcept { return (*static_cast<decltype(destroy)*>(ctx))(); }, &destroy);
        } else {
            return destroy();
        }
    }
}

}  // namespace detail

// A destructor member. Only on a heap copy this plug-in made of exactly this
// class: the destructor runs in place; a container is then built again empty
// so that it stays usable, any other object is left destroyed and its
// exposers refuse later calls (E_UNEXPECTED). A QObject, or an object the
// application owns, is never destroyed here (E_ACCESSDENIED): its owner will.
template <class Q, class W>
HRESULT Destroy(W* wrapper) noexcept
{
    BeginCall();
    Q* self = static_cast<Q*>(wrapper->m_pInstance);
    if (!self) return E_POINTER;
    if constexpr (kOnApplicationThread<Q>) {
        auto run = [self]() noexcept { return detail::DestroyCopy(self); };
        return OnApplicationThread([](void* ctx) noexcept { return (*static_cast<decltype(run)*>(ctx))(); }, &run);
    } else {
        return detail::DestroyCopy(self);
    }
}

}  // namespace kvqt::members
