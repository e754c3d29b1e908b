// The record of the heap copies this plug-in made for value results: which
// addresses hold one of its copies, of which class, and which a destructor
// member left unusable; and how far an exposer's pointer reaches into one.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVector>

#include <type_traits>
#include <typeinfo>

namespace kvqt::members {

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

}  // namespace kvqt::members
