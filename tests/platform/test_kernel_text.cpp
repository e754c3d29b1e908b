// Strings, environment, message texts, debug output and the C runtime twins.
#include <windows.h>
#include <winplat/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// A null pointer becomes the visible text "<null>", because building a std::u16string from null is
// undefined. A failing comparison then prints something readable.
std::u16string W(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }
}  // namespace

// ---------------------------------------------------------------- code pages

TEST(KernelConvert, Utf8ToUtf16SizesAndSurrogatePairs)
{
    // "aé€😀" : 1 + 2 + 3 + 4 bytes; 1 + 1 + 1 + 2 UTF-16 units.
    const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 6) << "-1 counts the NUL";
    // CP_ACP decodes the same bytes as UTF-8 here: 1 + 2 + 3 + 4 = 10 bytes give 5 units. With -1,
    // the terminator brings the count to 6.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, 10, nullptr, 0), 5) << "an explicit length does not";
    WCHAR out[8] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, out, 8), 6);
    EXPECT_EQ(std::u16string(out), u"a\u00e9\u20ac\U0001F600");
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give the high surrogate 0xD83D,
    // and its lower ten, 0x200, give the low surrogate 0xDE00.
    EXPECT_EQ(out[3], 0xD83D);
    EXPECT_EQ(out[4], 0xDE00);

    // The last error is cleared first, so the code checked below has to come from this call. Five
    // units would hold the text but not its NUL, and the result is then 0 rather than a partial
    // count.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, 5), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    char back[16] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a\u00e9\u20ac\U0001F600", -1, nullptr, 0, nullptr, nullptr), 11);
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a\u00e9\u20ac\U0001F600", -1, back, 16, nullptr, nullptr), 11);
    EXPECT_STREQ(back, text);
    // "abc" needs four bytes with its NUL, so a three-byte buffer fails even though the letters
    // would fit.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", -1, back, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(KernelConvert, InvalidInput)
{
    // The length is passed explicitly, so no NUL is counted or written, and each expected string
    // holds just the decoded units.
    struct Case {
        const char* bytes;
        int length;
        std::u16string lenient;  // without MB_ERR_INVALID_CHARS
    };
    // Each U+FFFD stands for the longest run that could still have begun a valid sequence. E2 82
    // is such a run and yields one, while A0 may not follow ED, so ED A0 80 yields three. Literals
    // such as "a\xFF" "b" are split because a hex escape would otherwise swallow the following hex
    // digit.
    const Case cases[] = {
        {"a\xFF" "b", 3, u"a\uFFFDb"},             // byte that never starts a sequence
        {"a\xC3", 2, u"a\uFFFD"},                  // truncated sequence
        {"\xC0\xAF", 2, u"\uFFFD\uFFFD"},          // overlong "/"
        {"\xED\xA0\x80", 3, u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xF4\x90\x80\x80", 4, u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE2\x82" "x", 3, u"\uFFFDx"},            // cut short by an ASCII byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes, size_t(c.length))));
        WCHAR out[8] = {};
        int n = MultiByteToWideChar(CP_UTF8, 0, c.bytes, c.length, out, 8);
        // The returned count bounds the string, as a conversion with an explicit length does not
        // terminate its output.
        EXPECT_EQ(std::u16string(out, size_t(n)), c.lenient);
        SetLastError(0);
        // With MB_ERR_INVALID_CHARS the same bytes that were replaced above must fail the whole
        // call.
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, c.length, out, 8), 0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes, c.length, nullptr, 0), 0)
            << "size queries fail too";
    }

    // A lone surrogate going the other way.
    const WCHAR lone[] = {u'x', 0xD800, u'y', 0};
    char out[16] = {};
    // The lone surrogate turns into U+FFFD, which takes three bytes: 1 + 3 + 1 plus the NUL makes
    // 6.
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, 16, nullptr, nullptr), 6);
    EXPECT_STREQ(out, "x\xEF\xBF\xBDy");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));

    // Parameter errors.
    struct Bad {
        UINT page;
        DWORD flags;
        int length;
        DWORD error;
    };
    // Each row breaks one rule. MB_PRECOMPOSED is refused with CP_UTF8 although the CP_ACP call in
    // the test above accepts it, and -2 shows that a negative length other than -1 does not mean
    // "up to the NUL".
    for (const Bad& b : {Bad{1252, 0, 1, ERROR_INVALID_PARAMETER}, Bad{CP_UTF8, MB_PRECOMPOSED, 1, ERROR_INVALID_FLAGS},
                         Bad{CP_UTF8, 0, 0, ERROR_INVALID_PARAMETER}, Bad{CP_UTF8, 0, -2, ERROR_INVALID_PARAMETER}}) {
        // Four units are ample for "a", so a too small buffer cannot be the cause of these
        // failures.
        WCHAR w[4];
        EXPECT_EQ(MultiByteToWideChar(b.page, b.flags, "a", b.length, w, 4), 0);
        EXPECT_EQ(GetLastError(), b.error);
    }
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, out, 16, nullptr, &used), 0) << "UTF-8 has no default char";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(KernelStrings, CaseMappingAndComparison)
{
    // Sharp s stays as it is because its full uppercase form "SS" would be longer, and the buffer
    // is changed in place. U+10428 is a surrogate pair, so its two units have to be mapped
    // together.
    WCHAR text[] = u"stra\u00dfe \u00e9t\u00e9 \U00010428 i";
    EXPECT_EQ(CharUpperBuffW(text, DWORD(lstrlenW(text))), DWORD(lstrlenW(text)));
    EXPECT_EQ(std::u16string(text), u"STRA\u00dfE \u00c9T\u00c9 \U00010400 I") << "one-to-one mappings, pairs too";
    WCHAR part[] = u"abc";
    // The count limits the change: only the first two of the three letters are raised.
    CharUpperBuffW(part, 2);
    EXPECT_EQ(std::u16string(part), u"ABc");
    // CharLowerW also takes a single character passed in place of the pointer and returns the
    // mapped character the same way, hence the casts in both directions.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t(u'\u00c9')))), uintptr_t(u'\u00e9'));

    EXPECT_EQ(lstrcmpiW(u"Hello \u00c9t\u00e9", u"hello \u00e9T\u00c9"), 0);
    // Case is ignored for ordering as well. By raw code units "B" (0x42) would sort before "a"
    // (0x61) and the sign would flip.
    EXPECT_LT(lstrcmpiW(u"apple", u"Banana"), 0);
    EXPECT_GT(lstrcmpiW(u"abc", u"AB"), 0);
    // A null string compares equal to an empty one.
    EXPECT_EQ(lstrcmpiW(nullptr, u""), 0);
    EXPECT_EQ(lstrcmpiA("#32770", "#32770"), 0);
    EXPECT_EQ(lstrcmpiA("Internet Explorer_TridentDlgFrame", "internet explorer_tridentdlgframe"), 0);
    // The narrow form has to decode UTF-8 before folding, since the two spellings of é differ in
    // their second byte, 0x89 against 0xA9.
    EXPECT_EQ(lstrcmpiA("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"), 0);

    WCHAR dst[4];
    // The size counts the terminator, so 4 leaves room for three characters. The text is cut
    // without an error and the destination pointer is returned.
    EXPECT_EQ(lstrcpynW(dst, u"abcdef", 4), dst);
    EXPECT_EQ(std::u16string(dst), u"abc");
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

// ---------------------------------------------------------------- environment

TEST(KernelEnvironment, RoundTripsAndBufferConventions)
{
    const WCHAR* name = u"KVQT_K1_\u00c9NV";
    const WCHAR* value = u"C:\\Programme\\Gr\u00fc\u00dfe \U0001F600";
    ASSERT_TRUE(SetEnvironmentVariableW(name, value));
    // The variable must reach the C environment as UTF-8, under a name that itself contains a
    // non-ASCII letter.
    EXPECT_STREQ(std::getenv("KVQT_K1_\xC3\x89NV"), "C:\\Programme\\Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");

    // The length is in UTF-16 units, so the emoji counts twice and the value has 21.
    DWORD len = DWORD(std::u16string(value).size());
    EXPECT_EQ(GetEnvironmentVariableW(name, nullptr, 0), len + 1) << "size with NUL";
    std::vector<WCHAR> buf(len + 1);
    // The return value has two meanings: the length without NUL on success, the required size with
    // NUL when the buffer is too small. With 21 units of room the call returns 22, with 22 it
    // returns 21, so a caller must compare the result with the size it passed.
    EXPECT_EQ(GetEnvironmentVariableW(name, buf.data(), len), len + 1) << "one short";
    EXPECT_EQ(GetEnvironmentVariableW(name, buf.data(), len + 1), len) << "length without NUL";
    EXPECT_EQ(std::u16string(buf.data()), value);
    EXPECT_EQ(GetEnvironmentVariableW(u"kvqt_k1_\u00e9nv", buf.data(), len + 1), len) << "names ignore case";

    char narrow[64];
    DWORD bytes = GetEnvironmentVariableA("KVQT_K1_\xC3\x89NV", narrow, sizeof narrow);
    EXPECT_EQ(bytes, DWORD(std::strlen("C:\\Programme\\Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80")));
    EXPECT_STREQ(narrow, "C:\\Programme\\Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80");
    // The narrow form follows the same convention in bytes: the value takes 25 in UTF-8, so a
    // three-byte buffer reports 26.
    EXPECT_EQ(GetEnvironmentVariableA("KVQT_K1_\xC3\x89NV", narrow, 3), bytes + 1);

    // Both forms work on the same variable, so a narrow write is visible to the wide read below.
    ASSERT_TRUE(SetEnvironmentVariableA("KVQT_K1_\xC3\x89NV", "narrow"));
    EXPECT_EQ(GetEnvironmentVariableW(name, buf.data(), DWORD(buf.size())), 6u);
    EXPECT_EQ(std::u16string(buf.data()), u"narrow");

    // Empty reads as absent; NULL deletes.
    ASSERT_TRUE(SetEnvironmentVariableW(name, u""));
    // A return of 0 alone does not say why nothing was read, so the error is cleared and then
    // checked.
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(name, buf.data(), DWORD(buf.size())), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ENVVAR_NOT_FOUND));
    ASSERT_TRUE(SetEnvironmentVariableW(name, nullptr));
    // Deletion has to remove the variable from the C environment too, not only hide it from the
    // Win32 calls.
    EXPECT_EQ(std::getenv("KVQT_K1_\xC3\x89NV"), nullptr);
    EXPECT_EQ(GetEnvironmentVariableA("KVQT_K1_\xC3\x89NV", narrow, sizeof narrow), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ENVVAR_NOT_FOUND));

    // "=" separates name from value in an environment entry, so it cannot be part of a name. An
    // empty name is refused below as well.
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
}

