// Class identity of object arguments: which wrapper class a C++ type is, which
// exposer classes may stand for it, and an exposer's instance as a T*.
#pragma once

#include <QtCore/QFlags>
#include <QtCore/QObject>

#include <type_traits>

#include <winplat/qobjects.h>

#include "Items.h"
#include "Quellmar/QObjectProbe.h"

class QPaintDevice;
class QLayoutItem;

namespace kvqt::members {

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
// The name of wrapper class cls (the Qt class it wraps), "" for none.
const char* WrapperClassName(unsigned cls) noexcept;
// Whether wrapper class cls holds one flags integer (32 bits): a QFlags
// instance, or QFlag, which the names of the other flags types make.
bool IsFlagsClass(unsigned cls) noexcept;

// The instance of an exposer of class cls as a T*, or null where the exposer
// holds no T. QObject classes are judged by the instance's meta-object,
// others by the exposer data; a secondary base is reached through the class
// that has it.
void* AsPaintDevice(void* instance, unsigned cls) noexcept;
void* AsLayoutItem(void* instance, unsigned cls) noexcept;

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
        // A layout is judged as an object; any other item only while live.
        void* item = AsLayoutItem(instance, cls);
        return item && (IsQObjectClass(cls) || ItemAliveHere(kItemKind<T>, item)) ? static_cast<T*>(item) : nullptr;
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

}  // namespace kvqt::members
