/*
 * Maps upper-case tag names and INPUT types to control names and numeric kinds, through three
 * constant tables filled at load. Each table copies its keys, and its values where they are
 * strings, into BSTRs that it owns and frees when destroyed. The two lookup functions at the end
 * search the tables with Find and turn a miss into a default, "TextNode" for a name and 0 for a
 * kind. The tables do not change after construction, so a pointer from Find stays valid as long as
 * its table.
 */
#include "HtmlElementNames.h"

#include "FileScopeOrder.h"

#include <atlbase.h>

namespace Quellmar {
namespace {

BSTR AllocName(const WCHAR* text)
{
    BSTR b = SysAllocString(text);
    if (!b) AtlThrow(E_OUTOFMEMORY);
    return b;
}

// Values that are strings are owned by the table as well.
BSTR OwnValue(const BSTR& value) { return AllocName(value); }
// An int needs no allocation; this overload and its FreeValue partner let the same table code
// serve both value types.
int OwnValue(int value) { return value; }
void FreeValue(BSTR value) { SysFreeString(value); }
void FreeValue(int) {}

constexpr int kHtml5Kind = 5;

}  // namespace

template <class Value>
HtmlElementNameTable<Value>::HtmlElementNameTable(std::initializer_list<Entry> entries)
{
    try {
        for (const Entry& entry : entries) {
            BSTR key = AllocName(entry.first);
            Value value{};
            // Until the entry is in the map, Clear cannot see the key, so a failed copy of the
            // value has to free it here.
            try {
                value = OwnValue(entry.second);
            } catch (...) {
                SysFreeString(key);
                throw;
            }
            // The view points at the BSTR's own characters. Keys must be unique within a list,
            // since emplace keeps the first entry for a key.
            m_map.emplace(std::u16string_view(key, SysStringLen(key)), value);
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the entries stored so far are
        // freed here.
        Clear();
        throw;
    }
}

template <class Value>
HtmlElementNameTable<Value>::~HtmlElementNameTable()
{
    Clear();
}

template <class Value>
void HtmlElementNameTable<Value>::Clear()
{
    for (auto& [key, value] : m_map) {
        // The view's data pointer is the BSTR itself, so it can be cast back and freed. The views
        // dangle from here until the map is emptied, so no lookup may come in between.
        SysFreeString(const_cast<BSTR>(key.data()));
        FreeValue(value);
    }
    m_map.clear();
}

template <class Value>
const Value* HtmlElementNameTable<Value>::Find(LPCWSTR name) const
{
    if (!name) return nullptr;
    const auto it = m_map.find(std::u16string_view(name));
    return it == m_map.end() ? nullptr : &it->second;
}

// Built in this order at load, destroyed in the reverse order at exit.
const HtmlElementNameTable<int> HtmlTagKinds KVQT_FILE_SCOPE(HtmlTagKinds){
    {u"A", 4}, {u"INPUT", 4}, {u"BUTTON", 4}, {u"IMG", 4}, {u"OBJECT", 4}, {u"APPLET", 4}, {u"EMBED", 4},
    {u"SELECT", 4}, {u"TABLE", 4}, {u"TEXTAREA", 4}, {u"MARQUEE", 4}, {u"LABEL", 4}, {u"TD", 4}, {u"FRAME", 4},
    {u"IFRAME", 4}, {u"TH", 4}, {u"LEGEND", 4}, {u"CAPTION", 4}, {u"DIV", 4}, {u"FIELDSET", 4}, {u"FORM", 4},
    {u"ARTICLE", 5}, {u"ASIDE", 5}, {u"DETAILS", 5}, {u"FIGCAPTION", 5}, {u"FIGURE", 5}, {u"FOOTER", 5},
    {u"HEADER", 5}, {u"HGROUP", 5}, {u"NAV", 5}, {u"OUTPUT", 5}, {u"SECTION", 5}, {u"SUMMARY", 5}, {u"TIME", 5},
    {u"AUDIO", 5}, {u"CANVAS", 5}, {u"METER", 5}, {u"PROGRESS", 5}, {u"VIDEO", 5}, {u"SVG", 5}, {u"MATH", 5},
    {u"MAP", 0}, {u"OPTION", 0}, {u"TR", 0}, {u"SCRIPT", 0}, {u"STYLE", 0},
};

// The cast only makes a literal fit the entry type. The constructor copies the literal, and the
// table later frees the copy, never the literal.
#define QUELLMAR_NAME(key, value) {key, const_cast<BSTR>(value)}
// INPUT itself has no entry; its types, such as CHECKBOX, are the keys, so a lookup of "INPUT"
// ends as "TextNode".
const HtmlElementNameTable<BSTR> HtmlTagNames KVQT_FILE_SCOPE(HtmlTagNames){
    QUELLMAR_NAME(u"PASSWORD", u"PasswordBox"), QUELLMAR_NAME(u"CHECKBOX", u"Checkbox"),
    QUELLMAR_NAME(u"IMAGE", u"ImageButton"),    QUELLMAR_NAME(u"RADIO", u"RadioButton"),
    QUELLMAR_NAME(u"RESET", u"ResetButton"),    QUELLMAR_NAME(u"SUBMIT", u"SubmitButton"),
    QUELLMAR_NAME(u"TEXT", u"Textbox"),         QUELLMAR_NAME(u"BUTTON", u"Button"),
    QUELLMAR_NAME(u"FILE", u"File"),            QUELLMAR_NAME(u"TR", u"Row"),
    QUELLMAR_NAME(u"TBODY", u"Panel"),          QUELLMAR_NAME(u"THEAD", u"Panel"),
    QUELLMAR_NAME(u"TD", u"Cell"),              QUELLMAR_NAME(u"TH", u"Cell"),
    QUELLMAR_NAME(u"A", u"Link"),               QUELLMAR_NAME(u"IMG", u"Image"),
    QUELLMAR_NAME(u"OBJECT", u"Object"),        QUELLMAR_NAME(u"APPLET", u"Applet"),
    QUELLMAR_NAME(u"EMBED", u"Object"),         QUELLMAR_NAME(u"SELECT", u"Select"),
    QUELLMAR_NAME(u"TABLE", u"Table"),          QUELLMAR_NAME(u"TEXTAREA", u"Textarea"),
    QUELLMAR_NAME(u"MARQUEE", u"Marquee"),      QUELLMAR_NAME(u"DIV", u"Panel"),
    QUELLMAR_NAME(u"IFRAME", u"Frame"),         QUELLMAR_NAME(u"FRAME", u"Frame"),
    QUELLMAR_NAME(u"FIELDSET", u"Fieldset"),    QUELLMAR_NAME(u"FORM", u"Form"),
    QUELLMAR_NAME(u"LEGEND", u"Legend"),        QUELLMAR_NAME(u"CAPTION", u"Caption"),
    QUELLMAR_NAME(u"LABEL", u"Label"),          QUELLMAR_NAME(u"OPTION", u"Option"),
    QUELLMAR_NAME(u"AREA", u"Area"),            QUELLMAR_NAME(u"#TEXT", u"Text"),
};

// Tags and input types share one set of keys here: TIME gives "Time", so the input type has the
// separate key TIMEINPUT.
const HtmlElementNameTable<BSTR> Html5TagNames KVQT_FILE_SCOPE(Html5TagNames){
    QUELLMAR_NAME(u"ARTICLE", u"Article"),       QUELLMAR_NAME(u"ASIDE", u"Aside"),
    QUELLMAR_NAME(u"DETAILS", u"Details"),       QUELLMAR_NAME(u"FIGCAPTION", u"Caption"),
    QUELLMAR_NAME(u"FIGURE", u"Figure"),         QUELLMAR_NAME(u"FOOTER", u"Footer"),
    QUELLMAR_NAME(u"HEADER", u"Header"),         QUELLMAR_NAME(u"HGROUP", u"HGroup"),
    QUELLMAR_NAME(u"NAV", u"Nav"),               QUELLMAR_NAME(u"OUTPUT", u"Output"),
    QUELLMAR_NAME(u"SECTION", u"Section"),       QUELLMAR_NAME(u"SUMMARY", u"Summary"),
    QUELLMAR_NAME(u"TIME", u"Time"),             QUELLMAR_NAME(u"AUDIO", u"Audio"),
    QUELLMAR_NAME(u"CANVAS", u"Canvas"),         QUELLMAR_NAME(u"METER", u"Meter"),
    QUELLMAR_NAME(u"PROGRESS", u"Progress"),     QUELLMAR_NAME(u"VIDEO", u"Video"),
    QUELLMAR_NAME(u"SVG", u"SVG"),               QUELLMAR_NAME(u"MATH", u"Math"),
    QUELLMAR_NAME(u"COLOR", u"ColorBox"),        QUELLMAR_NAME(u"DATE", u"DateInput"),
    QUELLMAR_NAME(u"DATETIME", u"DateTimeInput"), QUELLMAR_NAME(u"DATETIME-LOCAL", u"DateTimeInput"),
    QUELLMAR_NAME(u"EMAIL", u"EmailInput"),      QUELLMAR_NAME(u"MONTH", u"MonthInput"),
    QUELLMAR_NAME(u"NUMBER", u"NumberInput"),    QUELLMAR_NAME(u"RANGE", u"Slider"),
    QUELLMAR_NAME(u"SEARCH", u"SearchBox"),      QUELLMAR_NAME(u"TEL", u"PhoneInput"),
    QUELLMAR_NAME(u"TIMEINPUT", u"TimeInput"),   QUELLMAR_NAME(u"URL", u"URLInput"),
    QUELLMAR_NAME(u"WEEK", u"WeekInput"),
};
#undef QUELLMAR_NAME

// Returns a fresh copy, so freeing the result does not touch the table. "NAV" gives "Nav" with
// withHtml5 and "TextNode" without it; lower-case "nav" gives "TextNode" either way.
BSTR GetHtmlElementName(LPCWSTR name, bool withHtml5)
{
    const BSTR* value = HtmlTagNames.Find(name);
    if (!value && withHtml5) value = Html5TagNames.Find(name);
    return AllocName(value ? *value : u"TextNode");
}

// For example, "A" has kind 4 and gives 1, "TR" has kind 0 and gives 2, and "NAV" has kind 5 and
// gives 1 with withHtml5, else 0.
int GetHtmlElementKind(LPCWSTR name, bool withHtml5)
{
    const int* kind = HtmlTagKinds.Find(name);
    if (!kind) return 0;
    if (*kind == kHtml5Kind && !withHtml5) return 0;
    return *kind <= 0 ? 2 : 1;
}

}  // namespace Quellmar