TEST(KernelEnvironment, CommandLineJoinsTheArguments)
{
    std::string line = GetCommandLineA();
    // This ties the test to its executable: the command line must contain "platform_tests", so
    // renaming the binary breaks it.
    EXPECT_NE(line.find("platform_tests"), std::string::npos) << line;
    // These are char pointers, so EXPECT_EQ compares addresses: both calls must return the same
    // buffer, not merely equal text.
    EXPECT_EQ(GetCommandLineA(), GetCommandLineA()) << "cached";
    int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
    // n includes the NUL, so the string gets n - 1 units and the conversion writes its NUL onto
    // the string's own terminator.
    std::u16string wide(size_t(n - 1), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), n);
    EXPECT_EQ(std::u16string(GetCommandLineW()), wide);
}

// ---------------------------------------------------------------- messages and debug output

TEST(KernelMessages, FormatMessageKnownAndUnknownIds)
{
    struct Case {
        DWORD id;
        const char16_t* text;
    };
    // The table mixes plain Win32 codes with HRESULTs. E_INVALIDARG wraps ERROR_INVALID_PARAMETER,
    // so it yields the same text that the narrow call further down expects.
    const Case known[] = {
        {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
        {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
        {DWORD(E_INVALIDARG), u"The parameter is incorrect.\r\n"},
        {DWORD(E_FAIL), u"Unspecified error\r\n"},
        {DWORD(E_NOTIMPL), u"Not implemented\r\n"},
        {DWORD(E_NOINTERFACE), u"No such interface supported\r\n"},
        {DWORD(DISP_E_MEMBERNOTFOUND), u"Member not found.\r\n"},
        {DWORD(DISP_E_TYPEMISMATCH), u"Type mismatch.\r\n"},
        {DWORD(TYPE_E_ELEMENTNOTFOUND), u"Element not found.\r\n"},
    };
    for (const auto& c : known) {
        SCOPED_TRACE(c.id);
        LPWSTR text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a
        // pointer that receives the allocation, hence the cast. The caller owns the result and
        // releases it with LocalFree, which returns null on success.
        DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, c.id, 0,
                                 reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), c.text);
        EXPECT_EQ(n, DWORD(std::u16string(c.text).size()));
        EXPECT_EQ(LocalFree(text), nullptr);
    }

    // Caller's buffer, narrow twin, neutral language 0x0400.
    WCHAR small[8];
    // "Access is denied." with its line break has 19 units and needs 20 with the NUL. The
    // eight-unit buffer makes the call fail instead of cutting the text.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, small, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    LPSTR narrow = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, ERROR_INVALID_PARAMETER, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<LPSTR>(&narrow), 0, nullptr);
    EXPECT_STREQ(narrow, "The parameter is incorrect.\r\n");
    // 27 visible characters plus CR and LF; the NUL is not counted.
    EXPECT_EQ(n, 29u);
    LocalFree(narrow);

    // Inserts: kept verbatim when ignored, a failure without arguments otherwise.
    LPWSTR withInsert = nullptr;
    ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(STG_E_FILENOTFOUND), 0, reinterpret_cast<LPWSTR>(&withInsert), 0, nullptr),
              0u);
    EXPECT_EQ(std::u16string(withInsert), u"%1 could not be found.\r\n");
    LocalFree(withInsert);
    // The pointer is reset because it still holds the freed block. Only then does the null check
    // below show that the failing call allocated nothing.
    withInsert = nullptr;
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                             DWORD(STG_E_FILENOTFOUND), 0, reinterpret_cast<LPWSTR>(&withInsert), 0, nullptr),
              0u);
    EXPECT_EQ(withInsert, nullptr);

    // Three shapes of unknown id: a plain code, a failure HRESULT, and an HRESULT of the Win32
    // facility whose low word 0xFFF0 has no text either.
    for (DWORD unknown : {DWORD(0x1234), DWORD(0x80041234), DWORD(0x8007FFF0)}) {
        LPWSTR text = nullptr;
        SetLastError(0);
        EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, unknown, 0,
                                 reinterpret_cast<LPWSTR>(&text), 0, nullptr),
                  0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
        EXPECT_EQ(text, nullptr);
    }
    // Id 5 has a text and the buffer is too small for it, yet the language error is the one
    // reported. The language is therefore checked before the size.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, MAKELANGID(0x07, 0x01), small, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST(KernelDebugOutput, SilentButObservableThroughTheHook)
{
    std::vector<std::string> seen;
    // The hook is a plain function pointer, so the lambda cannot capture and gets the vector
    // through ctx. Each text is copied into a std::string, so nothing depends on the pointer after
    // the call.
    winplat_SetDebugOutputHook([](const char* text, void* ctx) {
        static_cast<std::vector<std::string>*>(ctx)->push_back(text);
    }, &seen);
    OutputDebugStringA("OVR_INTERNAL_DISABLE_EXCEPTION");
    // The wide form reaches the same hook converted to UTF-8.
    OutputDebugStringW(u"OVR_INTERNAL_ENABLE_EXCEPTION \u00e9");
    // A null text must not reach the hook, which is why only two entries are expected.
    OutputDebugStringW(nullptr);
    // The hook has to be removed before the vector goes out of scope, or later output would write
    // through a dangling pointer. The next call shows that removal takes effect.
    winplat_SetDebugOutputHook(nullptr, nullptr);
    OutputDebugStringA("after");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "OVR_INTERNAL_DISABLE_EXCEPTION");
    EXPECT_EQ(seen[1], "OVR_INTERNAL_ENABLE_EXCEPTION \xC3\xA9");
}

