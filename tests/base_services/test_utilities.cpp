// String, name and number utilities, batch property reads, window texts in
// named shared memory, dialogs, resources and the small helper objects.
#include "variant_support.h"

#include <Quellmar/ChangeWatcher.h>
#include <Quellmar/StringUtilities.h>
#include <Quellmar/VariantNumbers.h>
#include <Quellmar/WindowTextMapping.h>
#include <Quellmar/WindowUtilities.h>

#include <crtfloat.h>

#include <QDialog>
#include <QWidget>

#include <climits>
#include <map>

using namespace Quellmar;
using namespace base_services_test;

namespace {

// Takes the length from SysStringLen, so embedded NULs survive the copy. A null BSTR has length 0,
// and the u"" fallback keeps the constructor from getting a null pointer. The BSTR itself is
// copied, not freed, so it stays with its owner.
std::u16string Text(BSTR b) { return std::u16string(b ? b : u"", SysStringLen(b)); }

// ---------------------------------------------------------------- strings

TEST(StringUtilities, ComparisonsTreatNullAsEmpty)
{
    // The no-case results are checked by sign, while CompareStrings is held to exactly -1 and 1.
    // 'A' (0x41) comes before 'a' (0x61), hence -1 for ABC against abc.
    EXPECT_EQ(CompareStringsNoCase(nullptr, u""), 0);
    EXPECT_EQ(CompareStringsNoCase(u"ABC", u"abc"), 0);
    EXPECT_LT(CompareStringsNoCase(u"abc", u"ABD"), 0);
    EXPECT_GT(CompareStringsNoCase(u"b", nullptr), 0);
    EXPECT_EQ(CompareStrings(nullptr, u""), 0);
    EXPECT_EQ(CompareStrings(u"ABC", u"abc"), -1);
    EXPECT_EQ(CompareStrings(u"b", u"a"), 1);
    // Read as a signed 16-bit value, 0xFFFF would be -1 and sort before 'a'.
    EXPECT_EQ(CompareStrings(u"\uFFFF", u"a"), 1);  // by unsigned code unit
    EXPECT_EQ(WideLength(nullptr), 0u);
    EXPECT_EQ(WideLength(u"four"), 4u);
    // The count of 3 makes the constructor copy past the inner NUL. A scan for the terminator
    // would report 1 here.
    CComBSTR withNul(3, u"a\0b");
    EXPECT_EQ(BstrLength(withNul), 3u);
    EXPECT_EQ(BstrLength(nullptr), 0u);

    // As an ordering, null and empty are distinct, unlike in the comparisons above: null sorts
    // before empty, and null is not less than itself, as a strict weak ordering requires.
    CComBSTR empty(u""), a(u"a"), upperB(u"B");
    EXPECT_TRUE(BstrLessNoCase(nullptr, empty));
    EXPECT_FALSE(BstrLessNoCase(empty, nullptr));
    EXPECT_FALSE(BstrLessNoCase(nullptr, nullptr));
    EXPECT_TRUE(BstrLessNoCase(a, upperB));
    EXPECT_FALSE(BstrLessNoCase(upperB, a));
}

TEST(StringUtilities, WildcardMatch)
{
    // A doubled star stands for a literal star, so "a**c" matches "a*c" but not "abc". In "***"
    // the first pair is the literal and the third star the wildcard, which is why "*x" matches. A
    // null pattern or text behaves as an empty one, '?' needs exactly one character, and case
    // counts.
    const struct {
        const WCHAR* pattern;
        const WCHAR* text;
        bool match;
    } cases[] = {
        {u"a*c", u"abbc", true},   {u"a*c", u"abbd", false}, {u"a*c", u"ac", true},    {u"a?c", u"ac", false},
        {u"a?c", u"abc", true},    {u"a**c", u"a*c", true},  {u"a**c", u"abc", false}, {u"a**c", u"ac", false},
        {u"*", u"", true},         {u"*", nullptr, true},    {nullptr, u"", true},     {nullptr, u"x", false},
        {u"?", u"", false},        {u"abc", u"ABC", false},  {u"*b*", u"abc", true},   {u"***", u"*x", true},
        {u"a*b*c", u"aXbYbc", true}, {u"a*", u"a", true},    {u"*a", u"ba", true},     {u"*a", u"ab", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match)
            << std::string(c.pattern ? QString::fromUtf16(c.pattern).toStdString() : "null") << " / "
            << std::string(c.text ? QString::fromUtf16(c.text).toStdString() : "null");
    }
}

TEST(StringUtilities, MakeIdentifier)
{
    // Characters other than ASCII letters separate words: they are dropped and the next word
    // starts with a capital, except at the very start. The leading capital goes when another
    // capital follows, so "QLineEdit" gives "lineedit" and "OK" gives "k", yet as a second name
    // "OK" is kept whole: "buttonOk". A second name equal to the first but for case adds nothing.
    // The limit n cuts the joined result: "a" with "b c" and n = 2 gives "aB".
    const struct {
        const WCHAR* name;
        const WCHAR* second;
        int n;
        const char16_t* expected;
    } cases[] = {
        {u"QLineEdit", nullptr, 32, u"lineedit"}, {u"line edit", nullptr, 32, u"lineEdit"},
        {u"2 line_edit", nullptr, 32, u"lineEdit"}, {u"button", u"OK", 32, u"buttonOk"},
        {u"longname", nullptr, 4, u"long"},        {u"Same", u"sAME", 32, u"same"},
        {u"OK", nullptr, 32, u"k"},                {u"x\u00e9y", nullptr, 32, u"xY"},
        {u"--", u"--ab", 32, u"ab"},               {u"a", u"b c", 2, u"aB"},
    };
    for (const auto& c : cases) {
        CComBSTR id;
        ASSERT_EQ(MakeIdentifier(c.name, c.second, c.n, &id), S_OK);
        EXPECT_EQ(Text(id), c.expected);
    }
    // The output starts as a non-null dummy, so the null check after the failed call shows that
    // the function itself cleared it. The dummy is no real BSTR and must not be freed.
    BSTR out = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(MakeIdentifier(u"a", nullptr, 0, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(MakeIdentifier(nullptr, nullptr, 5, &out), E_INVALIDARG);
    EXPECT_EQ(MakeIdentifier(u"a", nullptr, 5, nullptr), E_POINTER);
}

TEST(StringUtilities, AffixesSearchesAndPieces)
{
    // A null or empty affix matches any of these texts, an affix longer than the text does not
    // match, and case counts.
    EXPECT_TRUE(EndsWith(u"file.dll", u".dll"));
    EXPECT_TRUE(EndsWith(u"file.dll", u""));
    EXPECT_TRUE(EndsWith(u"", nullptr));
    EXPECT_FALSE(EndsWith(u"dll", u".dll"));
    EXPECT_FALSE(EndsWith(u"file.DLL", u".dll"));
    EXPECT_TRUE(StartsWith(u"QLabel", u"Q"));
    EXPECT_FALSE(StartsWith(u"Q", u"QL"));
    EXPECT_TRUE(StartsWith(nullptr, u""));
    EXPECT_EQ(FindLastChar(u"a.b.c", u'.'), 3);
    EXPECT_EQ(FindLastChar(u"abc", u'.'), -1);
    EXPECT_EQ(FindLastChar(nullptr, u'.'), -1);
    // The letter is removed where a capital and then a small letter follow it, as in "QLabel".
    // "QT" and "QLA" keep theirs, since what follows looks like an abbreviation rather than a
    // word.
    EXPECT_EQ(StripPrefixLetter(u"QLabel", u'Q'), u"Label");
    EXPECT_EQ(StripPrefixLetter(u"QT", u'Q'), u"QT");
    EXPECT_EQ(StripPrefixLetter(u"QLA", u'Q'), u"QLA");
    EXPECT_EQ(StripPrefixLetter(u"KLabel", u'Q'), u"KLabel");
    EXPECT_EQ(Substring(u"abcdef", 2), u"cdef");
    EXPECT_EQ(Substring(u"abcdef", 2, 3), u"cde");
    // A start at or past the end gives an empty string. std::u16string::substr would throw for the
    // start of 10 used below.
    EXPECT_EQ(Substring(u"abc", 3), u"");
    EXPECT_EQ(Substring(u"abc", 10, 2), u"");

    // Both overloads rewrite the string in place, one underscore per replaced character, so the
    // length stays the same. A null BSTR counts as success.
    CComBSTR special(u"a$b+c.d");
    EXPECT_EQ(ReplaceSpecialChars(&special), S_OK);
    EXPECT_EQ(Text(special), u"a_b_c_d");
    WideString wide = u"$.+";
    EXPECT_EQ(ReplaceSpecialChars(wide), S_OK);
    EXPECT_EQ(wide, u"___");
    BSTR none = nullptr;
    EXPECT_EQ(ReplaceSpecialChars(&none), S_OK);
}

TEST(StringUtilities, SplitLinesListsNonEmptyLinesLastFirst)
{
    std::vector<CComBSTR> lines;
    // An entry left from earlier use shows that the list is replaced, not appended to.
    lines.emplace_back(u"stale");
    // Split at '\n' alone this is "a", "b\r", "", "c", "". The two empty pieces are dropped and
    // the rest is listed backwards. The '\r' is not part of the separator and stays on its line.
    CComBSTR text(u"a\nb\r\n\nc\n");
    SplitLines(text, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Text(lines[0]), u"c");
    EXPECT_EQ(Text(lines[1]), u"b\r");
    EXPECT_EQ(Text(lines[2]), u"a");
    // Null text still clears the three lines of the previous call.
    SplitLines(nullptr, lines);
    EXPECT_TRUE(lines.empty());
}

TEST(StringUtilities, MaskUrlParameters)
{
    // A listed name has its value replaced by one star, up to the next '&'. A ';' does not end the
    // value, so "k=v;m=1" becomes "k=*". Names match without regard to case and keep their
    // spelling; "ann" is a value in its row and matches nothing. A '#' or a second '?' also opens
    // parameters. The name "*" masks all that follows the '?', if there is anything, and a
    // parameter without '=' has no value to mask.
    const struct {
        const WCHAR* address;
        std::vector<const WCHAR*> names;
        const char16_t* expected;  // NULL: null result
    } cases[] = {
        {u"page?user=ann&pwd=123&x=1", {u"pwd"}, u"page?user=ann&pwd=*&x=1"},
        {u"page?user=ann&pwd=123&x=1", {u"*"}, u"page*"},
        {u"page?user=ann&PWD=123", {u"x", u"pwd"}, u"page?user=ann&PWD=*"},
        {u"page?user=ann&pwd=123", {}, u"page?user=ann&pwd=123"},
        {u"page?user=ann", {u"user", u"ann"}, u"page?user=*"},
        {u"a?x=1?y=2", {u"y"}, u"a?x=1?y=*"},
        {u"a#k=v;m=1&n=2", {u"k"}, u"a#k=*&n=2"},
        {u"page", {u"*"}, u"page"},
        {u"page?", {u"*"}, u"page?"},
        {u"page?flag&pwd=1", {u"flag"}, u"page?flag&pwd=1"},
        {u"", {u"pwd"}, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<CComBSTR> names;
        for (const WCHAR* n : c.names) names.emplace_back(n);
        CComBSTR address(c.address);
        // Preset to a non-null dummy, so a call that left the output untouched would fail the null
        // check for the empty address.
        BSTR out = reinterpret_cast<BSTR>(1);
        MaskUrlParameters(address, names, &out);
        if (!c.expected) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        EXPECT_EQ(Text(out), c.expected);
        // The result is a BSTR the caller owns. The null result skips this through the continue
        // above.
        SysFreeString(out);
    }
    // Null address and null output together: the call just has to return.
    MaskUrlParameters(nullptr, {}, nullptr);
}

// ---------------------------------------------------------------- numbers

TEST(VariantNumbers, SixtyFourBitValuesBecomeDecimals)
{
    // The extremes matter most: LLONG_MIN has no positive counterpart in LONGLONG, so its
    // magnitude 2^63 fits just the unsigned field.
    const LONGLONG values[] = {0, 1, -1, LLONG_MAX, LLONG_MIN};
    for (LONGLONG value : values) {
        VARIANT v = Zeroed(VT_EMPTY);
        ASSERT_EQ(Int64ToVariant(value, &v), S_OK);
        // The DECIMAL overlays the whole VARIANT and its reserved word shares storage with vt, so
        // the type has to be set after the number is written.
        EXPECT_EQ(v.vt, VT_DECIMAL);
        EXPECT_EQ(v.decVal.u.s.scale, 0);
        EXPECT_EQ(v.decVal.u.s.sign, value < 0 ? DECIMAL_NEG : 0);
        EXPECT_EQ(v.decVal.Hi32, 0u);
        // The negation is done in unsigned arithmetic, where it wraps. Negating LLONG_MIN as a
        // signed value would overflow; here it yields 2^63.
        EXPECT_EQ(v.decVal.u2.Lo64, value < 0 ? 0 - ULONGLONG(value) : ULONGLONG(value));
        LONGLONG back = 0;
        ASSERT_EQ(VariantToInt64(v, &back), S_OK);
        EXPECT_EQ(back, value);
    }
    VARIANT u = Zeroed(VT_EMPTY);
    ASSERT_EQ(UInt64ToVariant(ULLONG_MAX, &u), S_OK);
    EXPECT_EQ(u.decVal.u2.Lo64, ULLONG_MAX);
    EXPECT_EQ(u.decVal.u.s.sign, 0);
    ULONGLONG back = 0;
    ASSERT_EQ(VariantToUInt64(u, &back), S_OK);
    EXPECT_EQ(back, ULLONG_MAX);
    EXPECT_EQ(Int64ToVariant(1, nullptr), E_POINTER);
}

TEST(VariantNumbers, ConversionsDropFractionsAndReportOverflow)
{
    // One more than LLONG_MAX: the smallest magnitude that fails as a positive signed value and
    // still fits as a negative one.
    const ULONGLONG two63 = 1ull << 63;
    struct Case {
        const char* name;
        VARIANT value;
        HRESULT signedResult;
        LONGLONG signedValue;
        HRESULT unsignedResult;
        ULONGLONG unsignedValue;
    };
    // Fractions are cut toward zero, so -12.7 gives -12. The range is judged on the scaled value,
    // not on the raw digits: 2^64 needs more than 64 bits, but divided by 10 it is
    // 1844674407370955161.6 and fits both types. Likewise -(2^63 + 5) / 10 is
    // -922337203685477581.3, though its digits exceed the signed range.
    const std::vector<Case> cases = {
        {"12.7", Scalar<DOUBLE>(VT_R8, 12.7), S_OK, 12, S_OK, 12},
        {"-12.7", Scalar<DOUBLE>(VT_R8, -12.7), S_OK, -12, DISP_E_OVERFLOW, 0},
        {"-1", Scalar<LONG>(VT_I4, -1), S_OK, -1, DISP_E_OVERFLOW, 0},
        {"most negative", Scalar<LONGLONG>(VT_I8, LLONG_MIN), S_OK, LLONG_MIN, DISP_E_OVERFLOW, 0},
        {"2^63", Decimal(0, two63, 0, false), DISP_E_OVERFLOW, 0, S_OK, two63},
        {"-2^63 - 1", Decimal(0, two63 + 1, 0, true), DISP_E_OVERFLOW, 0, DISP_E_OVERFLOW, 0},
        {"2^64 / 10", Decimal(1, 0, 1, false), S_OK, 1844674407370955161ll, S_OK, 1844674407370955161ull},
        {"2^64", Decimal(1, 0, 0, false), DISP_E_OVERFLOW, 0, DISP_E_OVERFLOW, 0},
        {"-(2^63 + 5) / 10", Decimal(0, two63 + 5, 1, true), S_OK, -922337203685477581ll, DISP_E_OVERFLOW, 0},
        {"empty", Zeroed(VT_EMPTY), S_OK, 0, S_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LONGLONG s = 0;
        ULONGLONG u = 0;
        EXPECT_EQ(VariantToInt64(c.value, &s), c.signedResult);
        // The number is compared where success is expected; the value columns of the overflow rows
        // are fillers.
        if (SUCCEEDED(c.signedResult)) {
            EXPECT_EQ(s, c.signedValue);
        }
        EXPECT_EQ(VariantToUInt64(c.value, &u), c.unsignedResult);
        if (SUCCEEDED(c.unsignedResult)) {
            EXPECT_EQ(u, c.unsignedValue);
        }
    }
    // Numeric text converts like a number, while other text is reported as a type mismatch rather
    // than as 0.
    VariantHolder text(Bstr(u"-123"));
    LONGLONG s = 0;
    EXPECT_EQ(VariantToInt64(*text, &s), S_OK);
    EXPECT_EQ(s, -123);
    VariantHolder word(Bstr(u"abc"));
    EXPECT_EQ(VariantToInt64(*word, &s), DISP_E_TYPEMISMATCH);
}

TEST(VariantNumbers, NormalizeNumericVariant)
{
    // 15 with scale 1 and a minus sign is -1.5, which a double holds exactly, so a plain equality
    // check is enough.
    VARIANT d = Decimal(0, 15, 1, true);
    NormalizeNumericVariant(&d);
    EXPECT_EQ(d.vt, VT_R8);
    EXPECT_EQ(d.dblVal, -1.5);
    VARIANT i = Scalar<INT>(VT_INT, -4);
    NormalizeNumericVariant(&i);
    EXPECT_EQ(i.vt, VT_I4);
    EXPECT_EQ(i.lVal, -4);
    // 4000000000 is above LONG_MAX (2147483647), so a conversion to VT_I4 would turn it negative.
    VARIANT u = Scalar<UINT>(VT_UINT, 4000000000u);
    NormalizeNumericVariant(&u);
    EXPECT_EQ(u.vt, VT_UI4);
    EXPECT_EQ(u.ulVal, 4000000000u);
    // A VT_I2 keeps its type: it is neither a decimal nor a machine-sized integer.
    VARIANT other = Scalar<SHORT>(VT_I2, 3);
    NormalizeNumericVariant(&other);
    EXPECT_EQ(other.vt, VT_I2);
}

// ---------------------------------------------------------------- batch property reads

// Properties by id: 1 Width (VT_INT 640), 2 Name ("panel"), 3 Broken (fails
// with an exception description), 4 Ratio (VT_DECIMAL 2.5).
class PropertyObject : public IDispatch {
public:
    // Hands out the pointer without counting, which fits the constant AddRef and Release below:
    // the tests keep this object on the stack, and no count may delete it.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Looks up the first name and ignores the rest. An unknown name both fails and yields
    // DISPID_UNKNOWN, which Invoke then answers with DISP_E_MEMBERNOTFOUND.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        static const std::map<std::u16string, DISPID> known = {
            {u"Width", 1}, {u"Name", 2}, {u"Broken", 3}, {u"Ratio", 4}};
        const auto it = known.find(names[0]);
        ids[0] = it == known.end() ? DISPID_UNKNOWN : it->second;
        (void)count;
        return it == known.end() ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT*) override
    {
        // These checks run inside the call under test, so a read with the wrong flag or with
        // arguments fails the test that caused it.
        EXPECT_EQ(flags, DISPATCH_PROPERTYGET);
        EXPECT_EQ(params->cArgs, 0u);
        switch (id) {
        case 1: *result = Scalar<INT>(VT_INT, 640); return S_OK;
        case 2: *result = Bstr(u"panel"); return S_OK;
        case 3:
            // The caller has to supply the EXCEPINFO and takes over both strings, as IDispatch
            // requires.
            excepInfo->bstrDescription = SysAllocString(u"Sensor offline");
            excepInfo->bstrSource = SysAllocString(u"Device");
            return DISP_E_EXCEPTION;
        case 4: *result = Decimal(0, 25, 1, false); return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }
};

// A plain VARIANT frees nothing by itself, so whoever receives an answer that may hold a string
// has to call VariantClear on it.
struct Answer {
    HRESULT result;
    VARIANT value;
};

// Runs GetProperties on a fresh PropertyObject and pairs up the two arrays it returns by index.
// The failed expectations here do not stop the helper, so callers assert the number of answers
// before indexing.
std::vector<Answer> ReadProperties(const VARIANT& request, LONG expectedLowerBound)
{
    PropertyObject object;
    // The values output starts with an unrelated number, to show that earlier content is replaced
    // by the array.
    VariantHolder values(Scalar<LONG>(VT_I4, 1)), results;
    EXPECT_TRUE(GetProperties(&object, request, values.get(), results.get()));
    EXPECT_EQ(values->vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(results->vt, VT_ARRAY | VT_I4);
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(values->parray, 1, &lower);
    SafeArrayGetUBound(values->parray, 1, &upper);
    EXPECT_EQ(lower, expectedLowerBound);
    std::vector<Answer> answers;
    for (LONG i = lower; i <= upper; ++i) {
        Answer a{};
        // SafeArrayGetElement copies, strings included, so the answers outlive the arrays that are
        // released with the holders.
        SafeArrayGetElement(results->parray, &i, &a.result);
        SafeArrayGetElement(values->parray, &i, &a.value);
        answers.push_back(a);
    }
    return answers;
}

TEST(GetProperties, ReadsEveryRequestedIdIntoArraysOfTheRequestsBounds)
{
    // 99 and -1 are ids the object does not know. One bad id must not end the batch: each of the
    // six gets its own result and value.
    const LONG ids[] = {1, 2, 3, 4, 99, -1};
    VariantHolder request(Array(VT_I4, {{1, 6}}, [&](size_t i, void* e) { *static_cast<LONG*>(e) = ids[i]; }));
    std::vector<Answer> answers = ReadProperties(*request, 1);
    ASSERT_EQ(answers.size(), 6u);
    EXPECT_EQ(answers[0].result, S_OK);
    // The object returned VT_INT, and the decimal ratio below comes back as VT_R8: the same
    // changes NormalizeNumericVariant makes.
    EXPECT_TRUE(SameVariant(answers[0].value, Scalar<LONG>(VT_I4, 640)));
    EXPECT_EQ(answers[1].result, S_OK);
    EXPECT_EQ(Text(answers[1].value.bstrVal), u"panel");
    EXPECT_EQ(answers[2].result, DISP_E_EXCEPTION);
    // A failed read carries its message in the value slot, built from the description in the
    // EXCEPINFO; the source "Device" does not appear in it.
    EXPECT_EQ(Text(answers[2].value.bstrVal), u"Error: Sensor offline");
    EXPECT_EQ(answers[3].result, S_OK);
    EXPECT_TRUE(SameVariant(answers[3].value, Scalar<DOUBLE>(VT_R8, 2.5)));
    EXPECT_EQ(answers[4].result, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Text(answers[4].value.bstrVal), u"Error: Member not found.\r\n");
    EXPECT_EQ(answers[5].result, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Text(answers[5].value.bstrVal), u"Error: Member not found.\r\n");
    for (Answer& a : answers) VariantClear(&a.value);
}

TEST(GetProperties, SingleNameOrIdRequests)
{
    // A request that is not an array gives arrays of one element with lower bound 0.
    VariantHolder name(Bstr(u"Name"));
    std::vector<Answer> answers = ReadProperties(*name, 0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Text(answers[0].value.bstrVal), u"panel");
    VariantClear(&answers[0].value);

    VariantHolder unknown(Bstr(u"Height"));
    answers = ReadProperties(*unknown, 0);
    ASSERT_EQ(answers.size(), 1u);
    // The lookup itself fails with DISP_E_UNKNOWNNAME, but the answer reports the missing member,
    // the same as for an unknown id.
    EXPECT_EQ(answers[0].result, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Text(answers[0].value.bstrVal), u"Error: Member not found.\r\n");
    VariantClear(&answers[0].value);

    VARIANT shortId = Scalar<SHORT>(VT_I2, 1);
    answers = ReadProperties(shortId, 0);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(SameVariant(answers[0].value, Scalar<LONG>(VT_I4, 640)));

    // A request that is neither id nor name, a missing output or a missing object is refused as a
    // whole, with false instead of an error per property.
    PropertyObject object;
    VariantHolder values, results;
    EXPECT_FALSE(GetProperties(&object, Zeroed(VT_NULL), values.get(), results.get()));
    EXPECT_FALSE(GetProperties(&object, shortId, nullptr, results.get()));
    EXPECT_FALSE(GetProperties(nullptr, shortId, values.get(), results.get()));
}

// ---------------------------------------------------------------- window texts

class WindowTextTest : public ::testing::Test {
protected:
    // winId() forces a native window to exist, since the mapping functions need a real HWND. A
    // fatal failure here keeps the test body from running.
    void SetUp() override
    {
        widget.setWindowTitle("text owner");
        widget.show();
        window = reinterpret_cast<HWND>(widget.winId());
        ASSERT_TRUE(IsWindow(window));
    }
    QWidget widget;
    HWND window = nullptr;
};

TEST_F(WindowTextTest, PublishedTextReadsBackUntilReplaced)
{
    const std::string name = MakeWindowTextMappingName(window, "Probe");
    // The low 32 bits of the handle are printed as a signed decimal: handle 0x10A2C gives
    // "ProbeW68140KV9", and one with bit 31 set would show a minus sign.
    EXPECT_EQ(name, "ProbeW" + std::to_string(int(LONG(DWORD(reinterpret_cast<ULONG_PTR>(window))))) + "KV9");

    CComBSTR out;
    // Nothing published yet is S_FALSE with a null string, which is a success code, so SUCCEEDED
    // alone would not tell it from a text.
    EXPECT_EQ(GetWindowMappedText(window, "Probe", &out), S_FALSE);
    EXPECT_EQ(out.m_str, nullptr);

    // The replacement is longer and has a non-ASCII character, so a result cut to the first length
    // or narrowed to 8 bits would show.
    CComBSTR first(u"first text"), second(u"second, longer \u00e9 text");
    ASSERT_EQ(SetWindowMappedText(window, "Probe", first), S_OK);
    ASSERT_EQ(GetWindowMappedText(window, "Probe", &out), S_OK);
    EXPECT_EQ(Text(out), u"first text");
    // Needed before the variable is passed by address again: the call would overwrite the pointer
    // and leak the string.
    out.Empty();
    ASSERT_EQ(SetWindowMappedText(window, "Probe", second), S_OK);
    ASSERT_EQ(GetWindowMappedText(window, "Probe", &out), S_OK);
    EXPECT_EQ(Text(out), u"second, longer \u00e9 text");
    out.Empty();

    // The mapping holds the UTF-16 text and its NUL, readable under its name.
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(mapping, nullptr);
    // A size of 0 maps the whole section. The string built from the view below ends at the first
    // NUL, so it relies on the terminator being stored.
    const auto* view = static_cast<const OLECHAR*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::u16string(view), u"second, longer \u00e9 text");
    // Both are given back before the next publish, because an open view or handle would keep this
    // section and its name alive.
    UnmapViewOfFile(view);
    CloseHandle(mapping);

    // Other prefixes are other names.
    EXPECT_EQ(GetWindowMappedText(window, "Other", &out), S_FALSE);

    // An empty text is still a published text: it reads back as S_OK with a non-null string of
    // length 0, unlike the S_FALSE and null of an unused name.
    CComBSTR empty(u"");
    ASSERT_EQ(SetWindowMappedText(window, "Probe", empty), S_OK);
    ASSERT_EQ(GetWindowMappedText(window, "Probe", &out), S_OK);
    EXPECT_NE(out.m_str, nullptr);
    EXPECT_EQ(out.Length(), 0u);
}

TEST_F(WindowTextTest, ArgumentsAreChecked)
{
    CComBSTR text(u"t");
    HWND notAWindow = reinterpret_cast<HWND>(0x7FFFFFF0);
    EXPECT_EQ(SetWindowMappedText(window, "P", nullptr), E_INVALIDARG);
    EXPECT_EQ(SetWindowMappedText(window, nullptr, text), E_INVALIDARG);
    EXPECT_EQ(SetWindowMappedText(notAWindow, "P", text), E_INVALIDARG);
    // Too long for a mapping name. The name function signals that with an empty string, and the
    // setter turns it into E_INVALIDARG.
    const std::string longPrefix(300, 'p');
    EXPECT_EQ(MakeWindowTextMappingName(window, longPrefix.c_str()), "");
    EXPECT_EQ(SetWindowMappedText(window, longPrefix.c_str(), text), E_INVALIDARG);
    BSTR out = nullptr;
    EXPECT_EQ(GetWindowMappedText(window, nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(GetWindowMappedText(notAWindow, "P", &out), E_INVALIDARG);
    EXPECT_EQ(GetWindowMappedText(window, "P", nullptr), E_POINTER);

    // A null text publishes nothing that can be read.
    PublishWindowText(window, "NullText", nullptr);
    EXPECT_FALSE(ReadWindowTextMapping(window, "NullText", &out));
}

// ---------------------------------------------------------------- dialogs, resources, floating point

TEST(WindowUtilities, QtWindowsAreNotSystemModalDialogs)
{
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    // Set before show(), because Qt does not apply a change of modality to a window that is
    // already visible.
    dialog.setModal(true);
    dialog.show();
    const HWND dialogWindow = reinterpret_cast<HWND>(dialog.winId());
    EXPECT_TRUE(IsWindow(dialogWindow));
    // Qt's dialogs are not of the system dialog class.
    EXPECT_FALSE(IsModalDialog(dialogWindow));
    EXPECT_FALSE(IsModalDialog(nullptr));
    EXPECT_EQ(FindModalDialog(nullptr), nullptr);
    // The owner has a visible modal Qt dialog at this point, and still none is found for it.
    EXPECT_EQ(FindModalDialog(reinterpret_cast<HWND>(owner.winId())), nullptr);
}

TEST(WindowUtilities, LoadModuleResourceFindsTheModulesOwnData)
{
    const void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(LoadModuleResource(RT_RCDATA, 101, &data, &size), S_OK);
    // 14 characters of "resource bytes" plus the three bytes 0, 1 and 2. The NUL among them is why
    // memcmp is used and not a string comparison.
    ASSERT_EQ(size, 17u);
    EXPECT_EQ(std::memcmp(data, "resource bytes\x00\x01\x02", 17), 0);

    // data still points at the resource found above, so the null check that follows shows that a
    // failure resets it.
    EXPECT_EQ(LoadModuleResource(RT_RCDATA, 999, &data, &size), HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(data, nullptr);
    // An empty resource is a failure, never S_OK.
    EXPECT_TRUE(FAILED(LoadModuleResource(RT_RCDATA, 102, &data, &size)));
    EXPECT_EQ(LoadModuleResource(RT_RCDATA, 101, nullptr, &size), E_POINTER);
}

TEST(WindowUtilities, MaskFloatingPointInvalidSetsTheMaskBit)
{
    EXPECT_EQ(MaskFloatingPointInvalid(), 0);
    unsigned int control = 0;
    // A mask of 0 reads the control word without changing it. A set bit means the exception is
    // masked: an invalid operation then yields a NaN instead of trapping.
    ASSERT_EQ(_controlfp_s(&control, 0, 0), 0);
    EXPECT_TRUE(control & _EM_INVALID);
}

// ---------------------------------------------------------------- small objects

class CounterSource : public IChangeSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1 for the test's own reference, and reaching 0 deletes nothing, so the
    // object can live on the stack while the tests read refs.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    LONG STDMETHODCALLTYPE CurrentValue() override
    {
        ++reads;
        return value;
    }
    ULONG refs = 1;
    LONG value = 5;
    int reads = 0;
};

TEST(SmallObjects, ChangeWatcherLatchesTheFirstChange)
{
    // Declared outside the inner block, so the count can still be read after the watcher is
    // destroyed.
    CounterSource source;
    {
        ChangeWatcher watcher(&source);
        EXPECT_EQ(source.refs, 2u);
        EXPECT_FALSE(watcher.HasChanged());
        source.value = 6;
        EXPECT_TRUE(watcher.HasChanged());
        // Back to the starting value: a fresh comparison would find no change, so the next answer
        // has to come from the latch.
        source.value = 5;
        const int reads = source.reads;
        EXPECT_TRUE(watcher.HasChanged());
        EXPECT_EQ(source.reads, reads);  // latched: not asked again
        // The returned pointer carries a reference of its own (2 becomes 3) that the caller must
        // release. The watcher's destructor then takes the count from 2 to 1.
        IChangeSource* held = watcher.GetObject();
        EXPECT_EQ(held, &source);
        EXPECT_EQ(source.refs, 3u);
        held->Release();
    }
    EXPECT_EQ(source.refs, 1u);

    // Without a source the watcher reports no change and hands out null.
    ChangeWatcher empty(nullptr);
    EXPECT_FALSE(empty.HasChanged());
    EXPECT_EQ(empty.GetObject(), nullptr);
}

TEST(SmallObjects, BoundCallbackPassesContextFirst)
{
    struct Seen {
        ULONG_PTR a = 0, b = 0, c = 0;
    } seen;
    // A lambda without captures converts to a plain function pointer, so its state travels through
    // the context pointer. seen is declared first and therefore outlives the callback that points
    // to it.
    BoundCallback callback(
        [](void* context, ULONG_PTR a, ULONG_PTR b, ULONG_PTR c) { *static_cast<Seen*>(context) = {a, b, c}; },
        &seen);
    // Three different values, so swapped or shifted arguments would show.
    EXPECT_EQ(callback.Invoke(1, 2, 3), S_OK);
    EXPECT_EQ(seen.a, 1u);
    EXPECT_EQ(seen.b, 2u);
    EXPECT_EQ(seen.c, 3u);
}

}  // namespace
