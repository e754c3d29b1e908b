// ITypeInfo::Invoke over the fixture interfaces: argument mapping and
// conversion for every parameter and result type the wrappers' library uses.
#include "fx_objects.h"

#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace tlbtest;

namespace {

// The builders below only set the tag and the value. Pointers are stored as they are, without a
// reference or a copy, so the tests can count references exactly and whatever is pointed at must
// outlive the call.
VARIANT V(VARTYPE vt) { VARIANT v; VariantInit(&v); v.vt = vt; return v; }
VARIANT I4(LONG x) { VARIANT v = V(VT_I4); v.lVal = x; return v; }
VARIANT I8(LONGLONG x) { VARIANT v = V(VT_I8); v.llVal = x; return v; }
VARIANT UI8(ULONGLONG x) { VARIANT v = V(VT_UI8); v.ullVal = x; return v; }
VARIANT R8(double x) { VARIANT v = V(VT_R8); v.dblVal = x; return v; }
VARIANT UI1(BYTE x) { VARIANT v = V(VT_UI1); v.bVal = x; return v; }
// VARIANT_TRUE is -1, not 1, which is why Bool(true) is expected as 0xFFFFFFFF in a LONG and adds
// -1 in the sum tests.
VARIANT Bool(bool x) { VARIANT v = V(VT_BOOL); v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }
VARIANT Disp(IDispatch* d) { VARIANT v = V(VT_DISPATCH); v.pdispVal = d; return v; }
VARIANT Unk(IUnknown* u) { VARIANT v = V(VT_UNKNOWN); v.punkVal = u; return v; }
// vt names the type of the variable behind p, and the tag combines it with VT_BYREF. The variable
// is not copied, so a member can write to it.
VARIANT ByRef(VARTYPE vt, void* p) { VARIANT v = V(VARTYPE(VT_BYREF | vt)); v.byref = p; return v; }

// GoogleTest builds a new fixture object for each test, so the call counters of basic and types
// start from zero and tests do not depend on their order.
class Invoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadFixture(lib_.Out()), S_OK);
        basic_ = TypeInfoNamed(lib_.Get(), u"IFxBasic");
        types_ = TypeInfoNamed(lib_.Get(), u"IFxTypes");
        // A fatal failure in SetUp keeps the test body from running, so the bodies use basic_ and
        // types_ without checking them.
        ASSERT_TRUE(basic_ && types_);
    }
    void TearDown() override
    {
        for (BSTR b : bstrs_) SysFreeString(b);
    }

    // The fixture keeps ownership of the string and frees it in TearDown. The returned VARIANT
    // only borrows it and must not go to VariantClear, which would free the string a first time.
    VARIANT Str(const char16_t* s)
    {
        VARIANT v = V(VT_BSTR);
        v.bstrVal = SysAllocString(s);
        bstrs_.push_back(v.bstrVal);
        return v;
    }

    // Calls `name` with `args` in script order (the last one first in rgvarg).
    HRESULT Call(ITypeInfo* ti, void* obj, const char16_t* name, std::vector<VARIANT> args, VARIANT* result = nullptr,
                 UINT* argErr = nullptr, EXCEPINFO* excep = nullptr, WORD flags = DISPATCH_METHOD)
    {
        // rgvarg holds arguments last to first, so {I4(1), R8(2.5), I4(3)} becomes 3, 2.5, 1. An
        // argument's index in script order therefore differs from the one reported through argErr.
        std::vector<VARIANT> rev(args.rbegin(), args.rend());
        // All arguments are positional here; tests of named arguments build their own DISPPARAMS.
        // The array lives in rev, which lasts until Invoke has returned.
        DISPPARAMS dp{rev.data(), nullptr, UINT(rev.size()), 0};
        return ti->Invoke(obj, IdOf(ti, name), flags, &dp, result, excep, argErr);
    }

    Ref<ITypeLib> lib_;
    Ref<ITypeInfo> basic_, types_;
    std::vector<BSTR> bstrs_;
    FxBasic basic;
    FxTypes types;
};

