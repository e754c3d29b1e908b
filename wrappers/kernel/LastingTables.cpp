#include "LastingTables.h"

#include <atomic>

namespace kvqt::members {
namespace {

// Plain slots, no allocation: a table may first be made during the exit,
// after the plug-in's statics went. A table past the last slot is not freed.
constexpr int kSlots = 16;
std::atomic<void (*)()> g_frees[kSlots];
std::atomic<int> g_count{0};

}  // namespace

void OnPluginFreed(void (*free)()) noexcept
{
    const int slot = g_count.fetch_add(1);
    if (slot < kSlots) g_frees[slot].store(free);
}

void FreeLastingTables() noexcept
{
    for (int i = (g_count.load() < kSlots ? g_count.load() : kSlots) - 1; i >= 0; --i)
        if (void (*free)() = g_frees[i].exchange(nullptr)) free();
}

}  // namespace kvqt::members
