// Class-library strings and variants: CComBSTR, CString, CComVariant, the
// class library's exception, and the compiler support classes _bstr_t,
// _variant_t and _com_error.
#include <atlbase.h>
#include <atlstr.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the COM string and variant wrappers against fixed UTF-16 and UTF-8 literals, looking at
// values, ownership and error codes together. The two Text overloads turn wide text into
// std::u16string so that results compare by length, embedded NULs included. Null and empty look
// the same through Text, so tests that care about the difference look at the raw pointer as well.
// A BSTR handed out by a copy, Detach or AllocSysString is freed by the test, while one held by a
// wrapper is left to its destructor. The tests share no objects and need no fixed order among
// themselves.
std::u16string Text(const WCHAR* s, UINT n)
{
    return s ? std::u16string(s, n) : std::u16string();
}
// Takes the length from the BSTR's own prefix instead of scanning for a terminator, so a NUL in
// the middle does not cut the text short. SysStringLen gives 0 for null.
std::u16string Text(BSTR b)
{
    return Text(b, SysStringLen(b));
}

// ---------------------------------------------------------------- CComBSTR
TEST(CComBSTR, ConstructionFromWideNarrowAndNull)
{
    CComBSTR null;
    EXPECT_EQ(null.m_str, nullptr);
    EXPECT_EQ(null.Length(), 0u);
    EXPECT_TRUE(!null);
    // The casts select the wide and the narrow constructor. Both must keep null as null rather
    // than allocate an empty string.
    CComBSTR fromNullW(static_cast<LPCOLESTR>(nullptr));
    EXPECT_EQ(fromNullW.m_str, nullptr);
    CComBSTR fromNullA(static_cast<LPCSTR>(nullptr));
    EXPECT_EQ(fromNullA.m_str, nullptr);

    CComBSTR wide(u"héllo");
    EXPECT_EQ(Text(wide), u"héllo");
    // Narrow text is UTF-8 (the ANSI code page here), surrogate pairs included.
    CComBSTR narrow("gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80");
    // The last four bytes, F0 9F 98 80, are one code point that needs two UTF-16 units. The input
    // literal is split before the "e" because a hex escape would otherwise swallow it as another
    // digit.
    EXPECT_EQ(Text(narrow), u"grüße € \U0001F600");
    // An empty literal, unlike a null pointer, gives an allocated BSTR of length 0.
    CComBSTR empty("");
    ASSERT_NE(empty.m_str, nullptr);
    EXPECT_EQ(empty.Length(), 0u);

    // The count limits what is read from the source: 3 of the six characters here, 2 of the three
    // below.
    CComBSTR sized(3, u"abcdef");
    EXPECT_EQ(Text(sized), u"abc");
    CComBSTR sizedA(2, "xyz");
    EXPECT_EQ(Text(sizedA), u"xy");
    // A negative length has to raise an exception instead of reaching the allocator.
    EXPECT_THROW(CComBSTR(-1), CAtlException);

    CComBSTR guid(IID_IUnknown);
    EXPECT_EQ(Text(guid), u"{00000000-0000-0000-C000-000000000046}");
}

