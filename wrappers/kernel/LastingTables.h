// Tables of the plug-in's own memory that outlive its statics: made at first
// use, kept through the process's exit (the application's items and handles
// may still call in while the plug-in's statics go), freed when the plug-in
// itself is freed and the process goes on.
#pragma once

namespace kvqt::members {

// Registers free, which FreeLastingTables runs.
void OnPluginFreed(void (*free)()) noexcept;
// The plug-in is being freed, not the process ending (its detach without
// lpReserved): every lasting table is freed, the latest made first. Nothing
// of the plug-in runs after.
void FreeLastingTables() noexcept;

template <class T>
T& LastingTable()
{
    static T* table = [] {
        OnPluginFreed([] { delete &LastingTable<T>(); });
        return new T;
    }();
    return *table;
}

}  // namespace kvqt::members