TEST_F(Invoke, PositionalArgumentsAndResults)
{
    VARIANT r;
    VariantInit(&r);
    ASSERT_EQ(Call(basic_.Get(), &basic, u"Basic_add", {I4(2), I4(40)}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_INT);
    EXPECT_EQ(r.intVal, 42);

    // r is reused without clearing because the earlier result was a plain integer, which owns
    // nothing.
    ASSERT_EQ(Call(basic_.Get(), &basic, u"Basic_three", {I4(1), R8(2.5), I4(3)}, &r), S_OK);
    EXPECT_EQ(basic.lastInt, 1);
    EXPECT_EQ(basic.lastDouble, 2.5);
    EXPECT_EQ(basic.lastLong, 3);
    EXPECT_EQ(r.vt, VT_R8);
    EXPECT_EQ(r.dblVal, 30102.5);

    // The old value is put in on purpose: VT_EMPTY afterwards proves that Invoke reset the result
    // itself, not that nobody had touched it.
    r = I4(77);
    ASSERT_EQ(Call(basic_.Get(), &basic, u"Basic_show", {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_EMPTY);  // no RetPar: no value
    // Script callers often set both flags because they cannot tell a method from a property read.
    // The extra bit must not hide the method, and a null result pointer must be accepted too.
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_show", {}, nullptr, nullptr, nullptr,
                   DISPATCH_METHOD | DISPATCH_PROPERTYGET),
              S_OK);
    // One call of Basic_add, one of Basic_three and two of Basic_show.
    EXPECT_EQ(basic.calls, 4);

    // The vtable view calls the same slots.
    HREFTYPE href;
    // For a dual interface, index -1 asks for the other view of the same interface, here the
    // vtable one.
    ASSERT_EQ(basic_->GetRefTypeOfImplType(UINT(-1), &href), S_OK);
    Ref<ITypeInfo> vtbl;
    ASSERT_EQ(basic_->GetRefTypeInfo(href, vtbl.Out()), S_OK);
    ASSERT_EQ(Call(vtbl.Get(), &basic, u"Basic_add", {I4(-2), I4(-3)}, &r), S_OK);
    EXPECT_EQ(r.intVal, -5);
}

TEST_F(Invoke, NamedArguments)
{
    const MEMBERID three = IdOf(basic_.Get(), u"Basic_three");
    VARIANT r;
    // Par0 positional; Par2 and Par1 named, in that order.
    VARIANT args[] = {I4(3), R8(0.5), I4(9)};
    // Named arguments come first in rgvarg and pair with this array by index: 3 goes to parameter
    // 2, 0.5 to parameter 1, and the remaining 9 is positional and fills parameter 0.
    DISPID named[] = {2, 1};
    DISPPARAMS dp{args, named, 3, 2};
    ASSERT_EQ(basic_->Invoke(&basic, three, DISPATCH_METHOD, &dp, &r, nullptr, nullptr), S_OK);
    EXPECT_EQ(basic.lastInt, 9);
    EXPECT_EQ(basic.lastDouble, 0.5);
    EXPECT_EQ(basic.lastLong, 3);

    // Each case spoils one binding: 7 and 3 lie beyond the last parameter, 2 twice is a duplicate
    // found at its second use, 0 is already filled by the positional argument, and -1 is no
    // parameter. argErr is the index of the offending entry in rgvarg.
    struct Case {
        DISPID named[2];
        UINT argErr;
    } bad[] = {{{7, 1}, 0}, {{2, 2}, 1}, {{0, 1}, 0}, {{3, 1}, 0}, {{-1, 1}, 0}};
    for (const Case& c : bad) {
        DISPID ids[] = {c.named[0], c.named[1]};
        DISPPARAMS d{args, ids, 3, 2};
        // 99 cannot be an index into three arguments, so it shows when Invoke has not set the
        // value.
        UINT argErr = 99;
        EXPECT_EQ(basic_->Invoke(&basic, three, DISPATCH_METHOD, &d, &r, nullptr, &argErr), DISP_E_PARAMNOTFOUND);
        EXPECT_EQ(argErr, c.argErr);
    }
    // Only the valid call before the loop reached the member; the five bad bindings were refused
    // first.
    EXPECT_EQ(basic.calls, 1);
}

// An all-integer method bound positionally and by name: the same values
// reach it, and a rejected argument is reported at the same rgvarg index
// without the member running.
TEST_F(Invoke, IntegerMethodsBindTheSameByPositionAndByName)
{
    const MEMBERID add = IdOf(basic_.Get(), u"Basic_add");
    struct Case {
        VARIANT args[2];  // rgvarg order: b, then a
        DISPID named[2];
        UINT namedCount;
        HRESULT hr;
        int sum;
        UINT argErr;
    };
    // In the third row only b is named, and the positional 2 falls to a. Bool(true) counts as -1,
    // so 7 - 1 gives 6. 1e12 does not fit an int and is reported at index 1, because a comes last
    // in rgvarg. An argErr of 99 means that it stays untouched.
    const Case cases[] = {
        {{I4(-40), I4(2)}, {}, 0, S_OK, -38, 99},
        {{I4(-40), I4(2)}, {1, 0}, 2, S_OK, -38, 99},
        {{I4(-40), I4(2)}, {1}, 1, S_OK, -38, 99},
        {{Str(u"7"), Bool(true)}, {}, 0, S_OK, 6, 99},
        {{Str(u"x"), I4(2)}, {}, 0, DISP_E_TYPEMISMATCH, 0, 0},
        {{I4(2), Str(u"x")}, {}, 0, DISP_E_TYPEMISMATCH, 0, 1},
        {{Str(u"x"), I4(2)}, {1, 0}, 2, DISP_E_TYPEMISMATCH, 0, 0},
        {{I4(2), Str(u"x")}, {1, 0}, 2, DISP_E_TYPEMISMATCH, 0, 1},
        {{I4(2), R8(1e12)}, {}, 0, DISP_E_OVERFLOW, 0, 1},
    };
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The table is const while DISPPARAMS takes pointers to writable arrays, so each case
        // works on copies.
        VARIANT args[2] = {c.args[0], c.args[1]};
        DISPID named[2] = {c.named[0], c.named[1]};
        // Without named arguments the id array is null, as a caller that has none would pass it.
        // The argument count stays 2 in every case, since named arguments are included in it.
        DISPPARAMS dp{args, c.namedCount ? named : nullptr, 2, c.namedCount};
        VARIANT r;
        // A result full of junk makes a tag or value that Invoke fails to write show up as a
        // mismatch.
        std::memset(&r, 0xCD, sizeof r);
        UINT argErr = 99;
        ASSERT_EQ(basic_->Invoke(&basic, add, DISPATCH_METHOD, &dp, &r, nullptr, &argErr), c.hr);
        EXPECT_EQ(argErr, c.argErr);
        if (SUCCEEDED(c.hr)) {
            ++calls;
            EXPECT_EQ(r.vt, VT_INT);
            EXPECT_EQ(r.intVal, c.sum);
        }
        // Compared after failures as well: the local count grows only on success, so a member that
        // ran in spite of a rejected argument is caught in that very case.
        EXPECT_EQ(basic.calls, calls);
    }
}