TEST(CComBSTR, CopiesKeepEmbeddedNulsAndOwnership)
{
    // The NUL in the middle makes length bugs visible: a copy that scanned for a terminator would
    // have length 1, not 3.
    const OLECHAR raw[] = {u'a', 0, u'b'};
    CComBSTR a;
    // Attach takes over the new BSTR without copying it, so nothing here frees it separately.
    a.Attach(SysAllocStringLen(raw, 3));
    EXPECT_EQ(a.Length(), 3u);

    // The copy needs a buffer of its own, since both destructors free what they hold.
    CComBSTR b(a);
    EXPECT_NE(b.m_str, a.m_str);
    EXPECT_EQ(Text(b), Text(a));
    EXPECT_TRUE(a == b);

    // CopyTo allocates a new BSTR that belongs to the caller, hence the SysFreeString below.
    BSTR copy = nullptr;
    ASSERT_EQ(a.CopyTo(&copy), S_OK);
    EXPECT_EQ(SysStringLen(copy), 3u);
    SysFreeString(copy);
    // The cast picks the BSTR* overload over the VARIANT* one.
    EXPECT_EQ(a.CopyTo(static_cast<BSTR*>(nullptr)), E_POINTER);

    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(a.CopyTo(&v), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(v.bstrVal), 3u);
    VariantClear(&v);

    // Detach gives up ownership and nulls m_str, so the destructor of a does not free the string a
    // second time.
    BSTR detached = a.Detach();
    EXPECT_EQ(a.m_str, nullptr);
    SysFreeString(detached);

    // operator& hands out the slot for an out-parameter.
    CComBSTR out;
    *&out = SysAllocString(u"filled");
    EXPECT_EQ(Text(out), u"filled");

    // The move takes the pointer and leaves out null, so only moved frees the string.
    CComBSTR moved(std::move(out));
    EXPECT_EQ(out.m_str, nullptr);
    EXPECT_EQ(Text(moved), u"filled");
    moved = u"other";
    EXPECT_EQ(Text(moved), u"other");
    moved = "narrow";
    EXPECT_EQ(Text(moved), u"narrow");
    // Empty releases the string and leaves a null pointer, not a zero-length BSTR.
    moved.Empty();
    EXPECT_EQ(moved.m_str, nullptr);
}

TEST(CComBSTR, AppendForms)
{
    // Each overload adds to the same string: "ab" and "cé" make 4 units, the two single characters
    // 6, "xy" 8, and the first 2 of "12345" bring it to 10.
    CComBSTR s;
    EXPECT_EQ(s.Append(u"ab"), S_OK);
    EXPECT_EQ(s.Append("c\xC3\xA9"), S_OK);
    EXPECT_EQ(s.Append(u'!'), S_OK);
    EXPECT_EQ(s.Append('?'), S_OK);
    EXPECT_EQ(s.Append(CComBSTR(u"xy")), S_OK);
    EXPECT_EQ(s.Append(u"12345", 2), S_OK);
    EXPECT_EQ(Text(s), u"abcé!?xy12");

    // Null text is a successful no-op as long as no characters are asked for. Null with a count of
    // 3, or a negative count, is an argument error, and the unchanged length of 10 shows that none
    // of these calls altered s.
    EXPECT_EQ(s.Append(static_cast<LPCOLESTR>(nullptr)), S_OK);
    EXPECT_EQ(s.Append(nullptr, 0), S_OK);
    EXPECT_EQ(s.Append(nullptr, 3), E_INVALIDARG);
    EXPECT_EQ(s.Append(u"x", -1), E_INVALIDARG);
    EXPECT_EQ(s.AppendBSTR(nullptr), S_OK);
    EXPECT_EQ(s.Length(), 10u);

    // The count here is in bytes, and so is ByteLength: two bytes give 2 although they fill a
    // single character position.
    CComBSTR bytes;
    EXPECT_EQ(bytes.AppendBytes("ab", 2), S_OK);  // one UTF-16 unit of raw bytes
    EXPECT_EQ(bytes.ByteLength(), 2u);

    s += u"+";
    s += CComBSTR(u"-");
    EXPECT_EQ(Text(s), u"abcé!?xy12+-");
}

TEST(CComBSTR, ComparisonsAreOrdinalAndNullEqualsEmpty)
{
    EXPECT_TRUE(CComBSTR(u"abc") == CComBSTR(u"abc"));
    EXPECT_FALSE(CComBSTR(u"abc") == CComBSTR(u"ABC"));
    // A prefix sorts before the longer string.
    EXPECT_TRUE(CComBSTR(u"ab") < CComBSTR(u"abc"));
    EXPECT_TRUE(CComBSTR() == CComBSTR(u""));
    EXPECT_TRUE(CComBSTR(u"abc") == u"abc");
    EXPECT_TRUE(CComBSTR(u"abc") != u"abd");
    // Comparison with nullptr tests the pointer, not the text. An allocated empty string therefore
    // differs from nullptr even though it equals a null CComBSTR, as checked above.
    EXPECT_TRUE(CComBSTR() == nullptr);
    EXPECT_TRUE(CComBSTR(u"") != nullptr);
}

