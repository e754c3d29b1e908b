// The factory's type names in factory order, each with what the fuzzer can
// do with its C++ type (made from the generated tables, never by hand).
#pragma once

#include <vector>

namespace fuzz {

class Scene;

struct TypeFacts {
    const char16_t* name;
    int wrapperIndex;       // of its own class; -1 where the class is not implemented
    const char* cls;        // its own wrapper class
    bool qobject;           // the C++ type derives from QObject
    // Adds an instance of the type to the scene; null where Qt 5 has no such
    // type or none can be made.
    void (*make)(Scene& scene, const char* typeName);
    // A new copy of an instance, and its end; null for QObjects and types
    // that cannot be copied.
    void* (*copy)(const void* instance);
    void (*destroy)(void* copy);
};

const std::vector<TypeFacts>& TypeTable();

}  // namespace fuzz