// ---------------------------------------------------------------- C runtime twins

TEST(KernelCrt, SplitPathTable)
{
    struct Case {
        const WCHAR* path;
        const WCHAR *drive, *dir, *name, *ext;
    };
    // Both slashes separate directories, and only the last dot after the last separator starts the
    // extension: "file.tar.gz" splits into "file.tar" and ".gz", while the dot in "dir.d" is
    // ignored. A name whose only dot comes first is all extension, and a UNC path has no drive.
    const Case cases[] = {
        {u"C:\\Program Files\\App\\kvQtProxy.dll", u"C:", u"\\Program Files\\App\\", u"kvQtProxy", u".dll"},
        {u"C:/mixed\\seps/file.tar.gz", u"C:", u"/mixed\\seps/", u"file.tar", u".gz"},
        {u"relative\\dir.d\\noext", u"", u"relative\\dir.d\\", u"noext", u""},
        {u"\\\\server\\share\\x.", u"", u"\\\\server\\share\\", u"x", u"."},
        {u".profile", u"", u"", u"", u".profile"},
        {u"C:", u"C:", u"", u"", u""},
        {u"dir\\", u"", u"dir\\", u"", u""},
        {u"", u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.path, c.path + std::u16string(c.path).size())));
        // Three units are exactly enough for a drive: letter, colon and NUL.
        WCHAR drive[3], dir[256], name[256], ext[256];
        ASSERT_EQ(_wsplitpath_s(c.path, drive, 3, dir, 256, name, 256, ext, 256), 0);
        EXPECT_EQ(W(drive), c.drive);
        EXPECT_EQ(W(dir), c.dir);
        EXPECT_EQ(W(name), c.name);
        EXPECT_EQ(W(ext), c.ext);
    }

    // Only some parts wanted; a part too small empties every output.
    WCHAR name[8], ext[5] = u"old";
    // A null buffer with size 0 skips that part. ".txt" with its NUL fills the five units of ext
    // exactly.
    EXPECT_EQ(_wsplitpath_s(u"C:\\a\\b.txt", nullptr, 0, nullptr, 0, name, 8, ext, 5), 0);
    EXPECT_EQ(W(name), u"b");
    // ".text" needs six units and ext has five. The name "b" would fit, yet it is emptied too, so
    // a caller never sees a half-filled result.
    EXPECT_EQ(_wsplitpath_s(u"C:\\a\\b.text", nullptr, 0, nullptr, 0, name, 8, ext, 5), ERANGE);
    EXPECT_EQ(W(name), u"");
    EXPECT_EQ(W(ext), u"");
    // A null buffer with a nonzero size contradicts itself and is an argument error, not a skipped
    // part.
    EXPECT_EQ(_wsplitpath_s(u"x", nullptr, 3, nullptr, 0, name, 8, ext, 5), EINVAL);
    EXPECT_EQ(_wsplitpath_s(nullptr, nullptr, 0, nullptr, 0, name, 8, ext, 5), EINVAL);

    char d[3], p[256], n[256], e[256];
    // This form takes the buffer sizes from the array types, so the arguments must be real arrays,
    // not pointers.
    ASSERT_EQ(_splitpath_s("D:\\Gr\xC3\xBC\xC3\x9F" "e\\caf\xC3\xA9.dll", d, p, n, e), 0);
    EXPECT_STREQ(d, "D:");
    EXPECT_STREQ(p, "\\Gr\xC3\xBC\xC3\x9F" "e\\");
    EXPECT_STREQ(n, "caf\xC3\xA9");
    EXPECT_STREQ(e, ".dll");
}