// ---------------------------------------------------------------- CString
TEST(CString, WideAndNarrowConvertThroughUtf8)
{
    // GetLength counts storage units. The text has 7 UTF-16 units, but ü and ß take two bytes each
    // in UTF-8 and € takes three, which makes 11 in the narrow string.
    CStringW w(u"Grüße €");
    CStringA a(w);
    EXPECT_STREQ(a.GetString(), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(a.GetLength(), 11);
    CStringW back(a);
    EXPECT_TRUE(back == w);
    EXPECT_EQ(back.GetLength(), 7);

    CStringW fromNarrow("caf\xC3\xA9");
    EXPECT_TRUE(fromNarrow == u"café");
    CStringA fromWide(u"naïve");
    EXPECT_STREQ(fromWide, "na\xC3\xAFve");
    CString nullText(static_cast<const WCHAR*>(nullptr));
    EXPECT_TRUE(nullText.IsEmpty());

    // The narrow string is converted to UTF-16 on the way into the BSTR, which the caller must
    // free.
    BSTR b = a.AllocSysString();
    EXPECT_EQ(Text(b), u"Grüße €");
    SysFreeString(b);
    BSTR target = SysAllocString(u"old");
    // SetSysString replaces the BSTR in the caller's variable and may move it. The old pointer is
    // no longer valid, and only the value left in target is freed.
    w.SetSysString(&target);
    EXPECT_EQ(Text(target), u"Grüße €");
    SysFreeString(target);
}

TEST(CString, FormatFollowsThePlatformConventions)
{
    CStringW w;
    // %s means text of the format's own width and %S text of the opposite width. In this wide
    // format "narrow" therefore goes with %S, and in the narrow format further down the wide text
    // does.
    w.Format(u"%s=%d (%S) %u%%", u"wide", -42, "narrow", 7u);
    EXPECT_TRUE(w == u"wide=-42 (narrow) 7%") << CStringA(w).GetString();
    w.AppendFormat(u" %04X", 0xBEEFu);
    EXPECT_TRUE(w == u"wide=-42 (narrow) 7% BEEF");
    // %5.2f rounds to "3.14" and pads it to five characters, which is where the space after the
    // bar comes from.
    w.Format(u"%ld|%5.2f|%c", LONG(-7), 3.14159, int(u'é'));
    EXPECT_TRUE(w == u"-7| 3.14|é");

    CStringA a;
    a.Format("%s:%d:%S", "x", 5, u"wïde");
    // The literal is split after \xAF because the "d" that follows is itself a hex digit.
    EXPECT_STREQ(a, "x:5:w\xC3\xAF" "de");
    a.Format("%lld", -1234567890123LL);
    EXPECT_STREQ(a, "-1234567890123");
}

TEST(CString, BufferAccess)
{
    CString s(u"abc");
    // Writes through p bypass the string's recorded length. ReleaseBuffer without an argument
    // finds the new length by looking for the terminator, so p[4] must be set to 0 first.
    WCHAR* p = s.GetBuffer(10);
    p[3] = u'd';
    p[4] = 0;
    s.ReleaseBuffer();
    EXPECT_TRUE(s == u"abcd");

    p = s.GetBuffer(8);
    p[0] = u'X';
    // An explicit length needs no terminator in the buffer: "Xbcd" is cut to its first two
    // characters.
    s.ReleaseBuffer(2);
    EXPECT_TRUE(s == u"Xb");

    p = s.GetBufferSetLength(3);
    // Index 2 held the terminator left by the cut to length 2. If it were not overwritten, the
    // scan in ReleaseBuffer would stop there and report 2 instead of 3.
    p[2] = u'z';
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s[2], u'z');
    EXPECT_THROW(s.ReleaseBuffer(50), CAtlException);
    // The length itself, 3, is already out of range for GetAt.
    EXPECT_THROW(s.GetAt(3), CAtlException);
}

