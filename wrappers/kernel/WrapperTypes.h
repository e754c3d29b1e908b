// The C++ type of each wrapper class, from the generated wrapper_types.h:
//   KV_WRAPPER_TYPE(wrapper index, Class, C++ type)
// names the type kvT_<Class> and maps it to its wrapper index for the class
// identity of object arguments.
#pragma once

#include "MemberKernel.h"
#include "QtClasses.h"

#define KV_WRAPPER_TYPE(w, cls, ...)                          \
    using kvT_##cls = __VA_ARGS__;                            \
    template <>                                               \
    struct kvqt::members::WrapperClass<__VA_ARGS__> {         \
        static constexpr unsigned kIndex = w;                 \
    };

// A class whose C++ type is another class's in Qt 5 (a typedef): named only.
#define KV_WRAPPER_ALIAS(w, cls, ...) using kvT_##cls = __VA_ARGS__;