TEST(KernelCrt, SwprintfTable)
{
    WCHAR buf[64];
    // Formats into the shared buffer and returns a copy. A negative result becomes "<error>",
    // which keeps a failure distinct from an empty string.
    auto f = [&](const WCHAR* format, auto... args) {
        int n = swprintf_s(buf, 64, format, args...);
        return n < 0 ? std::u16string(u"<error>") : std::u16string(buf, size_t(n));
    };
    int x = 7;
    EXPECT_EQ(f(u"%s%s", u"kvQtProxy", u".dll"), u"kvQtProxy.dll");
    // In a wide format %s takes wide text and %S narrow text, the latter decoded from UTF-8. The
    // h, l and w prefixes fix the width whatever the format.
    EXPECT_EQ(f(u"%S|%hs|%ls|%ws", "n\xC3\xA9", "h", u"l", u"w"), u"n\u00e9|h|l|w");
    EXPECT_EQ(f(u"%d %i %u", -42, 17, 4000000000u), u"-42 17 4000000000");
    EXPECT_EQ(f(u"%x %X %#x %08X", 0xbeefu, 0xbeefu, 255u, 0xABu), u"beef BEEF 0xff 000000AB");
    EXPECT_EQ(f(u"%ld %lu", LONG(-5), ULONG(0xFFFFFFFFu)), u"-5 4294967295") << "long is 32-bit";
    EXPECT_EQ(f(u"%lld %llu %I64d", -1234567890123ll, 18446744073709551615ull, 9000000000ll),
              u"-1234567890123 18446744073709551615 9000000000");
    EXPECT_EQ(f(u"%p", &x).size(), 16u);
    // Pointers print as 16 uppercase hex digits without "0x", zero-padded on the left, which
    // presumes 64-bit pointers.
    EXPECT_EQ(f(u"%p", reinterpret_cast<void*>(0x12FF7C)), u"000000000012FF7C");
    EXPECT_EQ(f(u"%c%c%C", u'\u00e9', u'b', 'c'), u"\u00e9bc");
    EXPECT_EQ(f(u"%f %.2f %g %e", 1.5, 3.14159, 0.0001, 12345.678), u"1.500000 3.14 0.0001 1.234568e+04");
    EXPECT_EQ(f(u"[%5d][%-5d][%05d][%+d]", 42, 42, 42, 42), u"[   42][42   ][00042][+42]");
    // A precision cuts the string, so "%.2s" leaves "ab", and "*" takes the width 4 from the
    // arguments before the value 9.
    EXPECT_EQ(f(u"[%6s][%-6s][%.2s][%*d]", u"ab", u"ab", u"abcdef", 4, 9), u"[    ab][ab    ][ab][   9]");
    EXPECT_EQ(f(u"100%% %s", static_cast<const WCHAR*>(nullptr)), u"100% (null)");
    EXPECT_EQ(f(u"0x%x", unsigned(E_FAIL)), u"0x80004005");

    // Errors: the output is emptied and -1 returned.
    WCHAR tiny[5] = u"xxxx";
    // "hello" needs six units with its NUL and tiny has five. "four" below fits exactly.
    EXPECT_EQ(swprintf_s(tiny, 5, u"%s", u"hello"), -1);
    EXPECT_EQ(tiny[0], 0);
    EXPECT_EQ(swprintf_s(tiny, u"%s", u"four"), 4) << "array form knows its size";
    // %n would write through its argument and is refused; %y below is no known conversion.
    EXPECT_EQ(swprintf_s(buf, 64, u"%n", &x), -1);
    EXPECT_EQ(swprintf_s(buf, 64, u"%y", 1), -1);
    // 63 characters and the NUL fill the 64 units exactly; one more character is already an error.
    EXPECT_EQ(f(u"%s", u"123456789012345678901234567890123456789012345678901234567890123").size(), 63u);
    EXPECT_EQ(f(u"%s", u"1234567890123456789012345678901234567890123456789012345678901234"), u"<error>")
        << "no room for the NUL";

    char narrow[520];
    ASSERT_GT(sprintf_s(narrow, "File %s not found.\nProduct located at : %s", "a.dll", "C:\\p"), 0);
    EXPECT_STREQ(narrow, "File a.dll not found.\nProduct located at : C:\\p");
    // In a narrow format the meanings swap: %S takes wide text and writes UTF-8. "é" is two bytes,
    // so the count is 1 + 2 + 1 + 2 = 6.
    EXPECT_EQ(sprintf_s(narrow, 520, "%S %ld", u"w\u00e9", LONG(-1)), 6);
    EXPECT_STREQ(narrow, "w\xC3\xA9 -1");
}

