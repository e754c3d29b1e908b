/*
 * Runs the WideString path helpers on _bstr_t paths by converting the argument and the result.
 */
#include "BstrPaths.h"

namespace Quellmar {
namespace {

WideString Wide(const _bstr_t& text)
{
    const WCHAR* chars = text;
    // An empty _bstr_t yields a null pointer, which WideString must not receive.
    return chars ? WideString(chars, text.length()) : WideString();
}

_bstr_t ToBstr(const WideString& text)
{
    BSTR copy = SysAllocStringLen(text.data(), UINT(text.size()));
    if (!copy) _com_issue_error(E_OUTOFMEMORY);
    // False attaches the BSTR without copying it.
    return _bstr_t(copy, false);
}

}  // namespace

_bstr_t ExtractFolder(const _bstr_t& path) { return ToBstr(ExtractFolder(Wide(path))); }

_bstr_t ExtractFileName(const _bstr_t& path) { return ToBstr(ExtractFileName(Wide(path))); }

}  // namespace Quellmar
