// An object derived from a generated interface, called through
// ITypeInfo::Invoke of the built library: names, DISPIDs, parameter types and
// vtable slots of the file must meet the C++ interface.
#include <ZiZazovuVaru.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "com_test_support.h"

namespace {

// Static storage: a caller can keep the address after the call, and the typeName test compares
// that address, not the text.
const char kTypeName[] = "int";

// Records which member ran and with what.
class FakeMetaType : public com_test::DispatchStub<Iwrp_QMetaType> {
public:
    // Members append and nothing here resets it, so a test clears it between calls; an empty log
    // means no member ran.
    std::string log;

    HRESULT STDMETHODCALLTYPE QMetaType_destroy(int type, void* data) override
    {
        // The pointer is logged as a decimal number and never dereferenced, so a test may pass a
        // made-up address.
        log += "destroy(" + std::to_string(type) + "," + std::to_string(reinterpret_cast<uintptr_t>(data)) + ")";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QMetaType_isRegistered(int type, LONG* ret) override
    {
        log += "isRegistered(" + std::to_string(type) + ")";
        *ret = type == 7;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QMetaType_type(unsigned char* name, int* ret) override
    {
        log += "type(" + std::string(reinterpret_cast<const char*>(name)) + ")";
        *ret = 10;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QMetaType_typeName(int type, unsigned char** ret) override
    {
        log += "typeName(" + std::to_string(type) + ")";
        *ret = reinterpret_cast<unsigned char*>(const_cast<char*>(kTypeName));
        return S_OK;
    }
};

class InvokeThroughLibrary : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but not TearDown, which is why TearDown checks both
    // pointers for null.
    void SetUp() override
    {
        const std::string path = KVQT_TYPELIB_TLB;
        ASSERT_EQ(LoadTypeLib(std::u16string(path.begin(), path.end()).c_str(), &lib_), S_OK);
        ASSERT_EQ(lib_->GetTypeInfoOfGuid(IID_Iwrp_QMetaType, &ti_), S_OK);
    }
    void TearDown() override
    {
        if (ti_) ti_->Release();
        if (lib_) lib_->Release();
    }

    // Resolves `name` and invokes it on the fake with `args` (given in order).
    HRESULT Call(const char16_t* name, std::initializer_list<VARIANT> args, VARIANT* result)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        MEMBERID id = 0;
        HRESULT hr = ti_->GetIDsOfNames(names, 1, &id);
        if (FAILED(hr)) return hr;
        // DISPPARAMS holds the arguments last first: {5, address} is passed as {address, 5}. The
        // copies are bitwise, so a BSTR still belongs to the caller.
        std::vector<VARIANT> reversed(args.begin(), args.end());
        std::reverse(reversed.begin(), reversed.end());
        DISPPARAMS dp{reversed.data(), nullptr, UINT(reversed.size()), 0};
        // This initialises without freeing, so whatever an earlier call left in the result must
        // need no release.
        VariantInit(result);
        UINT argErr = 0;
        // Invoke takes an untyped pointer and calls through its vtable, so it must be given the
        // interface's own base subobject; the cast picks that one.
        return ti_->Invoke(static_cast<Iwrp_QMetaType*>(&fake_), id, DISPATCH_METHOD, &dp, result, nullptr, &argErr);
    }

    static VARIANT I4(LONG v)
    {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_I4;
        x.lVal = v;
        return x;
    }

    ITypeLib* lib_ = nullptr;
    ITypeInfo* ti_ = nullptr;
    FakeMetaType fake_;
};

TEST_F(InvokeThroughLibrary, EachMethodReachesItsOwnSlot)
{
    VARIANT r;
    ASSERT_EQ(Call(u"QMetaType_isRegistered", {I4(7)}, &r), S_OK);
    EXPECT_EQ(fake_.log, "isRegistered(7)");
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 1);

    fake_.log.clear();
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(u"QString");
    ASSERT_EQ(Call(u"QMetaType_type", {name}, &r), S_OK);
    // Frees the string once, here; it has to outlive the call above.
    VariantClear(&name);
    EXPECT_EQ(fake_.log, "type(QString)");
    EXPECT_TRUE(r.vt == VT_INT || r.vt == VT_I4) << r.vt;
    EXPECT_EQ(r.lVal, 10);

    fake_.log.clear();
    ASSERT_EQ(Call(u"QMetaType_typeName", {I4(3)}, &r), S_OK);
    EXPECT_EQ(fake_.log, "typeName(3)");
    EXPECT_EQ(r.vt, VT_I8);  // an address
    // Pointers are compared: the 64-bit value must be the very address the fake returned, not a
    // copy of the text.
    EXPECT_EQ(reinterpret_cast<const char*>(r.llVal), kTypeName);

    fake_.log.clear();
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_I8;
    address.llVal = 0x1000;
    // Two arguments of different meaning show the order: if they arrived swapped, 4096 would be
    // logged first.
    ASSERT_EQ(Call(u"QMetaType_destroy", {I4(5), address}, &r), S_OK);
    EXPECT_EQ(fake_.log, "destroy(5,4096)");
    EXPECT_EQ(r.vt, VT_EMPTY);  // no "RetPar": no value
}

// An int parameter takes what a host gives: the integer types of its width and
// meaning as they are, any other converted (or refused) by its value.
TEST_F(InvokeThroughLibrary, IntegerArgumentsReachAnIntParameterByValue)
{
    // Fills all eight bytes of the value, so a case can put bits above the width its type tag
    // claims.
    auto given = [](VARTYPE vt, LONGLONG bits) {
        VARIANT x;
        VariantInit(&x);
        x.vt = vt;
        x.llVal = bits;
        return x;
    };
    // 6.6 must arrive as 7: the conversion rounds, where cutting off would give 6.
    VARIANT half = given(VT_R8, 0);
    half.dblVal = 6.6;
    const struct {
        const char* what;
        VARIANT arg;
        HRESULT hr;
        const char* log;
    } cases[] = {
        {"VT_I4", I4(-7), S_OK, "isRegistered(-7)"},
        {"VT_INT", given(VT_INT, 7), S_OK, "isRegistered(7)"},
        {"VT_I4, upper bytes not its own", given(VT_I4, (LONGLONG(0x5a5a5a5a) << 32) | 9), S_OK, "isRegistered(9)"},
        {"VT_UI4 in range", given(VT_UI4, 7), S_OK, "isRegistered(7)"},
        {"VT_I8 beyond an int", given(VT_I8, LONGLONG(1) << 40), DISP_E_OVERFLOW, ""},
        {"VT_R8", half, S_OK, "isRegistered(7)"},
    };
    // A refused argument must leave the log empty. 1 << 40 has 32 zero low bits, so plain
    // truncation would show up as isRegistered(0) instead of an overflow.
    for (const auto& c : cases) {
        fake_.log.clear();
        VARIANT r;
        EXPECT_EQ(Call(u"QMetaType_isRegistered", {c.arg}, &r), c.hr) << c.what;
        EXPECT_EQ(fake_.log, c.log) << c.what;
        VariantClear(&r);
    }
}

TEST_F(InvokeThroughLibrary, WrongArgumentCountNeverReachesTheMember)
{
    VARIANT r;
    EXPECT_EQ(Call(u"QMetaType_isRegistered", {}, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(u"QMetaType_isRegistered", {I4(1), I4(2)}, &r), DISP_E_BADPARAMCOUNT);
    // The log is not cleared between the two calls, so this one check covers both too few and too
    // many arguments.
    EXPECT_EQ(fake_.log, "");
}

}  // namespace
