/*
 * Shares a text per window and prefix through a named file mapping, whose name both sides compute
 * from the same two values. Publishing replaces this module's record for the name under a lock and
 * keeps the new handle open, since the mapping's name lasts only while something holds it. Reading
 * needs no record: it opens the mapping by name, copies the text into a new BSTR and closes it
 * again.
 */
#include "WindowTextMapping.h"

#include "FileScopeOrder.h"

#include <atlbase.h>

#include <cstring>
#include <list>

namespace Quellmar {
namespace {

constexpr size_t kMaxMappingName = 255;
constexpr int kMappingNameTag = 9;

// The handle is null when no mapping could be created; the record is kept all the same.
struct WindowTextMapping {
    HANDLE mapping;
    std::string name;
};

// The published texts; their mapping handles keep the names alive.
class WindowTextMappings {
public:
    ~WindowTextMappings()
    {
        for (WindowTextMapping& record : m_records) {
            if (record.mapping) CloseHandle(record.mapping);
        }
    }

    // Remove and Append do not take it themselves: the caller holds it across both, so that
    // replacing a record is one step.
    CComAutoCriticalSection lock;

    // Closes and drops the first record of that name.
    void Remove(const std::string& name)
    {
        for (auto it = m_records.begin(); it != m_records.end(); ++it) {
            if (it->name == name) {
                if (it->mapping) CloseHandle(it->mapping);
                m_records.erase(it);
                return;
            }
        }
    }
    void Append(WindowTextMapping record) { m_records.push_back(std::move(record)); }

private:
    std::list<WindowTextMapping> m_records;
};

WindowTextMappings g_windowTextMappings KVQT_FILE_SCOPE(WindowTextMappings);

}  // namespace

std::string MakeWindowTextMappingName(HWND window, LPCSTR prefix)
{
    char name[kMaxMappingName + 1] = {};
    // The handle is cut to its low 32 bits and printed as a signed decimal: prefix "A" and window
    // 0x1234 give "AW4660KV9".
    const int id = int(LONG(DWORD(reinterpret_cast<ULONG_PTR>(window))));
    if (sprintf_s(name, "%sW%dKV%d", prefix ? prefix : "", id, kMappingNameTag) < 0) return std::string();
    return name;
}

void PublishWindowText(HWND window, LPCSTR prefix, BSTR text)
{
    const std::string name = MakeWindowTextMappingName(window, prefix);
    CComCritSecLock<CComAutoCriticalSection> guard(g_windowTextMappings.lock);
    // This must come before the creation below: while the old handle is open, CreateFileMappingA
    // would return the existing mapping with its old size.
    g_windowTextMappings.Remove(name);

    // Counted in bytes with the terminator: "abc" takes 6 + 2 = 8. A null text gives 0, a size for
    // which no page-file mapping can be created, so it only drops the earlier record.
    const DWORD size = text ? DWORD(SysStringByteLen(text) + sizeof(OLECHAR)) : 0;
    WindowTextMapping record{nullptr, name};
    if (!name.empty())
        record.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
    if (record.mapping) {
        // Exactly the text's size: a mapping of that name that already
        // existed with less room is not written at all.
        if (void* view = MapViewOfFile(record.mapping, FILE_MAP_ALL_ACCESS, 0, 0, size)) {
            std::memcpy(view, text, size);
            UnmapViewOfFile(view);
        }
    }
    g_windowTextMappings.Append(std::move(record));
}

bool ReadWindowTextMapping(HWND window, LPCSTR prefix, BSTR* out)
{
    if (!out) return false;
    const std::string name = MakeWindowTextMappingName(window, prefix);
    if (name.empty()) return false;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    if (!mapping) return false;
    bool found = false;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
        // The text ends at its NUL, and at the latest at the end of the view.
        MEMORY_BASIC_INFORMATION info{};
        // The region is measured in whole pages, so this is a bound on the scan and not the text's
        // length.
        const size_t bytes = VirtualQuery(view, &info, sizeof info) ? info.RegionSize : 0;
        const auto* chars = static_cast<const OLECHAR*>(view);
        // Since the scan stops at the first NUL, a text with an embedded one is read back only up
        // to there.
        size_t length = 0;
        while (length < bytes / sizeof(OLECHAR) && chars[length]) ++length;
        *out = SysAllocStringLen(chars, UINT(length));
        found = *out != nullptr;
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return found;
}

HRESULT SetWindowMappedText(HWND window, LPCSTR prefix, BSTR text)
{
    if (!text || !prefix || !IsWindow(window)) return E_INVALIDARG;
    // Checked here because PublishWindowText returns nothing and would silently skip the mapping
    // for an empty name.
    if (MakeWindowTextMappingName(window, prefix).empty()) return E_INVALIDARG;
    PublishWindowText(window, prefix, text);
    return S_OK;
}

HRESULT GetWindowMappedText(HWND window, LPCSTR prefix, BSTR* out)
{
    if (!prefix || !IsWindow(window)) return E_INVALIDARG;
    if (!out) return E_POINTER;
    *out = nullptr;
    // S_FALSE also covers a name that is too long and a mapping that cannot be opened or viewed.
    return ReadWindowTextMapping(window, prefix, out) ? S_OK : S_FALSE;
}

}  // namespace Quellmar
