/*
 * Remembers the module handle and, from it, publishes the product's folder in an environment
 * variable and at the front of PATH. InitModule has to run first: it stores the handle from which
 * PublishProductPath derives the module's file name, then its folder, then the value.
 * GetProductFolder later reads that value back, unless this module is the executable itself. The
 * variable's name is worked out from the process command line on each use, so publishing, reading
 * and clearing address the same variable. The path helpers work on text alone and report failure
 * as an empty string.
 */
#include "Quellmar/ModuleStartup.h"

#include <cstring>
#include <vector>

namespace Quellmar {

namespace {

HINSTANCE g_module = nullptr;

const char kVariableName[] = "Dunmarsh9_X64_Product_Path";
const WCHAR kExtensions[] = u"extensions";
constexpr WCHAR kFolderSeparator = u'/';
constexpr WCHAR kPathListSeparator = u':';

// Reads a variable in full; empty when unset or empty.
WideString ReadVariable(const WideString& name)
{
    std::vector<WCHAR> buffer(0x7FFF);
    for (;;) {
        // On success n leaves out the terminator and is below the buffer size; when the buffer is
        // too small n includes it. The loop asks again after growing, because the value may have
        // changed between the calls.
        const DWORD n = GetEnvironmentVariableW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return WideString();
        if (n < buffer.size())
            return WideString(buffer.data(), n);
        buffer.resize(n);  // too small: n is the size needed
    }
}

WideString ReadModuleFileName(HMODULE module)
{
    std::vector<WCHAR> buffer(0x7FFF);
    const DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A result that fills the buffer means the path was cut off, so it is dropped rather than
    // returned as a wrong path.
    return WideString(buffer.data(), n < buffer.size() ? n : 0);
}

std::string ReadModuleFileNameA(HMODULE module, DWORD size)
{
    std::vector<char> buffer(size);
    const DWORD n = GetModuleFileNameA(module, buffer.data(), size);
    return std::string(buffer.data(), n < size ? n : 0);
}

// Only text is folded, so word must already be in lower case.
bool EqualsIgnoringAsciiCase(const WideString& text, const WCHAR* word)
{
    const size_t n = std::char_traits<WCHAR>::length(word);
    if (text.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        WCHAR c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<WCHAR>(c + (u'a' - u'A'));
        if (c != word[i])
            return false;
    }
    return true;
}

// Whole entries only: "/opt/prog/bin2" does not hold "/opt/prog/bin".
bool PathHoldsEntry(const WideString& path, const WideString& entry)
{
    size_t start = 0;
    for (;;) {
        const size_t end = path.find(kPathListSeparator, start);
        // With path "/a:/b" and entry "/b", the first piece has start 0 and length 2; the second
        // has start 3, no further separator and length 5 - 3 = 2, and matches.
        const size_t len = (end == WideString::npos ? path.size() : end) - start;
        if (path.compare(start, len, entry) == 0)
            return true;
        if (end == WideString::npos)
            return false;
        start = end + 1;
    }
}

template <class S>
S FolderOf(const S& path, typename S::value_type separator)
{
    // "/opt/prog/lib.so" gives "/opt/prog". A file directly under the root gives an empty string,
    // the same as a path without a separator.
    const size_t pos = path.rfind(separator);
    return pos == S::npos ? S() : path.substr(0, pos);
}

}  // namespace

int InitModule(HINSTANCE module, DWORD reason)
{
    // Stored before publishing, since PublishProductPath reads g_module; a null handle there would
    // name the executable instead.
    g_module = module;
    if (reason != 0)
        PublishProductPath();
    return 0;
}

HINSTANCE GetModuleInstance() { return g_module; }

int PublishProductPath()
{
    const WideString name = GetProductPathVariableName();
    if (!ReadVariable(name).empty())
        return 0;  // set and non-empty: neither it nor PATH is touched

    WideString folder = ExtractFolder(ReadModuleFileName(g_module));
    // Case is kept: on this file system another case names another folder.
    const size_t last = folder.rfind(kFolderSeparator);
    // For "/opt/prog/Extensions" the last separator is at 9, the rest matches, and the erase
    // leaves "/opt/prog".
    if (last != WideString::npos && EqualsIgnoringAsciiCase(folder.substr(last + 1), kExtensions))
        folder.erase(last);

    SetEnvironmentVariableW(name.c_str(), folder.c_str());

    const WideString path = ReadVariable(u"PATH");
    if (path.empty() || folder.empty())
        return 0;
    if (PathHoldsEntry(path, folder))
        return 0;
    // The folder goes first so that it is searched before the older entries: "/opt/prog" and
    // "/usr/bin" give "/opt/prog:/usr/bin".
    const WideString updated = folder + kPathListSeparator + path;
    SetEnvironmentVariableW(u"PATH", updated.c_str());
    return 0;
}

std::string ProductPathVariableNameFor(const char* commandLine)
{
    std::string name = kVariableName;
    // The switch is matched with its case, anywhere in the line, also inside a longer argument. A
    // null command line gives the plain name.
    if (commandLine &&
        (std::strstr(commandLine, "/UseAlternativeProductPath") || std::strstr(commandLine, "-UseAlternativeProductPath")))
        name += "Alternative";
    return name;
}

std::string GetProductPathVariableNameA() { return ProductPathVariableNameFor(GetCommandLineA()); }

WideString GetProductPathVariableName()
{
    const std::string narrow = GetProductPathVariableNameA();
    // Length -1 makes the count include the terminator: the plain name of 26 characters needs n =
    // 27. The string built at the end stops at that terminator.
    const int n = MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
    if (n <= 0)
        return WideString();
    std::vector<WCHAR> wide(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, wide.data(), n);
    return WideString(wide.data());
}

std::string ExtractFolderA(const std::string& path) { return FolderOf(path, '/'); }

WideString ExtractFolder(const WideString& path) { return FolderOf(path, kFolderSeparator); }

WideString ExtractFolder(const WCHAR* path) { return ExtractFolder(WideString(path ? path : u"")); }

_bstr_t ExtractFolder(const _bstr_t& path)
{
    // An empty _bstr_t yields a null pointer, which the WCHAR overload takes as an empty path.
    return _bstr_t(ExtractFolder(static_cast<const WCHAR*>(path)).c_str());
}

std::string ExtractFileNameA(const char* path)
{
    if (!path)
        return std::string();
    // The folder is not returned: it may be as long as the path.
    std::vector<char> dir(std::strlen(path) + 1);
    char drive[3] = {}, name[256] = {}, ext[256] = {};
    // A failed split gives an empty string, not a partial name.
    if (_splitpath_s(path, drive, 3, dir.data(), dir.size(), name, 256, ext, 256) != 0)
        return std::string();
    char result[MAX_PATH] = {};
    sprintf_s(result, "%s%s", name, ext);
    return result;
}

std::string ExtractFileNameA(const std::string& path) { return ExtractFileNameA(path.c_str()); }

WideString ExtractFileName(const WideString& path)
{
    std::vector<WCHAR> dir(path.size() + 1);
    WCHAR drive[3] = {}, name[256] = {}, ext[256] = {};
    if (_wsplitpath_s(path.c_str(), drive, 3, dir.data(), dir.size(), name, 256, ext, 256) != 0)
        return WideString();
    WCHAR result[MAX_PATH] = {};
    swprintf_s(result, u"%s%s", name, ext);
    return result;
}

WideString ExtractFileName(const WCHAR* path) { return ExtractFileName(WideString(path ? path : u"")); }

_bstr_t ExtractFileName(const _bstr_t& path)
{
    return _bstr_t(ExtractFileName(static_cast<const WCHAR*>(path)).c_str());
}

std::string GetProcessFileNameA() { return ReadModuleFileNameA(nullptr, MAX_PATH); }

WideString GetProcessFileName()
{
    WCHAR buffer[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return WideString(buffer, n < MAX_PATH ? n : 0);
}

std::string GetProcessFolderA() { return ExtractFolderA(GetProcessFileNameA()); }

WideString GetProcessFolder() { return ExtractFolder(GetProcessFileName()); }

std::string GetModuleFolderA() { return ExtractFolderA(ReadModuleFileNameA(g_module, 0x7FFF)); }

WideString GetModuleFolder() { return ExtractFolder(ReadModuleFileName(g_module)); }

std::string GetProductFolderA()
{
    // The null name stands for the executable, whose folder is taken directly without consulting
    // the variable.
    if (GetModuleHandleA(nullptr) == g_module)
        return GetProcessFolderA();
    char buffer[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA(GetProductPathVariableNameA().c_str(), buffer, MAX_PATH);
    // Zero means unset or empty; MAX_PATH or more is the size needed, with no usable text in the
    // buffer. Both give an empty string.
    return n && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

WideString GetProductFolder()
{
    if (GetModuleHandleW(nullptr) == g_module)
        return GetProcessFolder();
    WCHAR buffer[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(GetProductPathVariableName().c_str(), buffer, MAX_PATH);
    return n && n < MAX_PATH ? WideString(buffer, n) : WideString();
}

std::string GetProductExtensionsFolderA() { return GetProductFolderA() + "/extensions"; }

WideString GetProductExtensionsFolder() { return GetProductFolder() + u"/extensions"; }

// A null value deletes the variable, so a later PublishProductPath sets it anew. The PATH entry
// stays.
void ClearProductPath() { SetEnvironmentVariableW(GetProductPathVariableName().c_str(), nullptr); }

}  // namespace Quellmar
