// Environment variables, the command line and debugger output.
#include "kernel_text.h"

#include <winplat/testing.h>

#include <debugapi.h>
#include <errhandlingapi.h>
#include <processenv.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

extern char** environ;

using namespace winplat::text;

namespace {

std::mutex& EnvLock()
{
    static auto* m = new std::mutex;
    return *m;
}

// The spelling of the variable in the environment that matches `name`
// ignoring case (an exact match first), or nothing. Call under EnvLock().
std::optional<std::string> FindName(const std::string& name)
{
    std::optional<std::string> loose;
    std::u16string wanted = Utf8ToUtf16(name);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq || eq == *e) continue;
        std::string candidate(*e, size_t(eq - *e));
        if (candidate == name) return candidate;
        if (!loose && CompareNoCase(Utf8ToUtf16(candidate), wanted) == 0) loose = candidate;
    }
    return loose;
}

// The non-empty value of the variable, or nothing (last error set).
std::optional<std::string> Read(const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return std::nullopt;
    }
    std::lock_guard<std::mutex> g(EnvLock());
    auto found = FindName(name);
    const char* value = found ? std::getenv(found->c_str()) : nullptr;
    if (!value || !*value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return std::nullopt;
    }
    return std::string(value);
}

BOOL Write(const char* name, const char* value)
{
    if (!name || !*name || std::strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(EnvLock());
    std::string key = FindName(name).value_or(name);
    int rc = value ? setenv(key.c_str(), value, 1) : unsetenv(key.c_str());
    if (rc != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

// Windows' convention: the length without NUL when it fits, else the size
// needed with the NUL.
template <class Char>
DWORD CopyOut(const std::basic_string<Char>& value, Char* buffer, DWORD size)
{
    if (value.size() >= size || !buffer) return DWORD(value.size() + 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    return DWORD(value.size());
}

// Quoted so that the Windows argument parser reads the argument back: inside
// quotes, backslashes before a quote are doubled and the quote escaped.
std::string QuoteArgument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

struct CommandLine {
    std::string narrow;
    std::u16string wide;
};

const CommandLine& TheCommandLine()
{
    static const CommandLine* line = [] {
        auto* l = new CommandLine;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        while (start < raw.size()) {
            size_t end = raw.find('\0', start);
            if (end == std::string::npos) end = raw.size();
            if (!l->narrow.empty()) l->narrow += ' ';
            l->narrow += QuoteArgument(raw.substr(start, end - start));
            start = end + 1;
        }
        l->wide = Utf8ToUtf16(l->narrow);
        return l;
    }();
    return *line;
}

struct DebugHook {
    std::mutex lock;
    WINPLAT_DEBUG_OUTPUT_HOOK hook = nullptr;
    void* context = nullptr;
};
DebugHook& TheDebugHook()
{
    static auto* h = new DebugHook;
    return *h;
}

// The hook and its context as one pair; no hook: nobody listens.
WINPLAT_DEBUG_OUTPUT_HOOK CurrentHook(void** context)
{
    auto& d = TheDebugHook();
    std::lock_guard<std::mutex> g(d.lock);
    *context = d.context;
    return d.hook;
}

}  // namespace

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize)
{
    auto value = Read(lpName ? Utf16ToUtf8(lpName).c_str() : nullptr);
    return value ? CopyOut(Utf8ToUtf16(*value), lpBuffer, nSize) : 0;
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize)
{
    auto value = Read(lpName);
    return value ? CopyOut(*value, lpBuffer, nSize) : 0;
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue)
{
    std::string name = lpName ? Utf16ToUtf8(lpName) : std::string();
    std::string value = lpValue ? Utf16ToUtf8(lpValue) : std::string();
    return Write(lpName ? name.c_str() : nullptr, lpValue ? value.c_str() : nullptr);
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) { return Write(lpName, lpValue); }

LPSTR WINAPI GetCommandLineA(void) { return const_cast<LPSTR>(TheCommandLine().narrow.c_str()); }

LPWSTR WINAPI GetCommandLineW(void) { return const_cast<LPWSTR>(TheCommandLine().wide.c_str()); }

// The hook is called outside the lock: it may log again.
void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    void* context = nullptr;
    if (!lpOutputString) return;
    if (WINPLAT_DEBUG_OUTPUT_HOOK hook = CurrentHook(&context)) hook(lpOutputString, context);
}

// Text nobody listens to is not converted: builds of type informations mark
// themselves with two lines each.
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString)
{
    void* context = nullptr;
    if (!lpOutputString) return;
    if (WINPLAT_DEBUG_OUTPUT_HOOK hook = CurrentHook(&context)) hook(Utf16ToUtf8(lpOutputString).c_str(), context);
}


void winplat_SetDebugOutputHook(WINPLAT_DEBUG_OUTPUT_HOOK hook, void* context)
{
    auto& d = TheDebugHook();
    std::lock_guard<std::mutex> g(d.lock);
    d.hook = hook;
    d.context = context;
}
