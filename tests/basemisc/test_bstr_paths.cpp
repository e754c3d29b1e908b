// The path helpers on _bstr_t agree with their wide-string forms.
#include <Quellmar/BstrPaths.h>

#include <gtest/gtest.h>

using namespace Quellmar;

namespace {

std::u16string Text(const _bstr_t& b)
{
    // A _bstr_t without a string converts to a null pointer, from which a std::u16string must not
    // be built.
    const WCHAR* chars = b;
    return chars ? std::u16string(chars, b.length()) : std::u16string();
}

TEST(BstrPaths, FolderAndFileNameOfBstrPaths)
{
    // A trailing slash ends the folder and leaves the file name empty; a bare name has an empty
    // folder.
    const struct {
        const WCHAR* path;
        const char16_t* folder;
        const char16_t* file;
    } cases[] = {
        {u"/opt/prog/bin/kvQtProxy.so", u"/opt/prog/bin", u"kvQtProxy.so"},
        {u"/opt/prog/bin/", u"/opt/prog/bin", u""},
        {u"file.dll", u"", u"file.dll"},
        {u"/dir/noext", u"/dir", u"noext"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        const _bstr_t path(c.path);
        EXPECT_EQ(Text(ExtractFolder(path)), c.folder);
        EXPECT_EQ(Text(ExtractFolder(path)), ExtractFolder(WideString(c.path)));
        EXPECT_EQ(Text(ExtractFileName(path)), c.file);
    }
    // A default _bstr_t holds no string at all, unlike the empty path in the table.
    EXPECT_EQ(Text(ExtractFileName(_bstr_t())), u"");
}

}  // namespace
