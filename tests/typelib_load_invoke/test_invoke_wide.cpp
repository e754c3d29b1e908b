// ITypeInfo::Invoke of methods whose arguments overflow the registers onto
// the stack, and of methods mixing integer and floating-point parameters and
// results: every value reaches the member in its declared type and place,
// by position and by name, and a rejected argument is reported at its index
// without the member running.
#include "fx_objects.h"
#include "wide_methods.h"

#include <type_traits>
#include <vector>

using namespace tlbtest;

namespace {

// What a member received: an integer widened to 64 bits, or a floating value.
struct Seen {
    bool real = false;
    int64_t i = 0;
    double d = 0;
    bool operator==(const Seen& o) const { return real == o.real && i == o.i && d == o.d; }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) { return s.real ? os << s.d : os << s.i << "i"; }

// The results are worked out from what arrived, so a result in the wrong
// register shows as well as a parameter in the wrong place.
double Sum(const std::vector<Seen>& seen)
{
    double sum = 0;
    for (const Seen& s : seen) sum += s.real ? s.d : double(s.i);
    return sum;
}

int64_t IntegerSum(const std::vector<Seen>& seen)
{
    uint64_t sum = 0;
    for (const Seen& s : seen) sum += s.real ? 0 : uint64_t(s.i);
    return int64_t(sum);
}

#define FX_W_RESULT_NONE HRESULT
#define FX_W_RESULT_RET HRESULT
#define FX_W_RESULT_R8 double
#define FX_W_RESULT_R4 float
#define FX_W_TAIL_NONE
#define FX_W_TAIL_RET , LONGLONG* RetPar
#define FX_W_TAIL_R8
#define FX_W_TAIL_R4
#define FX_W_RETURN_NONE return S_OK;
#define FX_W_RETURN_RET        \
    *RetPar = IntegerSum(seen); \
    return S_OK;
#define FX_W_RETURN_R8 return Sum(seen);
#define FX_W_RETURN_R4 return float(Sum(seen));
#define FX_W_PARAM(n, kind) , FX_CPP_##kind Par##n
#define FX_W_RECORD(n, kind) Record(Par##n);
#define FX_W_METHOD(name, form, params)                                                                     \
    virtual FX_W_RESULT_##form STDMETHODCALLTYPE Wide_##name(int Par0 params(FX_W_PARAM) FX_W_TAIL_##form) \
    {                                                                                                       \
        ++calls;                                                                                            \
        seen.clear();                                                                                       \
        Record(Par0);                                                                                       \
        params(FX_W_RECORD) FX_W_RETURN_##form                                                              \
    }

struct FxWide : FxDispatchBase {
    int calls = 0;
    std::vector<Seen> seen;
    template <class T>
    void Record(T v)
    {
        if constexpr (std::is_floating_point_v<T>) seen.push_back({true, 0, double(v)});
        else seen.push_back({false, int64_t(v), 0});
    }
    FX_WIDE_METHODS(FX_W_METHOD)
};

enum class Kind { LL, INT, I2, UI1, R8, R4 };
enum class Form { NONE, RET, R8, R4 };

struct Method {
    const char16_t* name;
    Form form;
    std::vector<Kind> kinds;
};

#define FX_W_KIND(n, kind) Kind::kind,
#define FX_W_ROW(name, form, params) {u"Wide_" #name, Form::form, {Kind::INT, params(FX_W_KIND)}},
const Method kMethods[] = {FX_WIDE_METHODS(FX_W_ROW)};

// A value for parameter k that shows a lost sign, a lost upper half or a
// neighbour's value; the script passes it as I8, I4 or R8 and the call
// converts it to the declared type.
VARIANT ArgFor(Kind kind, size_t k, Seen& expect)
{
    VARIANT v;
    VariantInit(&v);
    const int64_t sign = k % 2 ? -1 : 1;
    switch (kind) {
    case Kind::LL:
        v.vt = VT_I8;
        v.llVal = sign * int64_t(0x100000003) * int64_t(k + 1);
        expect = {false, v.llVal, 0};
        break;
    case Kind::INT:
        v.vt = VT_I4;
        v.lVal = LONG(sign * (100000 + int64_t(k)));
        expect = {false, v.lVal, 0};
        break;
    case Kind::I2:
        v.vt = VT_I4;
        v.lVal = -LONG(300 + k);
        expect = {false, v.lVal, 0};
        break;
    case Kind::UI1:
        v.vt = VT_I4;
        v.lVal = LONG(200 + k);
        expect = {false, v.lVal, 0};
        break;
    case Kind::R8:
        v.vt = VT_R8;
        v.dblVal = double(sign) * (double(k) + 0.25);
        expect = {true, 0, v.dblVal};
        break;
    case Kind::R4:
        v.vt = VT_R8;
        v.dblVal = double(k) + 0.5;  // exact as a float
        expect = {true, 0, v.dblVal};
        break;
    }
    return v;
}

class InvokeWide : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadTypeLib(Wide(FixturePath("wide.tlb")).c_str(), lib_.Out()), S_OK);
        ti_ = TypeInfoNamed(lib_.Get(), u"IFxWide");
        ASSERT_TRUE(ti_);
    }

    // The script's arguments (first parameter first) and what the member should see.
    static std::vector<VARIANT> Args(const Method& m, std::vector<Seen>& expect)
    {
        std::vector<VARIANT> args(m.kinds.size());
        expect.resize(m.kinds.size());
        for (size_t k = 0; k < args.size(); ++k) args[k] = ArgFor(m.kinds[k], k, expect[k]);
        return args;
    }

    // By position (rgvarg holds the last argument first), or with every
    // argument named (rgvarg in parameter order, each with its own id).
    HRESULT Call(const Method& m, const std::vector<VARIANT>& args, bool named, VARIANT* result, UINT* argErr)
    {
        std::vector<VARIANT> rgvarg(args.rbegin(), args.rend());
        std::vector<DISPID> ids(args.size());
        if (named) {
            rgvarg = args;
            for (size_t k = 0; k < ids.size(); ++k) ids[k] = DISPID(k);
        }
        DISPPARAMS dp{rgvarg.data(), named ? ids.data() : nullptr, UINT(args.size()), named ? UINT(args.size()) : 0};
        return ti_->Invoke(static_cast<IDispatch*>(&obj_), IdOf(ti_.Get(), m.name), DISPATCH_METHOD, &dp, result,
                           nullptr, argErr);
    }

    Ref<ITypeLib> lib_;
    Ref<ITypeInfo> ti_;
    FxWide obj_;
};

