// Friendly control names and kinds of the elements of web pages, looked up
// by upper-case tag name or INPUT type.
#pragma once

#include <windows.h>

#include <string_view>
#include <unordered_map>
#include <utility>

namespace Quellmar {

// A constant table built at load: BSTR keys, hashed h = 31 * h + c over their
// UTF-16 code units and compared exactly (case-sensitive).
template <class Value>
class HtmlElementNameTable {
public:
    using Entry = std::pair<const WCHAR*, Value>;

    // Throws the class library's exception (E_OUTOFMEMORY) when a string
    // cannot be allocated.
    HtmlElementNameTable(std::initializer_list<Entry> entries);
    ~HtmlElementNameTable();
    HtmlElementNameTable(const HtmlElementNameTable&) = delete;
    HtmlElementNameTable& operator=(const HtmlElementNameTable&) = delete;

    // The value stored for the name, or NULL; a null name finds nothing.
    const Value* Find(LPCWSTR name) const;
    size_t Size() const { return m_map.size(); }

private:
    struct KeyHash {
        size_t operator()(std::u16string_view key) const noexcept
        {
            size_t h = 0;
            for (char16_t c : key) h = 31 * h + c;
            return h;
        }
    };
    void Clear();

    // Keys view their BSTRs, which the table owns.
    std::unordered_map<std::u16string_view, Value, KeyHash> m_map;
};

extern const HtmlElementNameTable<int> HtmlTagKinds;
extern const HtmlElementNameTable<BSTR> HtmlTagNames;
extern const HtmlElementNameTable<BSTR> Html5TagNames;

// The friendly name of a tag or INPUT type, from HtmlTagNames first and then,
// when withHtml5, from Html5TagNames; "TextNode" when neither knows it. The
// caller owns the BSTR.
BSTR GetHtmlElementName(LPCWSTR name, bool withHtml5);
// 1 for a tag of kind above 0, 2 for a tag of kind 0 or below, 0 for a tag
// the kind table does not list (or an HTML5 tag when not withHtml5).
int GetHtmlElementKind(LPCWSTR name, bool withHtml5);

}  // namespace Quellmar
