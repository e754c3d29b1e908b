// The target of every pure virtual slot, defined in each plug-in rather than
// taken from the C++ runtime: the slots of the abstract classes' vtables then
// point into the plug-in itself and are relocated by its load address alone
// (packed relative relocations), instead of each being a symbol the loader
// looks up. A call through such a slot is a bug; it ends the process as the
// runtime's own would.
#include <cstdio>
#include <exception>

extern "C" __attribute__((visibility("hidden"), noreturn, used)) void __cxa_pure_virtual()
{
    std::fputs("pure virtual method called\n", stderr);
    std::terminate();
}