TEST(CString, ExtractionIsClampedToTheString)
{
    const CString s(u"abcdef");
    // Arguments outside the string are clamped instead of failing. Mid(-3, 2) moves the start to 0
    // but keeps the count, giving "ab"; Mid(5, 9) has one character left to return; Mid(6) starts
    // exactly at the end and is empty.
    struct Case {
        CString got;
        const char16_t* want;
    } cases[] = {
        {s.Left(2), u"ab"},   {s.Left(-1), u""},     {s.Left(99), u"abcdef"}, {s.Right(2), u"ef"},
        {s.Right(0), u""},    {s.Right(99), u"abcdef"}, {s.Mid(2), u"cdef"},  {s.Mid(2, 2), u"cd"},
        {s.Mid(-3, 2), u"ab"}, {s.Mid(5, 9), u"f"},    {s.Mid(6), u""},       {s.Mid(1, -1), u""},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.got == c.want) << CStringA(c.got).GetString();
}

TEST(CString, SearchAndChange)
{
    // The three o's sit at 0, 6 and 8. Starting the search at 1 skips the first, and a start past
    // the end finds nothing rather than failing.
    CString s(u"one two one");
    EXPECT_EQ(s.Find(u'o'), 0);
    EXPECT_EQ(s.Find(u'o', 1), 6);
    EXPECT_EQ(s.Find(u"one", 1), 8);
    EXPECT_EQ(s.Find(u"xyz"), -1);
    EXPECT_EQ(s.Find(u'o', 99), -1);
    EXPECT_EQ(s.ReverseFind(u'o'), 8);
    // The result is the earliest position in s that matches any character of the set: t at 4 comes
    // before w at 5, whatever their order in the argument.
    EXPECT_EQ(s.FindOneOf(u"wt"), 4);

    // Replace and Remove return how many matches they changed, not a position.
    EXPECT_EQ(s.Replace(u"one", u"1"), 2);
    EXPECT_TRUE(s == u"1 two 1");
    EXPECT_EQ(s.Replace(u' ', u'_'), 2);
    EXPECT_EQ(s.Remove(u'_'), 2);
    EXPECT_TRUE(s == u"1two1");
    // The insertion gives "1-two1", and Delete with its default count then drops only the leading
    // "1".
    s.Insert(1, u"-");
    s.Delete(0);
    EXPECT_TRUE(s == u"-two1");

    CString t(u"  \tpadded\r\n");
    t.Trim();
    EXPECT_TRUE(t == u"padded");
    // É changes case, so the mapping goes beyond ASCII. ß stays as it is because its usual capital
    // form "SS" would need a second character.
    CString u(u"Émile Zola ß");
    u.MakeUpper();
    EXPECT_TRUE(u == u"ÉMILE ZOLA ß");
    u.MakeLower();
    EXPECT_TRUE(u == u"émile zola ß");
    EXPECT_EQ(CString(u"abc").CompareNoCase(u"ABC"), 0);
    EXPECT_LT(CString(u"abc").Compare(u"abd"), 0);
    EXPECT_TRUE(CString(u"a") < CString(u"b"));
    EXPECT_TRUE(CString(u"a") + u"b" + CString(u"c") + u'd' == u"abcd");
}

