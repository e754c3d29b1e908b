// The three HTML element tables and their lookups.
#include <Quellmar/HtmlElementNames.h>

#include <atlbase.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Quellmar;

namespace {

// SysStringLen answers 0 for a null BSTR, so null and empty both become an empty string. Taking
// the length from the BSTR also keeps embedded NULs in the comparison.
std::u16string Text(BSTR b) { return std::u16string(b ? b : u"", SysStringLen(b)); }

// Input types such as PASSWORD share this list with tags such as TR, and several keys may map to
// one name: TBODY, THEAD and DIV all give Panel. The length of the list is compared with Size(),
// so a repeated key here would make the count disagree.
const std::vector<std::pair<std::u16string, std::u16string>> kTagNames = {
    {u"PASSWORD", u"PasswordBox"}, {u"CHECKBOX", u"Checkbox"}, {u"IMAGE", u"ImageButton"},
    {u"RADIO", u"RadioButton"},    {u"RESET", u"ResetButton"},   {u"SUBMIT", u"SubmitButton"},
    {u"TEXT", u"Textbox"},         {u"BUTTON", u"Button"},       {u"FILE", u"File"},
    {u"TR", u"Row"},               {u"TBODY", u"Panel"},         {u"THEAD", u"Panel"},
    {u"TD", u"Cell"},              {u"TH", u"Cell"},             {u"A", u"Link"},
    {u"IMG", u"Image"},            {u"OBJECT", u"Object"},       {u"APPLET", u"Applet"},
    {u"EMBED", u"Object"},         {u"SELECT", u"Select"},       {u"TABLE", u"Table"},
    {u"TEXTAREA", u"Textarea"},    {u"MARQUEE", u"Marquee"},     {u"DIV", u"Panel"},
    {u"IFRAME", u"Frame"},         {u"FRAME", u"Frame"},         {u"FIELDSET", u"Fieldset"},
    {u"FORM", u"Form"},            {u"LEGEND", u"Legend"},       {u"CAPTION", u"Caption"},
    {u"LABEL", u"Label"},          {u"OPTION", u"Option"},       {u"AREA", u"Area"},
    {u"#TEXT", u"Text"},
};

// TIME is the element and TIMEINPUT the input type. They need separate keys because they give
// different names, Time and TimeInput.
const std::vector<std::pair<std::u16string, std::u16string>> kHtml5Names = {
    {u"ARTICLE", u"Article"},        {u"ASIDE", u"Aside"},           {u"DETAILS", u"Details"},
    {u"FIGCAPTION", u"Caption"},     {u"FIGURE", u"Figure"},         {u"FOOTER", u"Footer"},
    {u"HEADER", u"Header"},          {u"HGROUP", u"HGroup"},         {u"NAV", u"Nav"},
    {u"OUTPUT", u"Output"},          {u"SECTION", u"Section"},       {u"SUMMARY", u"Summary"},
    {u"TIME", u"Time"},              {u"AUDIO", u"Audio"},           {u"CANVAS", u"Canvas"},
    {u"METER", u"Meter"},            {u"PROGRESS", u"Progress"},     {u"VIDEO", u"Video"},
    {u"SVG", u"SVG"},                {u"MATH", u"Math"},             {u"COLOR", u"ColorBox"},
    {u"DATE", u"DateInput"},         {u"DATETIME", u"DateTimeInput"}, {u"DATETIME-LOCAL", u"DateTimeInput"},
    {u"EMAIL", u"EmailInput"},       {u"MONTH", u"MonthInput"},      {u"NUMBER", u"NumberInput"},
    {u"RANGE", u"Slider"},           {u"SEARCH", u"SearchBox"},      {u"TEL", u"PhoneInput"},
    {u"TIMEINPUT", u"TimeInput"},    {u"URL", u"URLInput"},          {u"WEEK", u"WeekInput"},
};

// The stored number is not what GetHtmlElementKind returns. Going by the KindLookup cases, 4 gives
// 1 with or without HTML5 (DIV), 5 gives 1 only with HTML5 and otherwise 0 (ARTICLE), and 0 gives
// 2 (TR, STYLE). A stored 0 therefore differs from a missing key, which gives 0 (SPAN).
const std::vector<std::pair<std::u16string, int>> kKinds = {
    {u"A", 4},       {u"INPUT", 4},   {u"BUTTON", 4},   {u"IMG", 4},     {u"OBJECT", 4},     {u"APPLET", 4},
    {u"EMBED", 4},   {u"SELECT", 4},  {u"TABLE", 4},    {u"TEXTAREA", 4}, {u"MARQUEE", 4},   {u"LABEL", 4},
    {u"TD", 4},      {u"FRAME", 4},   {u"IFRAME", 4},   {u"TH", 4},      {u"LEGEND", 4},     {u"CAPTION", 4},
    {u"DIV", 4},     {u"FIELDSET", 4}, {u"FORM", 4},    {u"ARTICLE", 5}, {u"ASIDE", 5},      {u"DETAILS", 5},
    {u"FIGCAPTION", 5}, {u"FIGURE", 5}, {u"FOOTER", 5}, {u"HEADER", 5},  {u"HGROUP", 5},     {u"NAV", 5},
    {u"OUTPUT", 5},  {u"SECTION", 5}, {u"SUMMARY", 5},  {u"TIME", 5},    {u"AUDIO", 5},      {u"CANVAS", 5},
    {u"METER", 5},   {u"PROGRESS", 5}, {u"VIDEO", 5},   {u"SVG", 5},     {u"MATH", 5},       {u"MAP", 0},
    {u"OPTION", 0},  {u"TR", 0},      {u"SCRIPT", 0},   {u"STYLE", 0},
};

TEST(HtmlElementTables, HoldExactlyTheirEntries)
{
    // The loops below prove that the listed entries are present; the equal sizes are what rule out
    // extra ones.
    ASSERT_EQ(HtmlTagNames.Size(), kTagNames.size());
    ASSERT_EQ(Html5TagNames.Size(), kHtml5Names.size());
    ASSERT_EQ(HtmlTagKinds.Size(), kKinds.size());
    for (const auto& [key, value] : kTagNames) {
        const BSTR* found = HtmlTagNames.Find(key.c_str());
        // A miss is a null pointer, so the test has to stop here before the next line dereferences
        // it.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Text(*found), value);
    }
    for (const auto& [key, value] : kHtml5Names) {
        const BSTR* found = Html5TagNames.Find(key.c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(Text(*found), value);
    }
    for (const auto& [key, kind] : kKinds) {
        const int* found = HtmlTagKinds.Find(key.c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, kind);
    }
    EXPECT_EQ(HtmlTagNames.Find(nullptr), nullptr);
}

TEST(HtmlElementTables, NameLookupPrefersTheHtml4TableAndFallsBackToTextNode)
{
    // NAV needs the HTML5 flag, while CAPTION answers the same either way. Lower-case password and
    // PASSWORDX show that a key must match in case and in full. INPUT has a kind but no name, so
    // it ends as TextNode like the empty and null names.
    const struct {
        const WCHAR* name;
        bool withHtml5;
        const char16_t* expected;
    } cases[] = {
        {u"PASSWORD", false, u"PasswordBox"}, {u"TEXT", false, u"Textbox"},   {u"#TEXT", false, u"Text"},
        {u"NAV", false, u"TextNode"},         {u"NAV", true, u"Nav"},         {u"CAPTION", false, u"Caption"},
        {u"CAPTION", true, u"Caption"},       {u"TIME", true, u"Time"},       {u"TIMEINPUT", true, u"TimeInput"},
        {u"password", true, u"TextNode"},     {u"INPUT", true, u"TextNode"},  {u"", true, u"TextNode"},
        {nullptr, true, u"TextNode"},         {u"PASSWORDX", false, u"TextNode"},
    };
    for (const auto& c : cases) {
        // The names are plain ASCII, so narrowing them unit by unit loses nothing. Null gets its
        // own label because length() would read through the pointer.
        SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null");
        CComBSTR name;
        // Attach takes over the returned BSTR without copying it, and the CComBSTR frees it at the
        // end of the pass. Plain assignment would copy the string and leak the original.
        name.Attach(GetHtmlElementName(c.name, c.withHtml5));
        EXPECT_EQ(Text(name), c.expected);
    }
}

TEST(HtmlElementTables, KindLookup)
{
    // ARTICLE changes from 0 to 1 with the flag, whereas DIV stays 1 and TR stays 2. Unknown,
    // lower-case and null names give 0.
    const struct {
        const WCHAR* name;
        bool withHtml5;
        int kind;
    } cases[] = {
        {u"DIV", false, 1},    {u"DIV", true, 1},     {u"ARTICLE", false, 0}, {u"ARTICLE", true, 1},
        {u"TR", false, 2},     {u"TR", true, 2},      {u"STYLE", false, 2},   {u"SPAN", true, 0},
        {u"div", true, 0},     {nullptr, true, 0},    {u"INPUT", false, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(GetHtmlElementKind(c.name, c.withHtml5), c.kind);
}

}  // namespace
