// Shell path helpers.
#include <shlwapi.h>

#include <cstring>

namespace {
bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/' || c == u':'; }
}  // namespace

void WINAPI PathStripPathW(LPWSTR pszPath)
{
    if (!pszPath) return;
    WCHAR* name = pszPath;
    // A separator counts only when a non-separator follows, so "C:\dir\" is cut to "dir\" with its
    // tail kept.
    for (WCHAR* p = pszPath; *p; ++p)
        if (IsSeparator(*p) && p[1] && !IsSeparator(p[1])) name = p + 1;
    if (name == pszPath) return;
    size_t n = 0;
    while (name[n]) ++n;
    // Source and target overlap; the extra one carries the terminator.
    std::memmove(pszPath, name, (n + 1) * sizeof(WCHAR));
}