// ---------------------------------------------------------------- CComVariant
TEST(CComVariant, ConstructorsSetTypeAndValue)
{
    // The two-argument constructor matters where one C++ type serves several variant types: 5
    // becomes VT_I4 or VT_INT, and 2.5 becomes VT_R8 or VT_DATE.
    struct Case {
        CComVariant v;
        VARTYPE vt;
    } cases[] = {
        {CComVariant(), VT_EMPTY},        {CComVariant(true), VT_BOOL},
        {CComVariant(5), VT_I4},          {CComVariant(5, VT_INT), VT_INT},
        {CComVariant(BYTE(1)), VT_UI1},   {CComVariant(short(2)), VT_I2},
        {CComVariant(3u), VT_UI4},        {CComVariant(LONGLONG(4)), VT_I8},
        {CComVariant(1.5f), VT_R4},       {CComVariant(2.5), VT_R8},
        {CComVariant(2.5, VT_DATE), VT_DATE}, {CComVariant(u"w"), VT_BSTR},
        {CComVariant("n"), VT_BSTR},      {CComVariant(E_FAIL, VT_ERROR), VT_ERROR},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.vt, c.vt);
    // VARIANT_TRUE is -1, so storing a C++ true as plain 1 would fail here.
    EXPECT_EQ(CComVariant(true).boolVal, VARIANT_TRUE);
    // The temporary variant lives until the end of the full expression, long enough for Text to
    // copy from its bstrVal.
    EXPECT_EQ(Text(CComVariant("caf\xC3\xA9").bstrVal), u"café");
}

