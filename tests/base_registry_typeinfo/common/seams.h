// Test seams of the stand-in as the base library's tests use them.
#pragma once

#include <windows.h>
#include <winplat/testing.h>

#include <mutex>
#include <string>
#include <vector>

namespace basetest {

// Collects the debug output of its lifetime.
class DebugCapture
{
public:
    DebugCapture() { winplat_SetDebugOutputHook(&DebugCapture::Hook, this); }
    ~DebugCapture() { winplat_SetDebugOutputHook(nullptr, nullptr); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    static void Hook(const char* text, void* context)
    {
        auto* self = static_cast<DebugCapture*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.emplace_back(text ? text : "");
    }

    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Moves the 32-bit tick count to msBeforeWrap milliseconds before it wraps
// (0 leaves the clock alone); the real clock comes back at the end of scope.
class TickCountNearWrap
{
public:
    explicit TickCountNearWrap(DWORD msBeforeWrap) : m_active(msBeforeWrap != 0)
    {
        if (!m_active) return;
        winplat_SetTickCountOffset(0);
        const LONGLONG now = LONGLONG(GetTickCount());
        winplat_SetTickCountOffset(0x100000000LL - LONGLONG(msBeforeWrap) - now);
    }
    ~TickCountNearWrap()
    {
        if (m_active) winplat_SetTickCountOffset(0);
    }
    TickCountNearWrap(const TickCountNearWrap&) = delete;
    TickCountNearWrap& operator=(const TickCountNearWrap&) = delete;

private:
    bool m_active;
};

}  // namespace basetest
