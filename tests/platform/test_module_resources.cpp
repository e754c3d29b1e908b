// Resources embedded with kvqt_add_resource and found through the module.
#include "test_module_support.h"

#include <gtest/gtest.h>

namespace {

// Checks that resources embedded in a plug-in come back byte for byte as the files they were built
// from. The fixture loads the module afresh for each test and frees it afterwards. Tests find a
// handle by type, name and language, then compare what Bytes reads through it with what Source
// reads from the fixture directory. A resource handle is only good while its module stays loaded,
// so a test that unloads the module must load it again for TearDown.
class ModuleResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryW(fixture::WidePath().c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    std::string Bytes(HRSRC resource)
    {
        // EXPECT is used because gtest's ASSERT macros need a function that returns void.
        HGLOBAL loaded = LoadResource(module_, resource);
        EXPECT_NE(loaded, nullptr);
        const void* data = LockResource(loaded);
        // The explicit size keeps any NUL bytes in the resource.
        return std::string(static_cast<const char*>(data), SizeofResource(module_, resource));
    }
    static std::string Source(const char* name)
    {
        return fixture::ReadFile(std::string(WINPLAT_FIXTURE_SOURCE_DIR) + "/" + name);
    }

    HMODULE module_ = nullptr;
};

TEST_F(ModuleResources, LanguageMatchThenFallback)
{
    const std::string english = Source("resource_en.bin"), german = Source("resource_de.bin");
    // ReadFile returns an empty string for a file it cannot open, so a missing source file is
    // caught here.
    ASSERT_FALSE(english.empty());
    struct Case {
        // The low ten bits hold the primary language: 1033 is 0x409 and 2057 is 0x809, both
        // primary 9, while 1031 (0x407) and 3079 (0xC07) share primary 7.
        WORD language;
        const std::string* expected;  // null: either one
    } cases[] = {
        {1033, &english},  // exact
        {1031, &german},   // exact
        {2057, &english},  // same primary language (English, another sublanguage)
        {3079, &german},
        {1036, nullptr},   // French: any language
        {0, nullptr},      // neutral asked, none neutral present
    };
    for (const Case& c : cases) {
        HRSRC resource = FindResourceExW(module_, u"TYPELIB", MAKEINTRESOURCEW(1), c.language);
        ASSERT_NE(resource, nullptr) << c.language;
        const std::string bytes = Bytes(resource);
        if (c.expected)
            EXPECT_EQ(bytes, *c.expected) << c.language;
        else
            EXPECT_TRUE(bytes == english || bytes == german) << c.language;
    }
}

TEST_F(ModuleResources, TypeAndNameAsStringsIdsAndNumberText)
{
    // How the type library loader asks for it.
    HRSRC typelib = FindResourceW(module_, MAKEINTRESOURCEW(1), u"TYPELIB");
    ASSERT_NE(typelib, nullptr);
    // Decimal text after # names the same entry as the integer 1, and type names ignore case, so
    // the very same handle comes back.
    EXPECT_EQ(FindResourceW(module_, u"#1", u"typelib"), typelib);
    EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCEA(1), "TypeLib"), typelib);

    HRSRC greeting = FindResourceA(module_, "GREETING", "custom");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(Bytes(greeting), Source("greeting.txt"));
    // The Ex form takes the type before the name, the reverse of FindResourceW.
    EXPECT_EQ(FindResourceExW(module_, u"Custom", u"greeting", 1033), greeting);
}

TEST_F(ModuleResources, MissingTypeNameOrTable)
{
    struct Case {
        HMODULE module;
        LPCWSTR type;
        LPCWSTR name;
        // The type is looked up before the name, so the error tells which step missed.
        DWORD error;
    } cases[] = {
        {module_, u"REGISTRY", MAKEINTRESOURCEW(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {module_, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(1), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {module_, u"TYPELIB", MAKEINTRESOURCEW(2), ERROR_RESOURCE_NAME_NOT_FOUND},
        {module_, u"TYPELIB", u"one", ERROR_RESOURCE_NAME_NOT_FOUND},
        {module_, u"CUSTOM", MAKEINTRESOURCEW(1), ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, u"TYPELIB", MAKEINTRESOURCEW(1), ERROR_RESOURCE_DATA_NOT_FOUND},  // the program has none
    };
    for (const Case& c : cases) {
        // Neighbouring rows expect the same code, so a leftover error could otherwise pass.
        SetLastError(0);
        EXPECT_EQ(FindResourceExW(c.module, c.type, c.name, 0), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(LoadResource(module_, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(module_, nullptr), 0u);
}

TEST_F(ModuleResources, TableGoesWithTheModule)
{
    HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(1), u"TYPELIB");
    ASSERT_NE(resource, nullptr);
    // Gives up the reference taken in SetUp; module_ keeps the old handle value for the stale
    // lookups below.
    ASSERT_TRUE(FreeLibrary(module_));
    EXPECT_EQ(LoadResource(module_, resource), nullptr) << "stale handle after unload";
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(1), u"TYPELIB"), nullptr);

    // Also gives TearDown a live module to free.
    module_ = LoadLibraryW(fixture::WidePath().c_str());
    ASSERT_NE(module_, nullptr);
    HRSRC again = FindResourceW(module_, MAKEINTRESOURCEW(1), u"TYPELIB");
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(Bytes(again).empty());
}

}  // namespace
