// Small helpers shared by the type-library tests.
#pragma once

#include "com_test_support.h"

#include <oleauto.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tlbtest {

using com_test::Ref;

inline std::string FixturePath(const char* name) { return std::string(KVQT_TYPELIB_FIXTURES) + "/" + name; }

// Each char becomes one UTF-16 unit with no decoding, so only ASCII text keeps its characters; a
// multi-byte UTF-8 path would not survive.
inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector, not an error, so callers should check
    // the size.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Takes a BSTR out-value: returns its text and frees it.
inline std::u16string Take(BSTR b)
{
    // The BSTR's stored length is used, so embedded zeros are kept; a null BSTR becomes an empty
    // string.
    std::u16string s = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
    SysFreeString(b);
    return s;
}

inline HRESULT LoadFixture(ITypeLib** out)
{
    return LoadTypeLib(Wide(FixturePath("fixture.tlb")).c_str(), out);
}

inline Ref<ITypeInfo> TypeInfoNamed(ITypeLib* lib, const char16_t* name)
{
    Ref<ITypeInfo> ti;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        BSTR n = nullptr;
        // Take frees the name on both outcomes of the comparison. The match is exact, and without
        // one the returned Ref stays empty.
        if (SUCCEEDED(lib->GetDocumentation(INT(i), &n, nullptr, nullptr, nullptr)) && Take(n) == name) {
            lib->GetTypeInfo(i, ti.Out());
            break;
        }
    }
    return ti;
}

inline MEMBERID IdOf(ITypeInfo* ti, const char16_t* name)
{
    MEMBERID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    // EXPECT, not ASSERT, because the function returns a value: a failed lookup is recorded and
    // the caller goes on with the id as it stands.
    EXPECT_EQ(ti->GetIDsOfNames(names, 1, &id), S_OK) << std::string(name, name + std::char_traits<char16_t>::length(name));
    return id;
}

constexpr GUID kQtCustomDataGuid = {0x94E37ED7, 0x36B9, 0x4AE8, {0xB4, 0x49, 0xAC, 0xD0, 0x01, 0x3A, 0xB5, 0x6A}};
constexpr GUID kFixtureLibGuid = {0x5C7E1A20, 0x8D1B, 0x4E4F, {0x9B, 0x1A, 0x3F, 0x0E, 0x2D, 0x6C, 0x7B, 0x01}};
constexpr GUID kIFxBasic = {0x5C7E1A20, 0x8D1B, 0x4E4F, {0x9B, 0x1A, 0x3F, 0x0E, 0x2D, 0x6C, 0x7B, 0x02}};
constexpr GUID kIFxEmpty = {0x5C7E1A20, 0x8D1B, 0x4E4F, {0x9B, 0x1A, 0x3F, 0x0E, 0x2D, 0x6C, 0x7B, 0x03}};
constexpr GUID kIFxTypes = {0x5C7E1A20, 0x8D1B, 0x4E4F, {0x9B, 0x1A, 0x3F, 0x0E, 0x2D, 0x6C, 0x7B, 0x04}};

}  // namespace tlbtest