TEST(CComVariant, CopyAttachDetachAndChangeType)
{
    CComVariant a(u"42");
    CComVariant b(a);
    EXPECT_NE(b.bstrVal, a.bstrVal);
    EXPECT_TRUE(a == b);
    // The conversion happens in place on b alone. Afterwards the number 42 and the text "42"
    // compare as different because their types differ.
    ASSERT_EQ(b.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(b.vt, VT_I4);
    EXPECT_EQ(b.lVal, 42);
    EXPECT_FALSE(a == b);

    VARIANT raw;
    VariantInit(&raw);
    // Ownership of the BSTR moves to raw and back again. The side that gives it up becomes
    // VT_EMPTY each time, so the string is freed exactly once.
    ASSERT_EQ(a.Detach(&raw), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(raw.vt, VT_BSTR);
    ASSERT_EQ(a.Attach(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_EQ(Text(a.bstrVal), u"42");

    BSTR text = nullptr;
    // The number is converted to text for the caller, who owns the resulting BSTR.
    ASSERT_EQ(CComVariant(7).CopyTo(&text), S_OK);
    EXPECT_EQ(Text(text), u"7");
    SysFreeString(text);

    a = 3.5;
    EXPECT_EQ(a.vt, VT_R8);

    // An array is copied, and typed by its elements.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_I4, 0, 2);
    LONG idx = 1, five = 5;
    ASSERT_EQ(SafeArrayPutElement(sa, &idx, &five), S_OK);
    CComVariant arr(sa);
    EXPECT_EQ(arr.vt, VT_ARRAY | VT_I4);
    EXPECT_NE(arr.parray, sa);
    LONG got = 0;
    ASSERT_EQ(SafeArrayGetElement(arr.parray, &idx, &got), S_OK);
    EXPECT_EQ(got, 5);
    // Destroying the source is allowed while arr lives, because arr holds a separate copy that it
    // destroys itself.
    SafeArrayDestroy(sa);
    // A null array yields an error variant, not an empty array.
    CComVariant noArray(static_cast<const SAFEARRAY*>(nullptr));
    EXPECT_EQ(noArray.vt, VT_ERROR);
    a = u"x";
    EXPECT_EQ(a.vt, VT_BSTR);
    EXPECT_EQ(a.Clear(), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
}

// ---------------------------------------------------------------- the class library's exception
TEST(AtlException, CarriesTheHresult)
{
    try {
        AtlThrow(E_OUTOFMEMORY);
        FAIL();
    } catch (const CAtlException& e) {
        EXPECT_EQ(HRESULT(e), E_OUTOFMEMORY);
    }
    // AtlThrowLastWin32 reads the thread's last error, so it is set directly before the call.
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        AtlThrowLastWin32();
        FAIL();
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    }
    // HRESULT_FROM_WIN32(0) is S_OK, which is why a last error of 0 needs a failure code of its
    // own.
    SetLastError(0);
    try {
        AtlThrowLastWin32();
        FAIL();
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, E_FAIL);  // never an exception that reads as success
    }
    // The lambda wraps the macro so that it can be used as an expression inside EXPECT_THROW and
    // EXPECT_NO_THROW.
    auto ensure = [](bool ok) { ATLENSURE(ok); };
    EXPECT_NO_THROW(ensure(true));
    EXPECT_THROW(ensure(false), CAtlException);
    auto ensureHr = [](bool ok) { ATLENSURE_THROW(ok, E_INVALIDARG); };
    try {
        ensureHr(false);
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, E_INVALIDARG);
    }
}

// ---------------------------------------------------------------- _bstr_t
TEST(BstrT, SharesOneStringBetweenCopies)
{
    _bstr_t a(u"shared");
    _bstr_t b = a;
    EXPECT_EQ(static_cast<const WCHAR*>(a), static_cast<const WCHAR*>(b));  // same BSTR
    EXPECT_EQ(a.length(), 6u);
    b += _bstr_t(u"!");  // a new string for b only
    // copy(false) returns the wrapper's own BSTR without allocating, so it must not be freed. The
    // plain copy() below allocates one that must be.
    EXPECT_EQ(Text(a.copy(false)), u"shared");
    EXPECT_EQ(Text(b.copy(false)), u"shared!");

    BSTR own = a.copy();
    EXPECT_NE(own, a.copy(false));
    SysFreeString(own);
}

TEST(BstrT, NarrowAndWideViews)
{
    _bstr_t n("Stra\xC3\x9F" "e");
    EXPECT_EQ(Text(n.copy(false)), u"Straße");
    EXPECT_STREQ(static_cast<const char*>(n), "Stra\xC3\x9F" "e");
    _bstr_t w(u"€5");
    EXPECT_STREQ(static_cast<const char*>(w), "\xE2\x82\xAC" "5");
    _bstr_t sum = "a" + _bstr_t(u"b") + _bstr_t("c");
    EXPECT_EQ(Text(sum.copy(false)), u"abc");

    // A wrapper without a string gives null pointers for both views, yet has length 0 and compares
    // equal to an empty string.
    _bstr_t none;
    EXPECT_TRUE(!none);
    EXPECT_EQ(static_cast<const WCHAR*>(none), nullptr);
    EXPECT_EQ(static_cast<const char*>(none), nullptr);
    EXPECT_EQ(none.length(), 0u);
    EXPECT_TRUE(none == _bstr_t(u""));
    EXPECT_TRUE(_bstr_t(u"a") < _bstr_t(u"b"));
    EXPECT_TRUE(_bstr_t(u"a") != _bstr_t(u"A"));
}

TEST(BstrT, AttachDetachAndOutParameters)
{
    _bstr_t s;
    s.Attach(SysAllocString(u"taken"));
    EXPECT_EQ(Text(s.copy(false)), u"taken");
    // Detach hands the string back and leaves s empty, so freeing raw is the test's job.
    BSTR raw = s.Detach();
    EXPECT_EQ(s.length(), 0u);
    SysFreeString(raw);

    // GetAddress exposes the wrapper's own slot: the BSTR written there belongs to viaSlot and is
    // freed by it.
    _bstr_t viaSlot;
    *viaSlot.GetAddress() = SysAllocString(u"slot");
    EXPECT_EQ(Text(viaSlot.copy(false)), u"slot");
    // The temporary on the right is gone after this statement, so the check that follows only
    // holds if Assign made its own copy.
    viaSlot.Assign(const_cast<BSTR>(static_cast<const WCHAR*>(_bstr_t(u"assigned"))));
    EXPECT_EQ(Text(viaSlot.copy(false)), u"assigned");

    // Passing false takes over the BSTR instead of copying it, so the test must not free it.
    _bstr_t attachCtor(SysAllocString(u"mine"), false);
    EXPECT_EQ(attachCtor.length(), 4u);
}

// ---------------------------------------------------------------- _variant_t
TEST(VariantT, ExtractionConvertsOrRaises)
{
    _variant_t v(u"123");
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(LONG(v), 123);
    EXPECT_EQ(double(v), 123.0);
    EXPECT_EQ(v.vt, VT_BSTR);  // extraction leaves the value alone

    _variant_t n(LONG(7));
    EXPECT_EQ(n.vt, VT_I4);
    _bstr_t text = n;  // through _bstr_t's converting constructor
    EXPECT_EQ(Text(text.copy(false)), u"7");
    _bstr_t direct(n);
    EXPECT_EQ(direct.length(), 1u);

    _variant_t word(u"not a number");
    try {
        (void)LONG(word);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
    // The constructor taking a short accepts only types that a short can represent directly, and
    // VT_R8 is not one of them.
    EXPECT_THROW(_variant_t(short(1), VT_R8), _com_error);

    _variant_t b(true);
    EXPECT_EQ(b.vt, VT_BOOL);
    EXPECT_TRUE(bool(b));
    _variant_t narrow("x\xC3\xA9");
    EXPECT_EQ(Text(narrow.bstrVal), u"xé");

    VARIANT raw = narrow.Detach();
    EXPECT_EQ(narrow.vt, VT_EMPTY);
    // With false the new variant takes the contents of raw and resets raw to VT_EMPTY, leaving one
    // owner.
    _variant_t owner(raw, false);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_TRUE(owner == _variant_t("x\xC3\xA9"));
    owner.ChangeType(VT_BSTR);
    EXPECT_EQ(owner.vt, VT_BSTR);
}

// ---------------------------------------------------------------- _com_error
TEST(ComError, IssueErrorThrowsTheHresult)
{
    try {
        _com_issue_error(E_OUTOFMEMORY);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
        EXPECT_EQ(e.WCode(), 0);
        EXPECT_EQ(e.ErrorInfo(), nullptr);
        EXPECT_NE(std::u16string(e.ErrorMessage()), u"");
    }
    // The code is added to 0x80040200, so 5 gives 0x80040205, and WCode reverses this. For 0xFFFF
    // the sum would not fit the 16-bit code field, and the result is held at 0x8004FFFF.
    const _com_error custom(_com_error::WCodeToHRESULT(5));
    EXPECT_EQ(custom.Error(), HRESULT(0x80040205));
    EXPECT_EQ(custom.WCode(), 5);
    EXPECT_EQ(std::u16string(custom.ErrorMessage()), u"IDispatch error #5");
    EXPECT_EQ(_com_error::WCodeToHRESULT(0xFFFF), HRESULT(0x8004FFFF));
    // A code with no known text falls back to a message that shows the value in hex.
    const _com_error unknown(HRESULT(0xA0001234));
    EXPECT_EQ(std::u16string(unknown.ErrorMessage()), u"Unknown error 0xA0001234");
}

TEST(ComError, CarriesTheErrorObject)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(u"it broke"));
    create->SetSource(const_cast<LPOLESTR>(u"tests"));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    // The creation interface and info belong to one object, so after this Release info holds the
    // only reference.
    create->Release();
    {
        // Passing true makes the exception add its own reference, which leaves the test's
        // reference in info untouched. ErrorInfo also returns a counted pointer, hence the Release
        // of got.
        _com_error e(E_FAIL, info, true);
        _com_error copy = e;
        EXPECT_EQ(Text(copy.Description().copy(false)), u"it broke");
        EXPECT_EQ(Text(copy.Source().copy(false)), u"tests");
        IErrorInfo* got = copy.ErrorInfo();
        EXPECT_EQ(got, info);
        got->Release();
    }
    // Both exceptions are destroyed by the end of the inner block. A count of 0 here shows that
    // the original, its copy and ErrorInfo have all been balanced.
    EXPECT_EQ(info->Release(), 0u);
}

}  // namespace
