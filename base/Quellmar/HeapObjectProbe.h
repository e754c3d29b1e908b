// Whether a raw pointer that came from outside names a live object of a
// polymorphic class that is no QObject (the process's object table knows
// none of them), for records that must tell a new object from a dead one at
// the same address.
#pragma once

#include <typeinfo>

namespace Quellmar {

// Whether p is the start of a heap block in use whose object's class derives
// from base (its table names the class). The allocator answers for the block:
// a sanitizer's own, else the C library's block headers; a freed block fails
// one of them or no longer starts with a table. Read only where readable.
bool ProbeHeapObject(const void* p, const std::type_info& base);
// Whether p is the start of a heap block in use, whatever it holds.
bool ProbeHeapBlock(const void* p);

}  // namespace Quellmar