TEST(KernelCrt, CopiesNumbersAndComparisons)
{
    WCHAR buf[6];
    EXPECT_EQ(wcscpy_s(buf, u"abc"), 0);
    EXPECT_EQ(wcscat_s(buf, u"de"), 0);
    EXPECT_EQ(W(buf), u"abcde");
    // "abcde" and its NUL already fill all six units. The failed append also clears the buffer, so
    // the earlier text is lost.
    EXPECT_EQ(wcscat_s(buf, u"f"), ERANGE);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(wcscpy_s(buf, u"abcdef"), ERANGE);
    EXPECT_EQ(wcsncpy_s(buf, u"abcdefgh", 3), 0);
    EXPECT_EQ(W(buf), u"abc");
    // _TRUNCATE copies what fits, here five characters and the NUL, and reports the cut as
    // STRUNCATE. An explicit count of 6 would need seven units and is an error instead.
    EXPECT_EQ(wcsncpy_s(buf, u"abcdefgh", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(W(buf), u"abcde");
    EXPECT_EQ(wcsncpy_s(buf, u"abcdefgh", 6), ERANGE);

    struct Itow {
        int value, radix;
        const WCHAR* text;
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit in an int.
    // Only radix 10 shows a sign: -1 in radix 16 prints its 32 bits as "ffffffff".
    for (const Itow& c : {Itow{0, 10, u"0"}, Itow{-2147483647 - 1, 10, u"-2147483648"}, Itow{255, 16, u"ff"},
                          Itow{-1, 16, u"ffffffff"}, Itow{5, 2, u"101"}}) {
        WCHAR t[40];
        ASSERT_EQ(_itow_s(c.value, t, 40, c.radix), 0);
        EXPECT_EQ(W(t), c.text);
    }
    // The passed size of 5 counts, not the six units buf really has: five digits and a NUL need
    // six.
    EXPECT_EQ(_itow_s(12345, buf, 5, 10), ERANGE);

    struct Wtoi {
        const WCHAR* text;
        int value;
    };
    // Leading blanks and a sign are accepted, parsing stops at the first non-digit, text without a
    // number gives 0, and values out of range are clamped to the int limits.
    for (const Wtoi& c : {Wtoi{u"  42abc", 42}, Wtoi{u"-17", -17}, Wtoi{u"+3", 3}, Wtoi{u"x1", 0},
                          Wtoi{u"99999999999", 2147483647}, Wtoi{u"-99999999999", -2147483647 - 1}}) {
        EXPECT_EQ(_wtoi(c.text), c.value) << ::testing::PrintToString(W(c.text).size());
    }

    EXPECT_EQ(_wcsicmp(u"ObjectName", u"OBJECTNAME"), 0);
    EXPECT_LT(_wcsicmp(u"a", u"B"), 0);
    EXPECT_GT(_wcsicmp(u"abc", u"ab"), 0);
    // This differs from lstrcmpiW, which treats é and É as equal, so the two are not
    // interchangeable for non-ASCII names.
    EXPECT_NE(_wcsicmp(u"\u00e9", u"\u00c9"), 0) << "the C locale folds ASCII only";
    EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCy", 3), 0);
    EXPECT_EQ(wcslen(u"h\u00e9llo"), 5u);
    EXPECT_EQ(wcsrchr(u"a\\b\\c", u'\\') - u"a\\b\\c", 3);
}

TEST(KernelCrt, UnicodeClassification)
{
    struct Case {
        WCHAR c;
        bool alpha, digit, space, upper, lower;
    };
    // Classification covers Unicode beyond ASCII. The ideograph is a letter without case, so upper
    // and lower are both false, and a surrogate alone belongs to no class.
    const Case cases[] = {
        {u'a', true, false, false, false, true},
        {u'Z', true, false, false, true, false},
        {u'\u00e9', true, false, false, false, true},   // é
        {u'\u00c9', true, false, false, true, false},   // É
        {u'\u0416', true, false, false, true, false},   // Cyrillic Zhe
        {u'\u4e2d', true, false, false, false, false},  // CJK ideograph
        {u'7', false, true, false, false, false},
        {u'\u0663', false, true, false, false, false},  // Arabic-Indic three
        {u'_', false, false, false, false, false},
        {u'-', false, false, false, false, false},
        {u' ', false, false, true, false, false},
        {u'\u00a0', false, false, true, false, false},  // no-break space
        {u'\t', false, false, true, false, false},
        {WCHAR(0xD83D), false, false, false, false, false},  // lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.c));
        // These functions promise only zero or nonzero, so the result is reduced to a bool before
        // comparing.
        EXPECT_EQ(iswalpha(c.c) != 0, c.alpha);
        EXPECT_EQ(iswdigit(c.c) != 0, c.digit);
        EXPECT_EQ(iswalnum(c.c) != 0, c.alpha || c.digit);
        EXPECT_EQ(iswspace(c.c) != 0, c.space);
        EXPECT_EQ(iswupper(c.c) != 0, c.upper);
        EXPECT_EQ(iswlower(c.c) != 0, c.lower);
    }
    EXPECT_EQ(towupper(WCHAR(u'q')), u'Q');
    EXPECT_EQ(towlower(WCHAR(u'Q')), u'q');
    // iswupper above accepts É, yet towlower leaves it unchanged, so an uppercase character need
    // not have a different lowercase result here.
    EXPECT_EQ(towlower(WCHAR(u'\u00c9')), u'\u00c9') << "the C locale maps ASCII only";
}