TEST_F(Invoke, CountFlagsAndUnknownMembers)
{
    VARIANT r;
    UINT argErr = 99;
    // Both directions are covered, one argument too few and one too many, and then an argument for
    // a method that takes none.
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_add", {I4(1)}, &r, &argErr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_add", {I4(1), I4(2), I4(3)}, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_show", {I4(1)}, &r), DISP_E_BADPARAMCOUNT);
    // Basic_add exists only as a method, so asking for a property put finds no member even though
    // the id is known.
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_add", {I4(1), I4(2)}, &r, nullptr, nullptr, DISPATCH_PROPERTYPUT),
              DISP_E_MEMBERNOTFOUND);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(basic_->Invoke(&basic, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    // This id is real but belongs to IFxTypes. The lookup must stay within the interface that is
    // being invoked, or a slot of the wrong vtable would be called on basic.
    EXPECT_EQ(basic_->Invoke(&basic, IdOf(types_.Get(), u"Out_None"), DISPATCH_METHOD, &none, &r, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // The structure itself is required, even for a method without parameters; the empty `none`
    // above is the valid way to pass no arguments.
    EXPECT_EQ(basic_->Invoke(&basic, IdOf(basic_.Get(), u"Basic_show"), DISPATCH_METHOD, nullptr, &r, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(basic.calls, 0);

    // A method-less interface has nothing to call.
    Ref<ITypeInfo> empty = TypeInfoNamed(lib_.Get(), u"IFxEmpty");
    EXPECT_EQ(empty->Invoke(&basic, 0x0D001000, DISPATCH_METHOD, &none, &r, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

// Four threads make 2000 calls each through the same ITypeInfo, so any state that it shares
// between calls without protection could mix up arguments or results.
TEST_F(Invoke, OneTypeInfoServesManyThreads)
{
    const MEMBERID add = IdOf(basic_.Get(), u"Basic_add");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. The other
        // captures are references to objects that live until after the joins.
        threads.emplace_back([&, t] {
            // The target's call counter is a plain int, so each thread needs its own object; only
            // the type info is meant to be shared.
            FxBasic own;
            for (int i = 0; i < 2000; ++i) {
                VARIANT args[] = {I4(i), I4(t)};
                DISPPARAMS dp{args, nullptr, 2, 0};
                VARIANT r;
                // Each thread adds its own number to i, so a value that strays from another thread
                // usually gives a different sum. Failures are counted in an atomic instead of
                // being asserted inside the thread.
                if (basic_->Invoke(&own, add, DISPATCH_METHOD, &dp, &r, nullptr, nullptr) != S_OK || r.intVal != t + i)
                    ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(Invoke, MemberFailureBecomesException)
{
    EXCEPINFO ei;
    // Junk in the structure proves that Invoke fills in all the fields checked below; a
    // description left alone would hold 0xAB bytes instead of null.
    std::memset(&ei, 0xAB, sizeof ei);
    VARIANT r = V(VT_EMPTY);
    // The member's own code goes into scode, while Invoke itself returns DISP_E_EXCEPTION. That
    // lets the caller tell a failure inside the member from an error in the binding.
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_fail", {I4(E_ACCESSDENIED)}, &r, nullptr, &ei), DISP_E_EXCEPTION);
    EXPECT_EQ(ei.scode, E_ACCESSDENIED);
    EXPECT_EQ(ei.bstrDescription, nullptr);
    EXPECT_EQ(r.vt, VT_EMPTY);
    // The error information a failing member leaves fills the source and
    // description, and is taken: the next failure brings none.
    ICreateErrorInfo* made = nullptr;
    // Basic_fail leaves no error information of its own, so the test sets it up before the call.
    // It is kept per thread, and the member runs on the calling thread.
    ASSERT_EQ(CreateErrorInfo(&made), S_OK);
    made->SetSource(const_cast<LPOLESTR>(u"Basic_fail"));
    made->SetDescription(const_cast<LPOLESTR>(u"Basic_fail: why"));
    IErrorInfo* said = nullptr;
    // The creating interface is used to fill in the texts, but SetErrorInfo takes an IErrorInfo,
    // so the same object is asked for that interface.
    made->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&said));
    made->Release();
    ASSERT_NE(said, nullptr);
    SetErrorInfo(0, said);
    // The thread's error slot holds its own reference, so the test can drop this one before the
    // call.
    said->Release();
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_fail", {I4(E_INVALIDARG)}, &r, nullptr, &ei), DISP_E_EXCEPTION);
    EXPECT_EQ(ei.scode, E_INVALIDARG);
    ASSERT_NE(ei.bstrSource, nullptr);
    ASSERT_NE(ei.bstrDescription, nullptr);
    EXPECT_EQ(std::u16string(ei.bstrSource), u"Basic_fail");
    EXPECT_EQ(std::u16string(ei.bstrDescription), u"Basic_fail: why");
    // The strings in EXCEPINFO belong to the caller and must be freed before ei is used again,
    // because the next call overwrites the pointers.
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_fail", {I4(E_FAIL)}, &r, nullptr, &ei), DISP_E_EXCEPTION);
    EXPECT_EQ(ei.bstrDescription, nullptr);
    // A success code other than S_OK is still success.
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_fail", {I4(S_FALSE)}), S_OK);

    // A C++ exception out of the member stops at the call.
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_throw", {}, &r, nullptr, &ei), DISP_E_EXCEPTION);
    // A C++ exception carries no HRESULT, so a general code stands in for it. Letting it pass
    // would unwind through the caller of a COM interface, which expects only return codes.
    EXPECT_EQ(ei.scode, E_UNEXPECTED);
}

// Accepted argument forms for every [in] and [in, out] parameter type.
TEST_F(Invoke, ArgumentsReachTheMemberInTheirDeclaredTypes)
{
    Counted obj;
    int intVar = 5;
    // An eight-byte slot for the pointer-to-pointer cases. The member reads a whole pointer
    // through the address it is given, so a four-byte variable would be too small.
    LONGLONG addrVar = 0;
    IDispatch* objVar = &obj;
    VARIANT inner = I4(-12);
    struct Case {
        const char16_t* method;
        // A function rather than a finished VARIANT, so the argument is built only when its case
        // runs.
        std::function<VARIANT()> arg;
        uint64_t received;  // the bytes the member got, zero-extended
        uint64_t pointee;   // for typed pointers: the value behind the pointer
    };
    const uint64_t intVarAddr = reinterpret_cast<uintptr_t>(&intVar);
    // Expected bytes are those of the declared type: I4(-7) arrives as 0xFFFFFFF9, with the upper
    // half zero because the recorder clears it, and I4(3) for a double becomes 3.0, which is
    // 0x4008000000000000. The two forms of int by reference reach int* and long* alike, since all
    // are 32 bits wide.
    const Case cases[] = {
        {u"In_Int", [] { return I4(-7); }, 0xFFFFFFF9u, 0},
        {u"In_Int", [&] { return Str(u"42"); }, 42, 0},
        {u"In_Int", [&] { return ByRef(VT_INT, &intVar); }, 5, 0},
        {u"In_I4", [] { return Bool(true); }, 0xFFFFFFFFu, 0},
        {u"In_R8", [] { return I4(3); }, 0x4008000000000000u, 0},
        {u"In_Uint", [] { return I4(7); }, 7, 0},
        {u"In_Ui1", [] { return I4(200); }, 200, 0},
        {u"In_Ui2", [] { return I4(65535); }, 0xFFFF, 0},
        {u"In_I8", [] { return I8(-2); }, 0xFFFFFFFFFFFFFFFEu, 0},
        {u"In_Ui8", [] { return UI8(0x8000000000000001u); }, 0x8000000000000001u, 0},
        {u"In_I2", [] { return I4(-2); }, 0xFFFE, 0},
        {u"In_R4", [] { return R8(1.5); }, 0x3FC00000u, 0},
        {u"In_Ui4", [] { return I4(9); }, 9, 0},
        {u"In_Disp", [&] { return Disp(&obj); }, reinterpret_cast<uintptr_t>(&obj), 0},
        {u"In_Disp", [&] { return Unk(&obj); }, reinterpret_cast<uintptr_t>(&obj), 0},
        {u"In_Disp", [&] { return ByRef(VT_DISPATCH, &objVar); }, reinterpret_cast<uintptr_t>(&obj), 0},
        {u"In_Int", [&] { return ByRef(VT_VARIANT, &inner); }, 0xFFFFFFF4u, 0},
        {u"In_Disp", [] { return V(VT_EMPTY); }, 0, 0},
        {u"In_Disp", [] { return V(VT_NULL); }, 0, 0},
        // Pointers: the caller's variable itself, a raw address, or null.
        {u"In_PInt", [&] { return ByRef(VT_INT, &intVar); }, intVarAddr, 5},
        {u"In_PInt", [&] { return ByRef(VT_I4, &intVar); }, intVarAddr, 5},
        {u"In_PI4", [&] { return ByRef(VT_I4, &intVar); }, intVarAddr, 5},
        {u"In_PVoid", [] { return I8(0x1234); }, 0x1234, 0},
        {u"In_PVoid", [] { return V(VT_EMPTY); }, 0, 0},
        {u"In_PVoid", [&] { return ByRef(VT_I4, &intVar); }, intVarAddr, 0},
        {u"In_PPVoid", [&] { return ByRef(VT_I8, &addrVar); }, reinterpret_cast<uintptr_t>(&addrVar), 0},
        {u"In_PPVoid", [&] { return UI8(reinterpret_cast<uintptr_t>(&addrVar)); }, reinterpret_cast<uintptr_t>(&addrVar), 0},
        {u"In_PPInt", [&] { return I8(LONGLONG(reinterpret_cast<uintptr_t>(&addrVar))); }, reinterpret_cast<uintptr_t>(&addrVar), 0},
        {u"In_PPUi1", [] { return V(VT_NULL); }, 0, 0},
        {u"In_PUi4", [&] { return ByRef(VT_UI4, &intVar); }, intVarAddr, 5},
        {u"In_PUint", [&] { return ByRef(VT_UINT, &intVar); }, intVarAddr, 5},
        {u"In_PUi2", [] { return V(VT_EMPTY); }, 0, 0},
        {u"In_PPVoid", [&] { return Disp(nullptr); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method, c.method + std::char_traits<char16_t>::length(c.method)));
        // The object is shared by all cases, so each one checks the increase and not the total.
        const int before = types.calls;
        ASSERT_EQ(Call(types_.Get(), &types, c.method, {c.arg()}), S_OK);
        EXPECT_EQ(types.calls, before + 1);
        uint64_t got = 0;
        std::memcpy(&got, types.received, 8);
        EXPECT_EQ(got, c.received);
        // A zero in the table means that the value behind the pointer is not compared, as for
        // value parameters, untyped pointers and null.
        if (c.pointee) {
            uint64_t behind = 0;
            // Four bytes are enough: the cases with an expected pointee all point at the 32-bit
            // intVar.
            std::memcpy(&behind, types.pointee, 4);
            EXPECT_EQ(behind, c.pointee);
        }
    }
    EXPECT_EQ(obj.refs, 0);  // an object argument is borrowed, not kept
}

// A 64-bit number for a typed pointer is an address: taken only where the
// member can read (and, for numbers, write) what lies there.
TEST_F(Invoke, RawAddressesAreCheckedBeforeTheCall)
{
    // Protection applies to whole pages, so the sizes and the boundary used below follow the
    // system's page size.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // A read-only page of 'a's without a terminator, then an inaccessible page.
    auto* base = static_cast<BYTE*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    std::memset(base, 'a', page);
    // A short terminated string inside the run of letters. It has to be written before the page
    // becomes read-only on the next line.
    std::memcpy(base + 8, "ro\0", 3);
    mprotect(base, page, PROT_READ);
    mprotect(base + page, page, PROT_NONE);
    const auto at = [](const void* p) { return LONGLONG(reinterpret_cast<uintptr_t>(p)); };
    int intVar = 5;
    const char text[] = "raw";
    const char16_t wide[] = u"raw";
    // Wrapping the bad address in a VARIANT by reference checks that the address is tested after
    // unwrapping too.
    VARIANT inner = I8(1);
    struct Case {
        const char16_t* method;
        VARIANT arg;
        HRESULT expected;
    };
    // base + page - 4 leaves four readable bytes before the boundary: too few for an eight-byte
    // double, and four letters or two 16-bit units without a terminator for text. The void* row
    // may pass an invalid address because the recorder does not follow untyped pointers. It must
    // stay last, since the check after the loop relies on it.
    const Case cases[] = {
        {u"In_PUi1", I8(1), DISP_E_TYPEMISMATCH},
        {u"In_PUi1", UI8(1), DISP_E_TYPEMISMATCH},
        {u"In_PUi1", ByRef(VT_VARIANT, &inner), DISP_E_TYPEMISMATCH},
        {u"In_PUi1", I8(at(base + page)), DISP_E_TYPEMISMATCH},
        {u"In_PUi1", I8(at(base + page - 4)), DISP_E_TYPEMISMATCH},  // no terminator before the inaccessible page
        {u"In_PUi1", I8(at(text)), S_OK},
        {u"In_PUi1", I8(at(base + 8)), S_OK},                        // read-only text is only read
        {u"In_PUi2", I8(2), DISP_E_TYPEMISMATCH},
        {u"In_PUi2", I8(at(base + page - 4)), DISP_E_TYPEMISMATCH},
        {u"In_PUi2", I8(at(wide)), S_OK},
        {u"In_PInt", I8(at(&intVar)), S_OK},
        {u"In_PInt", I8(at(base)), DISP_E_TYPEMISMATCH},              // read-only: the member may write
        {u"In_PI4", I8(0x10), DISP_E_TYPEMISMATCH},                   // an out-flag
        {u"In_PR8", UI8(ULONGLONG(at(base + page))), DISP_E_TYPEMISMATCH},
        {u"In_PR8", I8(at(base + page - 4)), DISP_E_TYPEMISMATCH},   // runs into the inaccessible page
        {u"In_PPVoid", I8(at(base)), DISP_E_TYPEMISMATCH},
        {u"In_PInt", I8(0), S_OK},                                    // zero: a null pointer
        {u"In_PVoid", I8(0x1234), S_OK},                              // untyped: the member judges
    };
    for (const Case& c : cases) {
        // Several rows use the same method, so the numeric value is added to tell them apart in a
        // failure message.
        SCOPED_TRACE(std::string(c.method, c.method + std::char_traits<char16_t>::length(c.method)) + " " +
                     std::to_string(c.arg.llVal));
        const int before = types.calls;
        UINT argErr = 99;
        EXPECT_EQ(Call(types_.Get(), &types, c.method, {c.arg}, nullptr, &argErr), c.expected);
        EXPECT_EQ(types.calls, before + (c.expected == S_OK ? 1 : 0));
        if (c.expected != S_OK) EXPECT_EQ(argErr, 0u);
    }
    EXPECT_EQ(types.text, "") << "the last call was untyped";
    // Calls the read-only text once more outside the table, where the content can be compared:
    // reading starts at offset 8 and stops at the zero after "ro".
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PUi1", {I8(at(base + 8))}), S_OK);
    EXPECT_EQ(types.text, "ro");
    munmap(base, 2 * page);
}

TEST_F(Invoke, ValuesForPointersGoThroughTemporaries)
{
    // A by-value number for a typed pointer: a temporary holding it.
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PInt", {I4(31)}), S_OK);
    // The member got a real address. What lay there was copied into pointee during the call, so
    // the test need not follow a pointer to a temporary that may be gone.
    EXPECT_NE(*reinterpret_cast<uintptr_t*>(types.received), 0u);
    EXPECT_EQ(*reinterpret_cast<int*>(types.pointee), 31);
    // Conversion aims at the type behind the pointer: the text "2" becomes the double 2.0, and the
    // member receives its address.
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PR8", {Str(u"2")}), S_OK);
    EXPECT_EQ(*reinterpret_cast<double*>(types.pointee), 2.0);

    // Text for a byte pointer: a UTF-8 copy that ends in zero.
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PUi1", {Str(u"h\u00e9!")}), S_OK);
    // The accented letter takes two bytes in UTF-8, C3 A9, so three characters become four bytes
    // and the terminator.
    EXPECT_EQ(types.text, "h\xC3\xA9!");
    // The recorder reads a byte pointer as text, so even a single byte must be followed by a zero
    // in its temporary.
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PUi1", {UI1('A')}), S_OK);
    EXPECT_EQ(types.text, "A");
    VARIANT empty = Str(u"");
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PUi1", {empty}), S_OK);
    EXPECT_EQ(types.text, "");

    // Text for a 16-bit pointer: the BSTR's own characters.
    VARIANT s = Str(u"wide");
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PUi2", {s}), S_OK);
    // The same address proves that no copy was made, unlike the byte pointer case, where the text
    // has to be converted.
    EXPECT_EQ(*reinterpret_cast<BSTR*>(types.received), s.bstrVal);
    EXPECT_EQ(types.wide, u"wide");
}

TEST_F(Invoke, ByReferenceArgumentsAreWrittenInPlace)
{
    // From here on each pointer method stores writeSize bytes of `out` through its pointer, so
    // both must suit the target before every call.
    types.writeThrough = true;

    int intVar = 1;
    types.writeSize = 4;
    const int seventySeven = 77;
    std::memcpy(types.out, &seventySeven, 4);
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PInt", {ByRef(VT_INT, &intVar)}), S_OK);
    EXPECT_EQ(intVar, 77);

    // A bool* member writes one byte; the other three bytes stay.
    uint32_t flag = 0xFFFFFFFFu;
    types.writeSize = 1;
    types.out[0] = 1;
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PI4", {ByRef(VT_I4, &flag)}), S_OK);
    // Only the lowest byte changes on a little-endian machine: 0xFFFFFFFF becomes 0xFFFFFF01. A
    // temporary copied back as a whole LONG could not be told apart by this value alone, but the
    // address check in the argument table rules it out.
    EXPECT_EQ(flag, 0xFFFFFF01u);

    double d = 0;
    const double twoHalf = 2.5;
    types.writeSize = 8;
    std::memcpy(types.out, &twoHalf, 8);
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PR8", {ByRef(VT_R8, &d)}), S_OK);
    EXPECT_EQ(d, 2.5);

    // Another type by reference goes through a temporary: the variable stays.
    SHORT small = 3;
    // The member stores four bytes while the SHORT has two. Passing the variable's own address
    // would overwrite its neighbour, so the converted value must sit in an int of its own.
    types.writeSize = 4;
    std::memcpy(types.out, &seventySeven, 4);
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PInt", {ByRef(VT_I2, &small)}), S_OK);
    EXPECT_EQ(small, 3);
    // pointee was taken before the write, so it shows the converted 3 and not the 77 stored
    // afterwards.
    EXPECT_EQ(*reinterpret_cast<int*>(types.pointee), 3);
    VARIANT byValue = I4(4);
    ASSERT_EQ(Call(types_.Get(), &types, u"In_PInt", {byValue}), S_OK);
    EXPECT_EQ(byValue.lVal, 4);
}

TEST_F(Invoke, RejectedArgumentsCallNothing)
{
    Counted obj;
    struct Case {
        const char16_t* method;
        std::function<VARIANT()> arg;
        HRESULT hr;
    };
    // The overflow rows lie just or well outside their ranges: 300 and -1 for a byte, 40000 above
    // 32767, 3e10 for an int, and 0x100000000 one above the largest ULONG. The last row shows that
    // a number for a byte pointer must fit a byte before a temporary is made.
    const Case cases[] = {
        {u"In_Int", [&] { return Str(u"abc"); }, DISP_E_TYPEMISMATCH},
        {u"In_Ui1", [] { return I4(300); }, DISP_E_OVERFLOW},
        {u"In_Ui1", [] { return I4(-1); }, DISP_E_OVERFLOW},
        {u"In_I2", [] { return I4(40000); }, DISP_E_OVERFLOW},
        {u"In_Int", [] { return R8(3e10); }, DISP_E_OVERFLOW},
        {u"In_Ui4", [] { return I8(0x100000000); }, DISP_E_OVERFLOW},
        {u"In_Disp", [] { return I4(1); }, DISP_E_TYPEMISMATCH},
        {u"In_Disp", [&] { return Str(u"x"); }, DISP_E_TYPEMISMATCH},
        {u"In_PVoid", [] { return R8(1); }, DISP_E_TYPEMISMATCH},
        {u"In_PPVoid", [&] { return Str(u"x"); }, DISP_E_TYPEMISMATCH},
        {u"In_PInt", [&] { return Str(u"x"); }, DISP_E_TYPEMISMATCH},
        {u"In_PUi1", [] { return I4(300); }, DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method, c.method + std::char_traits<char16_t>::length(c.method)));
        UINT argErr = 99;
        EXPECT_EQ(Call(types_.Get(), &types, c.method, {c.arg()}, nullptr, &argErr), c.hr);
        EXPECT_EQ(argErr, 0u);
    }
    EXPECT_EQ(types.calls, 0);

    // puArgErr counts in rgvarg, where the last argument comes first.
    UINT argErr = 99;
    // In script order the bad argument is first, so in rgvarg it is the last of three, index 2.
    // The mirrored call below puts it at index 0.
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_three", {Str(u"bad"), R8(1), I4(1)}, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 2u);
    EXPECT_EQ(Call(basic_.Get(), &basic, u"Basic_three", {I4(1), R8(1), Str(u"bad")}, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0u);
    // Even when only one of three arguments is bad and the others convert, the member is not
    // entered.
    EXPECT_EQ(basic.calls, 0);
}

// Every result type: the member finds a zeroed slot, the caller a VARIANT.
TEST_F(Invoke, ResultsComeBackInTheirVariantTypes)
{
    struct Case {
        const char16_t* method;
        uint64_t stored;
        VARTYPE vt;
        uint64_t value;  // the VARIANT's 8 value bytes
    };
    // The table compares all eight value bytes, so narrow results must be zero-extended: 0xA5 in a
    // byte has to read as 0xA5 and not carry leftovers above it. The small pointer values are
    // harmless because they are passed on as numbers and not followed.
    const Case cases[] = {
        {u"Out_I4", 0xFFFFFFFBu, VT_I4, 0xFFFFFFFBu},
        {u"Out_Int", 0x7FFFFFFFu, VT_INT, 0x7FFFFFFFu},
        {u"Out_Uint", 0xFFFFFFFFu, VT_UINT, 0xFFFFFFFFu},
        {u"Out_Ui4", 0x80000000u, VT_UI4, 0x80000000u},
        {u"Out_R8", 0x4004000000000000u, VT_R8, 0x4004000000000000u},
        {u"Out_R4", 0x3FC00000u, VT_R4, 0x3FC00000u},
        {u"Out_I8", 0x8000000000000000u, VT_I8, 0x8000000000000000u},
        {u"Out_Ui8", 0xFFFFFFFFFFFFFFFFu, VT_UI8, 0xFFFFFFFFFFFFFFFFu},
        {u"Out_Ui2", 0xBEEF, VT_UI2, 0xBEEF},
        {u"Out_I2", 0x8001, VT_I2, 0x8001},
        {u"Out_Ui1", 0xA5, VT_UI1, 0xA5},
        // Raw pointers, at any depth, are 64-bit integers.
        {u"Out_PVoid", 0x1122334455667788u, VT_I8, 0x1122334455667788u},
        {u"Out_PUi1", 0x10, VT_I8, 0x10},
        {u"Out_PInt", 0x20, VT_I8, 0x20},
        {u"Out_PPVoid", 0x30, VT_I8, 0x30},
        {u"Out_PUi2", 0x40, VT_I8, 0x40},
        {u"Out_PUi4", 0x50, VT_I8, 0x50},
        {u"Out_PUint", 0x60, VT_I8, 0x60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method, c.method + std::char_traits<char16_t>::length(c.method)));
        // Eight bytes are loaded for each case, but the member stores only as many as its result
        // type has.
        std::memcpy(types.out, &c.stored, 8);
        VARIANT r;
        // With junk in the result beforehand, bytes above a narrow value that Invoke leaves alone
        // would read as 0xCD and fail the comparison.
        std::memset(&r, 0xCD, sizeof r);
        ASSERT_EQ(Call(types_.Get(), &types, c.method, {}, &r), S_OK);
        EXPECT_EQ(r.vt, c.vt);
        uint64_t value = 0;
        std::memcpy(&value, &r.llVal, 8);
        EXPECT_EQ(value, c.value);
        uint64_t before = 0;
        std::memcpy(&before, types.retBefore, 8);
        // The slot was zero for the member's whole width (0xEE marks bytes it does not have).
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(types.retBefore[i] == 0 || types.retBefore[i] == 0xEE) << i;
        // The loop alone would also accept a slot full of 0xEE. Each result is at least one byte
        // wide, so the first byte must really have been zero.
        EXPECT_EQ(types.retBefore[0], 0);
    }
    VARIANT r = I4(5);
    ASSERT_EQ(Call(types_.Get(), &types, u"Out_None", {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_EMPTY);
}

TEST_F(Invoke, DispatchResultHandsItsReferenceToTheCaller)
{
    Counted obj;
    IDispatch* p = &obj;
    // The recorder hands out the raw pointer without adding a reference, so the test has to set
    // the count itself before each call.
    std::memcpy(types.out, &p, sizeof p);

    obj.refs = 1;  // the member's reference for the caller
    VARIANT r;
    ASSERT_EQ(Call(types_.Get(), &types, u"Out_Disp", {}, &r), S_OK);
    ASSERT_EQ(r.vt, VT_DISPATCH);
    EXPECT_EQ(r.pdispVal, &obj);
    // The count is unchanged because the reference moves into the VARIANT. An extra AddRef would
    // leave 2 here and leak; VariantClear then gives back the only one.
    EXPECT_EQ(obj.refs, 1);
    VariantClear(&r);
    EXPECT_EQ(obj.refs, 0);

    obj.refs = 1;
    ASSERT_EQ(Call(types_.Get(), &types, u"Out_Disp", {}, nullptr), S_OK);
    EXPECT_EQ(obj.refs, 0);  // nobody took it: released

    // A null object result is an empty VT_DISPATCH.
    p = nullptr;
    std::memcpy(types.out, &p, sizeof p);
    ASSERT_EQ(Call(types_.Get(), &types, u"Out_Disp", {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_DISPATCH);
    EXPECT_EQ(r.pdispVal, nullptr);
}

}  // namespace
