// Class identity from the generated tables: the exposer data's ancestors and
// flags classes, and what the C++ types of the wrapper classes tell (which
// wrap a QObject-derived class, and how an instance reaches a secondary base:
// QPaintDevice of a widget, QLayoutItem of a layout).
#include "ClassIdentity.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "WrapperLevel.h"
#include "wrapper_types.h"

namespace kvqt::members {

namespace {

// From the exposer data: (class << 16 | ancestor) for every class and each
// class it derives from, sorted; and the classes holding one flags integer.
constexpr uint32_t kAncestors[] = {
#define KV_ANCESTOR(cls, base) (uint32_t(cls) << 16 | uint32_t(base)),
#include "wrapper_ancestors.inc"
#undef KV_ANCESTOR
};
constexpr unsigned kFlagsClasses[] = {
#define KV_FLAGS_CLASS(cls) cls,
#include "wrapper_flags.inc"
#undef KV_FLAGS_CLASS
};

// A class Qt only declares (its private classes) derives from nothing here.
template <class T, class = void>
struct IsComplete : std::false_type {};
template <class T>
struct IsComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

template <class Base, class T>
constexpr bool Derives()
{
    if constexpr (IsComplete<T>::value)
        return std::is_base_of_v<Base, T>;
    else
        return false;
}

struct QObjectTable {
    bool v[kvqt::wrappers::kWrapperClassCount] = {};
};

constexpr QObjectTable MakeTable()
{
    QObjectTable t;
#undef KV_WRAPPER_TYPE
#define KV_WRAPPER_TYPE(w, cls, ...) t.v[w] = Derives<QObject, __VA_ARGS__>();
#undef KV_WRAPPER_ALIAS
#define KV_WRAPPER_ALIAS KV_WRAPPER_TYPE
#include "wrapper_types.inc"
#undef KV_WRAPPER_TYPE
    return t;
}

constexpr QObjectTable kQObject = MakeTable();

using Upcast = void* (*)(void*) noexcept;

template <class Base, class T>
void* UpcastTo(void* p) noexcept
{
    return static_cast<Base*>(static_cast<T*>(p));
}

template <class Base>
struct UpcastTable {
    Upcast v[kvqt::wrappers::kWrapperClassCount] = {};
};

template <class Base>
constexpr UpcastTable<Base> MakeUpcasts()
{
    UpcastTable<Base> t;
#undef KV_WRAPPER_TYPE
#define KV_WRAPPER_TYPE(w, cls, ...) \
    if constexpr (Derives<Base, __VA_ARGS__>()) t.v[w] = &UpcastTo<Base, __VA_ARGS__>;
#include "wrapper_types.inc"
#undef KV_WRAPPER_TYPE
    return t;
}

constexpr UpcastTable<QPaintDevice> kPaintDevice = MakeUpcasts<QPaintDevice>();
constexpr UpcastTable<QLayoutItem> kLayoutItem = MakeUpcasts<QLayoutItem>();

template <class Base>
void* UpcastOf(const UpcastTable<Base>& table, void* instance, unsigned cls) noexcept
{
    if (cls >= kvqt::wrappers::kWrapperClassCount || !table.v[cls]) return nullptr;
    if (kQObject.v[cls] && winplat_QObjectState(instance) == WINPLAT_QOBJECT_GONE) return nullptr;
    return table.v[cls](instance);
}

}  // namespace

bool ClassAccepts(unsigned cls, unsigned base) noexcept
{
    if (cls == base) return true;
    const uint32_t key = uint32_t(cls) << 16 | uint32_t(base);
    return std::binary_search(std::begin(kAncestors), std::end(kAncestors), key);
}

bool IsFlagsClass(unsigned cls) noexcept
{
    return std::binary_search(std::begin(kFlagsClasses), std::end(kFlagsClasses), cls);
}

bool IsQObjectClass(unsigned cls) noexcept { return cls < kvqt::wrappers::kWrapperClassCount && kQObject.v[cls]; }

const char* WrapperClassName(unsigned cls) noexcept
{
    static constexpr const char* kNames[] = {
#define KV_LEVEL(index, cls) #cls,
#include "wrapper_levels.inc"
#undef KV_LEVEL
    };
    static_assert(std::size(kNames) == kvqt::wrappers::kWrapperClassCount);
    return cls < std::size(kNames) ? kNames[cls] : "";
}

void* AsPaintDevice(void* instance, unsigned cls) noexcept { return UpcastOf(kPaintDevice, instance, cls); }

void* AsLayoutItem(void* instance, unsigned cls) noexcept { return UpcastOf(kLayoutItem, instance, cls); }

}  // namespace kvqt::members