TEST_F(InvokeWide, EveryValueReachesItsParameterAndTheResultComesBack)
{
    for (const Method& m : kMethods) {
        for (bool named : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::string(m.name, m.name + std::char_traits<char16_t>::length(m.name))
                                            << (named ? " by name" : " by position"));
            std::vector<Seen> expect;
            const std::vector<VARIANT> args = Args(m, expect);
            VARIANT r;
            std::memset(&r, 0xCD, sizeof r);
            UINT argErr = 99;
            obj_.seen.clear();
            ASSERT_EQ(Call(m, args, named, &r, &argErr), S_OK);
            EXPECT_EQ(argErr, 99u);
            EXPECT_EQ(obj_.seen, expect);
            switch (m.form) {
            case Form::NONE: EXPECT_EQ(r.vt, VT_EMPTY); break;
            case Form::RET:
                EXPECT_EQ(r.vt, VT_I8);
                EXPECT_EQ(r.llVal, IntegerSum(expect));
                break;
            case Form::R8:
                EXPECT_EQ(r.vt, VT_R8);
                EXPECT_EQ(r.dblVal, Sum(expect));
                break;
            case Form::R4:
                EXPECT_EQ(r.vt, VT_R4);
                EXPECT_EQ(r.fltVal, float(Sum(expect)));
                break;
            }
        }
    }
}

// A text that is no number, at each position in turn: reported at its rgvarg
// index, and nothing called.
TEST_F(InvokeWide, ARejectedArgumentIsReportedAtItsIndexAtAnyPosition)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"x");
    for (const Method& m : kMethods) {
        std::vector<Seen> expect;
        const std::vector<VARIANT> good = Args(m, expect);
        for (size_t p = 0; p < good.size(); ++p) {
            for (bool named : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << std::string(m.name, m.name + std::char_traits<char16_t>::length(m.name))
                             << " parameter " << p << (named ? " by name" : " by position"));
                std::vector<VARIANT> args = good;
                args[p] = text;
                UINT argErr = 99;
                EXPECT_EQ(Call(m, args, named, nullptr, &argErr), DISP_E_TYPEMISMATCH);
                EXPECT_EQ(argErr, named ? p : good.size() - 1 - p);
            }
        }
    }
    EXPECT_EQ(obj_.calls, 0);
    SysFreeString(text.bstrVal);
}

}  // namespace
