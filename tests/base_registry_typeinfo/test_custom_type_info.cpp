// The custom type information base: names, member ids, ITypeInfo answers,
// Invoke dispatch, build once, registration.
#include "base_fakes.h"
#include "seams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace basetest;

namespace {

// Each test gets a new registry, shared by all type informations it makes. The registry is a
// member of the fixture, so it outlives those that are locals of a test body.
class CustomTypeInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry = MakeRegistry();
        ASSERT_NE(registry.get(), nullptr);
    }
    // A failure is reported but does not stop the test, because a function that returns a value
    // cannot use the fatal checks.
    TypeInfoRef Make(const char16_t* name, TestTypeInfo::Recipe recipe = {})
    {
        TypeInfoRef info = MakeTypeInfo(registry.get(), name, std::move(recipe));
        EXPECT_NE(info.get(), nullptr);
        return info;
    }
    // Asks through the ITypeInfo interface, as an outside caller would, for exactly one name. The
    // id is left to the caller to preset.
    static HRESULT IdOf(ITypeInfo* info, const char16_t* name, MEMBERID* id)
    {
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
        return info->GetIDsOfNames(names, 1, id);
    }

    Ref<CComObject<Quellmar::CStubManager>> registry;
};

// One call of a member with one argument (5), into a result that is empty or
// already holds a text (held), or with none: the result's type and number,
// read before it is cleared.
struct Invoked {
    HRESULT hr;
    VARTYPE vt;
    LONG value;
};
// Type and number are copied before the variant is cleared, because clearing resets the type to
// empty. With withResult false the variant is still read but was never passed on, so it shows what
// it was set up with: empty, or the held text.
Invoked InvokeWithFive(TestTypeInfo* level, MEMBERID id, WORD flags, bool withResult, bool held, EXCEPINFO* excep)
{
    VARIANT arg;
    VariantInit(&arg);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = 5;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // The text makes the variant own memory. Afterwards a type of VT_BSTR means that the call left
    // it alone, and VT_I4 that it was replaced.
    if (held) {
        V_VT(&result) = VT_BSTR;
        V_BSTR(&result) = SysAllocString(u"held");
    }
    static int instance = 0;
    Invoked o{};
    o.hr = level->Invoke(&instance, id, flags, &params, withResult ? &result : nullptr, excep, nullptr);
    o.vt = V_VT(&result);
    o.value = V_VT(&result) == VT_I4 ? V_I4(&result) : 0;
    VariantClear(&result);
    return o;
}

// Runs one name through the base's sanitising step. The step gets the address of the BSTR and may
// replace it, so the text is read and freed through the variable as it stands afterwards.
std::u16string Sanitized(const std::u16string& in, bool nullBstr = false)
{
    // Allocating by length keeps a NUL inside the text, which a plain SysAllocString would cut off
    // before the step had seen it.
    BSTR name = nullBstr ? nullptr : SysAllocStringLen(in.data(), UINT(in.size()));
    CComObject<TestTypeInfo>* object = nullptr;  // the base implementation needs no set-up
    if (FAILED(CComObject<TestTypeInfo>::CreateInstance(&object))) return u"<no object>";
    TypeInfoRef local(object);
    local->AddRef();
    HRESULT hr = local->SanitizeName(&name);
    // The stored length is used rather than the first NUL, so a name that kept hidden characters
    // after a NUL would fail the comparison.
    std::u16string out = SUCCEEDED(hr) ? std::u16string(name, SysStringLen(name)) : u"<failed>";
    SysFreeString(name);
    return out;
}

// The first character has to be a letter and otherwise becomes z, as in 1st to zst and _x to zx.
// Later characters that are neither letter, digit nor underscore become underscores, one for one,
// so a1-b2 gives a1_b2. A text with nothing left gets the fixed name not_valid_name.
TEST(SanitizeName, MakesNamesUsableAsMemberNames)
{
    struct Row {
        std::u16string in;
        std::u16string out;
    };
    const Row rows[] = {
        {u"value", u"value"},
        {u"2ndValue", u"zndValue"},
        {u"1st", u"zst"},
        {u"my value!", u"my_value_"},
        {u"x_y", u"x_y"},
        {u"_x", u"zx"},
        {u"a1-b2", u"a1_b2"},
        {u"", u"not_valid_name"},
        {std::u16string(u"ab\0cd", 5), u"ab"},  // up to the first NUL
        {std::u16string(u"\0ab", 3), u"not_valid_name"},
        // Letters and digits by Unicode, as on Windows, not by the C locale.
        {u"\u00e9t\u00e9", u"\u00e9t\u00e9"},
        {u"Stra\u00dfe\u03a9", u"Stra\u00dfe\u03a9"},
        {u"\u4e2d\u6587", u"\u4e2d\u6587"},
        {u"\u00e9\u00a7x", u"\u00e9_x"},
    };
    for (const Row& row : rows) EXPECT_EQ(Sanitized(row.in), row.out);
    EXPECT_EQ(Sanitized(u"", true), u"not_valid_name") << "a null name counts as empty";
}

// The suffix is added to whatever is there: an earlier number is not replaced, so x_2 with 3
// becomes x_2_3, and an empty name gives _7. Finding a free number is not part of this step.
TEST(AppendNameSuffix, AppendsUnderscoreAndNumber)
{
    struct Row {
        const char16_t* in;
        int n;
        std::u16string out;
    };
    const Row rows[] = {{u"value", 2, u"value_2"}, {u"x", 10, u"x_10"}, {u"x_2", 3, u"x_2_3"}, {u"", 7, u"_7"}};
    for (const Row& row : rows) {
        BSTR name = SysAllocString(row.in);
        CComObject<TestTypeInfo>* object = nullptr;
        ASSERT_EQ(CComObject<TestTypeInfo>::CreateInstance(&object), S_OK);
        object->AddRef();
        TypeInfoRef local(object);
        ASSERT_EQ(local->AppendNameSuffix(&name, row.n), S_OK);
        EXPECT_EQ(std::u16string(name, SysStringLen(name)), row.out);
        SysFreeString(name);
    }
}

// Through the naming steps a derived class may replace, and in a buffer of
// its own for a class that keeps the base's: the same names either way.
TEST_F(CustomTypeInfoTest, MemberNamesAreSanitisedAndMadeUniqueAcrossTheChain)
{
    // At 305 characters this name is far longer than the others, so it also tries the buffered
    // route with a text that a small fixed buffer might not hold.
    const std::u16string longName = u"long_" + std::u16string(300, u'n');
    // Both passes use the same rows and must give the same names. Every pass makes new type
    // informations, because the choice of steps is made inside the recipe and a build runs only
    // once.
    for (const bool baseSteps : {false, true}) {
        SCOPED_TRACE(baseSteps ? "base's steps, buffered" : "through the naming steps");
        MEMBERID baseId = 0;
        TypeInfoRef base = Make(u"Base", [&](TestTypeInfo& t) {
            baseId = t.Method(u"shared");
            return t.lastResult;
        });
        ASSERT_EQ(base->EnsureBuilt(), S_OK);  // else its build would take ids amid the derived one's
        struct Row {
            const char16_t* in;
            std::u16string stored;
        };
        // The rows are added in this order, and each depends on the names before it. VALUE meets
        // value and value_2, compared without case, and so becomes VALUE_3. value_2 is itself
        // taken by then and gets a suffix of its own, value_2_2. shared is free on this level but
        // taken on the base. A null name counts as an empty one.
        const std::vector<Row> rows = {
            {u"value", u"value"},      {u"value", u"value_2"},    {u"VALUE", u"VALUE_3"},
            {u"value_2", u"value_2_2"}, {u"shared", u"shared_2"}, {u"1st", u"zst"},
            {u"", u"not_valid_name"},   {u"", u"not_valid_name_2"}, {nullptr, u"not_valid_name_3"},
            {u"a b!", u"a_b_"},         {longName.c_str(), longName}, {longName.c_str(), longName + u"_2"},
        };
        std::vector<MEMBERID> ids;
        TypeInfoRef info = Make(u"Derived", [&](TestTypeInfo& t) {
            // This has to come before the first member is added, as it decides how the names that
            // follow are made.
            if (baseSteps) t.UseBaseNamingSteps();
            // The base is added first so that its names are known when the rows are checked
            // against them. Without it, shared would keep its plain name.
            HRESULT hr = t.AddImplementedType(base.get());
            for (const Row& row : rows) {
                ids.push_back(t.Method(row.in));
                if (FAILED(t.lastResult)) return t.lastResult;
            }
            return hr;
        });
        ASSERT_EQ(info->EnsureBuilt(), S_OK);
        // A build that stopped early would leave fewer ids than rows, and the loop below would
        // read past the end.
        ASSERT_EQ(ids.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(info->NameOf(ids[i]), rows[i].stored);
            if (i) {
                EXPECT_EQ(ids[i], ids[i - 1] + 1) << "ids are consecutive within one process";
            }
            MEMBERID found = 0;
            // Looking up the stored name must lead back to the same id, which shows that the table
            // is keyed by the final name and not by the one passed in.
            EXPECT_EQ(IdOf(info.get(), rows[i].stored.c_str(), &found), S_OK);
            EXPECT_EQ(found, ids[i]);
        }
        EXPECT_GT(ids[0], baseId) << "ids never repeat across type informations";
    }
}

// A name is sought on the own level first and then on the bases, with case ignored by Unicode
// rules. So both forms of the accented letter match, and so do names that share an upper-case
// form: file, FILE and the spelling with the dotless i all lead to one member.
TEST_F(CustomTypeInfoTest, GetIDsOfNamesTakesOneNameCaseInsensitivelyThenAsksTheBases)
{
    MEMBERID baseOnly = 0;
    TypeInfoRef base = Make(u"Base", [&](TestTypeInfo& t) {
        baseOnly = t.Method(u"fromBase");
        return t.lastResult;
    });
    MEMBERID own = 0, dotless = 0;
    TypeInfoRef info = Make(u"Derived", [&](TestTypeInfo& t) {
        // Its outcome is not looked at here. If it failed, the FROMBASE row below would miss its
        // member.
        t.AddImplementedType(base.get());
        own = t.Getter(u"Caption\u00e9");
        dotless = t.Method(u"f\u0131le");  // its upper case is plain ASCII: FILE
        return t.lastResult;
    });

    struct Row {
        const char16_t* name;
        HRESULT hr;
        MEMBERID* id;
    };
    const Row rows[] = {
        {u"Caption\u00e9", S_OK, &own},   {u"CAPTION\u00c9", S_OK, &own}, {u"caption\u00e9", S_OK, &own},
        {u"FROMBASE", S_OK, &baseOnly},  {u"nothing", DISP_E_UNKNOWNNAME, nullptr},
        {u"file", S_OK, &dotless},       {u"FILE", S_OK, &dotless},     {u"F\u0131LE", S_OK, &dotless},
    };
    for (const Row& row : rows) {
        // A value that no row expects, so an id that was never written cannot pass as the right
        // one.
        MEMBERID id = -5;
        EXPECT_EQ(IdOf(info.get(), row.name, &id), row.hr);
        if (row.id) {
            EXPECT_EQ(id, *row.id);
        }
    }

    // Both names exist, so the refusal below comes from the count and not from a failed lookup. A
    // count of zero and null pointers are refused with the same code.
    LPOLESTR two[2] = {const_cast<LPOLESTR>(u"Caption\u00e9"), const_cast<LPOLESTR>(u"fromBase")};
    MEMBERID ids[2];
    EXPECT_EQ(info->GetIDsOfNames(two, 2, ids), E_INVALIDARG) << "named arguments are never accepted";
    EXPECT_EQ(info->GetIDsOfNames(two, 0, ids), E_INVALIDARG);
    EXPECT_EQ(info->GetIDsOfNames(nullptr, 1, ids), E_INVALIDARG);
    EXPECT_EQ(info->GetIDsOfNames(two, 1, nullptr), E_INVALIDARG);
}

// Which operation Invoke runs for each member kind and flag combination.
class InvokeTest : public CustomTypeInfoTest
{
protected:
    // The base fixture's SetUp makes the registry and has to run first. The recipes store ids and
    // indexes in the fixture, which is why the build is forced at the end: before it, each of them
    // still holds its starting value.
    void SetUp() override
    {
        CustomTypeInfoTest::SetUp();
        base = Make(u"Base", [this](TestTypeInfo& t) {
            baseGetter = t.Getter(u"baseGetter", &baseGetterIndex);
            return t.lastResult;
        });
        info = Make(u"Derived", [this](TestTypeInfo& t) {
            t.AddImplementedType(base.get());
            method = t.Method(u"method", &methodIndex);
            prop = t.Getter(u"prop", &propGetIndex);
            // The getter and this setter share one id but have an index each, so the flags alone
            // decide which of the two entries runs.
            propPutIndex = t.AddSetterTo(prop);
            getOnly = t.Getter(u"getOnly", &getOnlyIndex);
            putOnly = t.Setter(u"putOnly", &putOnlyIndex);
            var = t.Variable(u"var", &varIndex);
            return t.lastResult;
        });
        ASSERT_EQ(info->EnsureBuilt(), S_OK);
    }
    // Every call carries one argument, 77, and a place for exception information. The default
    // instance is just a non-null address. The caller sees the outcome as Invoke returns it,
    // translated or not.
    HRESULT Call(MEMBERID id, WORD flags, VARIANT* result = nullptr, void* instance = &instanceToken)
    {
        VARIANT arg;
        VariantInit(&arg);
        V_VT(&arg) = VT_I4;
        V_I4(&arg) = 77;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        EXCEPINFO excep{};
        return info->Invoke(instance, id, flags, &params, result, &excep, nullptr);
    }

    static inline int instanceToken = 0;
    TypeInfoRef base, info;
    MEMBERID baseGetter = 0, method = 0, prop = 0, getOnly = 0, putOnly = 0, var = 0;
    int baseGetterIndex = -1, methodIndex = -1, propGetIndex = -1, propPutIndex = -1, getOnlyIndex = -1,
        putOnlyIndex = -1, varIndex = -1;
};

// The table pairs each kind of member with the flags a caller may send. Reading and calling are
// interchangeable, since a getter answers a method call and a method answers a get. A put needs a
// setter or a variable, and putting by reference counts as a plain put.
TEST_F(InvokeTest, PicksTheOperationByMemberKindAndFlags)
{
    const WORD M = DISPATCH_METHOD, G = DISPATCH_PROPERTYGET, P = DISPATCH_PROPERTYPUT, R = DISPATCH_PROPERTYPUTREF;
    struct Row {
        const char* what;
        MEMBERID* id;
        WORD flags;
        HRESULT hr;
        const char* op;  // nullptr: no own operation runs
        int* index;
    };
    const Row rows[] = {
        {"method as method", &method, M, S_OK, "InvokeMethod", &methodIndex},
        {"method as get", &method, G, S_OK, "InvokeMethod", &methodIndex},
        {"method as put", &method, P, DISP_E_MEMBERNOTFOUND, nullptr, nullptr},
        {"property get", &prop, G, S_OK, "GetProperty", &propGetIndex},
        {"getter as method", &prop, M, S_OK, "GetProperty", &propGetIndex},
        {"property put", &prop, P, S_OK, "PutProperty", &propPutIndex},
        {"put by reference is a put", &prop, R, S_OK, "PutProperty", &propPutIndex},
        {"getter-only put", &getOnly, P, DISP_E_MEMBERNOTFOUND, nullptr, nullptr},
        {"setter-only get", &putOnly, G, DISP_E_MEMBERNOTFOUND, nullptr, nullptr},
        {"setter-only put", &putOnly, P, S_OK, "PutProperty", &putOnlyIndex},
        {"variable get", &var, G, S_OK, "GetVariable", &varIndex},
        {"variable as method", &var, M, S_OK, "GetVariable", &varIndex},
        {"variable put", &var, P, S_OK, "PutVariable", &varIndex},
        {"variable put by reference", &var, R, S_OK, "PutVariable", &varIndex},
        {"no flags", &method, 0, DISP_E_MEMBERNOTFOUND, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The record is emptied for every row because the comparison is with the complete list.
        // Left-over calls would break it.
        info->calls.clear();
        info->translations = 0;
        EXPECT_EQ(Call(*row.id, row.flags), row.hr);
        if (row.op) {
            // Comparing whole lists checks three things at once: the right operation, the right
            // table index, and that it ran exactly once.
            EXPECT_EQ(info->calls, (std::vector<OpCall>{{row.op, *row.index}}));
            EXPECT_EQ(info->translations, 1);
        } else {
            EXPECT_TRUE(info->calls.empty());
            EXPECT_EQ(info->translations, 0) << "member-not-found bypasses the translation";
        }
    }
    // The value comes from the last variable row, as no other operation writes putValue. The 77 is
    // the argument that Call builds.
    EXPECT_EQ(info->putValue, 77) << "a variable put receives the first argument";
}

// Without an instance there is no object to take a default value from, so the call is refused
// before the build. With one, a get reaches GetDefaultValue and both kinds of put are refused.
TEST_F(InvokeTest, DefaultMemberIsReadOnlyAndNeedsAnInstance)
{
    TypeInfoRef fresh = Make(u"Fresh");
    EXPECT_EQ(fresh->Invoke(nullptr, DISPID_VALUE, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(fresh->builds.load(), 0) << "the default member needs no build";

    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(info->calls, (std::vector<OpCall>{{"GetDefaultValue", -1}}));
    // The fake answers 1000 plus the index, and the default member is recorded with index -1.
    EXPECT_EQ(V_I4(&result), 999);
    info->calls.clear();
    // A put on the default member must not run its getter.
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(DISPID_VALUE, DISPATCH_PROPERTYPUTREF), DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(info->calls.empty());
}

// An id missing from the own table is passed to the bases, whose operation then runs with the
// base's own index. When no level holds the id, the answer is the plain member-not-found code and
// not a translated exception.
TEST_F(InvokeTest, UnknownIdsAndUnmatchedFlagsFallBackToTheBases)
{
    EXPECT_EQ(Call(baseGetter, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(base->calls, (std::vector<OpCall>{{"GetProperty", baseGetterIndex}}));
    EXPECT_TRUE(info->calls.empty());
    EXPECT_EQ(Call(0x7FFFFFF0, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND);
}

// A result variant changes the success code. S_FALSE from the member becomes S_OK when the value
// has been moved out, and stays S_FALSE when the caller gave no variant.
TEST_F(InvokeTest, ResultIsMovedIntoTheCallersVariantOrTheOwnSuccessCodeKept)
{
    VARIANT result;
    VariantInit(&result);
    // The variant enters with a text it owns, so that the value moved in has something to replace.
    V_VT(&result) = VT_BSTR;
    V_BSTR(&result) = SysAllocString(u"old content is cleared");
    info->opResult = S_FALSE;
    EXPECT_EQ(Call(method, DISPATCH_METHOD, &result), S_OK) << "with a result variant the outcome is S_OK";
    EXPECT_EQ(V_VT(&result), VT_I4);
    EXPECT_EQ(V_I4(&result), 1000 + methodIndex);

    info->calls.clear();
    EXPECT_EQ(Call(method, DISPATCH_METHOD, nullptr), S_FALSE) << "without one the member's own code";
    EXPECT_EQ(info->calls.size(), 1u) << "the member runs without a result variant";

    // Through a base type information as well.
    VariantInit(&result);
    EXPECT_EQ(Call(baseGetter, DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(V_I4(&result), 1000 + baseGetterIndex);
}

// The fake turns the failure into DISP_E_EXCEPTION and puts the original code into scode, so
// seeing both shows that the translation ran. The fake also fills its result on failure, so an
// empty variant means that Invoke held it back.
TEST_F(InvokeTest, FailuresGoThroughTheTranslationAndStopTheSearch)
{
    info->opResult = E_FAIL;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(info->Invoke(&instanceToken, method, DISPATCH_METHOD, &none, &result, &excep, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_FAIL);
    EXPECT_EQ(V_VT(&result), VT_EMPTY) << "nothing is written on failure";
    EXPECT_TRUE(base->calls.empty()) << "a failing member ends the call";
}

// A member inherited over several levels: a chain of single bases and the
// same chain reached beside a second base must answer every call alike
// (outcome, result, exception information, translations and the operation run).
TEST_F(CustomTypeInfoTest, InheritedMembersAnswerAsTheLevelByLevelSearchDoes)
{
    MEMBERID rootGet = 0, rootMethod = 0, rootPut = 0, rootVar = 0, midGet = 0, leafMethod = 0;
    TypeInfoRef root = Make(u"Root", [&](TestTypeInfo& t) {
        rootGet = t.Getter(u"rootGet");
        rootMethod = t.Method(u"rootMethod");
        rootPut = t.Setter(u"rootPut");
        rootVar = t.Variable(u"rootVar");
        return t.lastResult;
    });
    TypeInfoRef middle = Make(u"Middle", [&](TestTypeInfo& t) {
        t.AddImplementedType(root.get());
        midGet = t.Getter(u"midGet");
        return t.lastResult;
    });
    TypeInfoRef other = Make(u"Other");
    TypeInfoRef chain = Make(u"Chain", [&](TestTypeInfo& t) {
        t.AddImplementedType(middle.get());
        leafMethod = t.Method(u"leafMethod");
        return t.lastResult;
    });
    TypeInfoRef forked = Make(u"Forked", [&](TestTypeInfo& t) {
        t.AddImplementedType(middle.get());
        t.AddImplementedType(other.get());
        return t.lastResult;
    });
    // Building the top has to build the levels below as well, since the recipes of middle and root
    // are what fill in the ids used in the rows.
    ASSERT_EQ(chain->EnsureBuilt(), S_OK);
    ASSERT_EQ(forked->EnsureBuilt(), S_OK);

    struct Outcome {
        HRESULT hr;
        VARTYPE vt;
        LONG value;
        SCODE scode;
        // Counted per level, so that a route which skips a level or asks it twice differs even
        // when the final result is the same.
        int translations[3];  // the called level, middle, root
        std::vector<OpCall> rootCalls, middleCalls;
        bool operator==(const Outcome& o) const
        {
            return hr == o.hr && vt == o.vt && value == o.value && scode == o.scode &&
                   std::equal(translations, translations + 3, o.translations) && rootCalls == o.rootCalls &&
                   middleCalls == o.middleCalls;
        }
    };
    // held: the caller's result variant already holds a text.
    auto call = [&](TestTypeInfo* level, MEMBERID id, WORD flags, HRESULT opResult, bool withResult,
                    bool held = false) {
        // The list type is spelled out because level is a TestTypeInfo pointer and the others
        // point to the CComObject class, so it cannot be deduced. The levels are shared by both
        // shapes, which is why each call starts by clearing them.
        for (TestTypeInfo* t : std::initializer_list<TestTypeInfo*>{level, middle.get(), root.get()}) {
            t->calls.clear();
            t->translations = 0;
            t->opResult = opResult;
        }
        // Zeroed, so that scode compares equal in rows where no exception information is written.
        EXCEPINFO excep{};
        const Invoked r = InvokeWithFive(level, id, flags, withResult, held, &excep);
        Outcome o{r.hr, r.vt, r.value, excep.scode, {}, {}, {}};
        o.translations[0] = level->translations;
        o.translations[1] = middle->translations;
        o.translations[2] = root->translations;
        o.rootCalls = root->calls;
        o.middleCalls = middle->calls;
        return o;
    };

    const WORD M = DISPATCH_METHOD, G = DISPATCH_PROPERTYGET, P = DISPATCH_PROPERTYPUT;
    struct Row {
        const char* what;
        MEMBERID* id;
        WORD flags;
        HRESULT opResult;
        bool withResult;
        bool held = false;
    };
    // An id that no recipe was given. It is held in a variable because the rows store addresses.
    MEMBERID unknown = 0x7FFFFFF0;
    // The rows cover finding and missing, success codes, failures and results that already hold
    // something. The ones that fail with member-not-found matter because that code also means a
    // missing member: coming from a member that ran, it must not send the search on to another
    // base.
    const Row rows[] = {
        {"root getter", &rootGet, G, S_OK, true},
        {"root getter, own success code", &rootGet, G, S_FALSE, false},
        {"root getter failing", &rootGet, G, E_FAIL, true},
        {"root getter as put", &rootGet, P, S_OK, true},
        {"root method as get", &rootMethod, G, S_OK, true},
        {"root method failing with member-not-found", &rootMethod, M, DISP_E_MEMBERNOTFOUND, true},
        {"root setter", &rootPut, P, S_OK, false},
        {"root setter as get", &rootPut, G, S_OK, true},
        {"root variable put", &rootVar, P, S_FALSE, false},
        {"middle getter", &midGet, G, S_OK, true},
        {"middle getter failing", &midGet, G, E_ACCESSDENIED, false},
        {"unknown id", &unknown, M, S_OK, true},
        {"root getter into a held value", &rootGet, G, S_OK, true, true},
        {"root getter failing on a held value", &rootGet, G, E_FAIL, true, true},
        {"middle getter failing on a held value", &midGet, G, DISP_E_MEMBERNOTFOUND, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The same opResult is set on every level, so the row does not need to know which level
        // holds the member.
        const Outcome direct = call(chain.get(), *row.id, row.flags, row.opResult, row.withResult, row.held);
        const Outcome walked = call(forked.get(), *row.id, row.flags, row.opResult, row.withResult, row.held);
        EXPECT_TRUE(direct == walked) << std::hex << direct.hr << " vs " << walked.hr;
    }

    // And what that common answer is, for two of them.
    const Outcome read = call(chain.get(), rootGet, G, S_FALSE, true);
    EXPECT_EQ(read.hr, S_OK);
    EXPECT_EQ(read.vt, VT_I4);
    ASSERT_EQ(read.rootCalls.size(), 1u);
    EXPECT_EQ(read.rootCalls[0].op, std::string("GetProperty"));
    // The call passes chain, middle and root, and each translates once on the way back.
    EXPECT_EQ(read.translations[0] + read.translations[1] + read.translations[2], 3) << "one per level";
    const Outcome failed = call(chain.get(), rootGet, G, E_FAIL, true);
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(failed.vt, VT_EMPTY) << "nothing is written on failure";
    EXPECT_EQ(call(chain.get(), rootGet, G, S_OK, true, true).vt, VT_I4) << "a held value is replaced";
    // A failure leaves the caller's variant as it was: an empty one stays empty, and a text stays
    // a text.
    EXPECT_EQ(call(chain.get(), rootGet, G, E_FAIL, true, true).vt, VT_BSTR) << "and kept on failure";
    EXPECT_EQ(call(chain.get(), rootGet, P, S_OK, true).hr, DISP_E_MEMBERNOTFOUND);
    // A member of the called level is translated there, once.
    EXPECT_EQ(call(chain.get(), leafMethod, M, S_OK, false).translations[0], 1);
}

// Levels whose translation keeps every outcome and that say so are not asked
// on the way down from the level that holds a member: the answer is the one
// their walk gives, and one level that does not say so brings the walk back.
TEST_F(CustomTypeInfoTest, LevelsThatKeepTheirOutcomesAnswerAsTheirWalkDoes)
{
    struct Levels {
        TypeInfoRef root, middle, leaf;
        MEMBERID rootGet = 0, rootMethod = 0, rootPut = 0, midGet = 0, leafGet = 0;
    };
    // kept: which of root, middle and leaf say that they keep their outcomes.
    auto makeLevels = [&](const bool (&kept)[3]) {
        Levels l;
        auto keep = [](TestTypeInfo& t, bool says) {
            // Set in every case, so the levels behave alike and differ only in whether they say
            // so. Both settings are made during the build, before a first call can pass.
            t.translatesFailures = false;
            if (says) t.KeepOutcomes();
        };
        l.root = Make(u"KeptRoot", [&](TestTypeInfo& t) {
            keep(t, kept[0]);
            l.rootGet = t.Getter(u"rootGet");
            l.rootMethod = t.Method(u"rootMethod");
            l.rootPut = t.Setter(u"rootPut");
            return t.lastResult;
        });
        l.middle = Make(u"KeptMiddle", [&](TestTypeInfo& t) {
            keep(t, kept[1]);
            t.AddImplementedType(l.root.get());
            l.midGet = t.Getter(u"midGet");
            return t.lastResult;
        });
        l.leaf = Make(u"KeptLeaf", [&](TestTypeInfo& t) {
            keep(t, kept[2]);
            t.AddImplementedType(l.middle.get());
            l.leafGet = t.Getter(u"leafGet");
            return t.lastResult;
        });
        // The recipes write into l and use locals by reference, so all three levels have to be
        // built before this function returns. Building the leaf is relied on to build the ones it
        // derives from.
        EXPECT_EQ(l.leaf->EnsureBuilt(), S_OK);
        return l;
    };
    const Levels kept = makeLevels({true, true, true});
    const Levels walked = makeLevels({false, false, false});
    // The middle level keeps its outcomes too but does not declare it, so the shortcut from root
    // to leaf may not be taken.
    const Levels oneNot = makeLevels({true, false, true});

    struct Outcome {
        HRESULT hr;
        VARTYPE vt;
        LONG value;
        int translations;
    };
    // held: the caller's result already holds a text.
    auto call = [](const Levels& l, MEMBERID Levels::*member, WORD flags, HRESULT opResult, bool withResult,
                   bool held) {
        for (TestTypeInfo* t : {l.root.get(), l.middle.get(), l.leaf.get()}) {
            t->translations = 0;
            t->opResult = opResult;
        }
        // Ids do not repeat across type informations, so each of the three sets has its own. The
        // rows therefore name a field, and the id is read from whichever set is called.
        const MEMBERID id = member ? l.*member : MEMBERID(0x7FFFFFF0);
        // No exception information is passed. These levels return failures untranslated, so the
        // code itself arrives in hr.
        const Invoked r = InvokeWithFive(l.leaf.get(), id, flags, withResult, held, nullptr);
        Outcome o{r.hr, r.vt, r.value, 0};
        // The sum is enough here: 0 means that no level was asked, and a root member reached by
        // the full walk adds one for each level.
        o.translations = l.root->translations + l.middle->translations + l.leaf->translations;
        return o;
    };

    const WORD M = DISPATCH_METHOD, G = DISPATCH_PROPERTYGET, P = DISPATCH_PROPERTYPUT;
    struct Row {
        const char* what;
        MEMBERID Levels::*member;  // null: an id nobody holds
        WORD flags;
        HRESULT opResult;
        bool withResult;
        bool held;
    };
    const Row rows[] = {
        {"root getter", &Levels::rootGet, G, S_OK, true, false},
        {"root getter, own success code, no result", &Levels::rootGet, G, S_FALSE, false, false},
        {"root getter, own success code", &Levels::rootGet, G, S_FALSE, true, false},
        {"root getter into a held value", &Levels::rootGet, G, S_OK, true, true},
        {"root getter failing", &Levels::rootGet, G, E_FAIL, true, false},
        {"root getter failing on a held value", &Levels::rootGet, G, E_FAIL, true, true},
        {"root getter as put", &Levels::rootGet, P, S_OK, true, false},
        {"root method failing with member-not-found", &Levels::rootMethod, M, DISP_E_MEMBERNOTFOUND, true, false},
        {"root setter", &Levels::rootPut, P, S_FALSE, false, false},
        {"middle getter", &Levels::midGet, G, S_OK, true, false},
        {"own getter, own success code, no result", &Levels::leafGet, G, S_FALSE, false, false},
        {"own getter failing on a held value", &Levels::leafGet, G, E_ACCESSDENIED, true, true},
        {"unknown id", nullptr, M, S_OK, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome a = call(kept, row.member, row.flags, row.opResult, row.withResult, row.held);
        const Outcome b = call(walked, row.member, row.flags, row.opResult, row.withResult, row.held);
        EXPECT_EQ(a.hr, b.hr);
        EXPECT_EQ(a.vt, b.vt);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.translations, 0) << "no level is asked";
        const Outcome c = call(oneNot, row.member, row.flags, row.opResult, row.withResult, row.held);
        EXPECT_EQ(c.hr, b.hr);
        // For the leaf's own getter the counts differ by design: the leaf of oneNot declares that
        // it keeps outcomes and counts 0, while the leaf of walked counts 1.
        if (row.member != &Levels::leafGet) {  // the leaf's own member: only the leaf, which keeps, is asked
            EXPECT_EQ(c.translations, b.translations) << "every level is asked";
        }
    }
    // Shows that the counter does move when levels are asked, so the zeros checked above mean
    // something.
    EXPECT_GT(call(walked, &Levels::rootGet, G, S_OK, true, false).translations, 0);
}

// The result of the one build is kept and given to every later query, whether it asks for
// attributes, a name or a call. The member added before the failure stays out of reach.
TEST_F(CustomTypeInfoTest, BuildRunsOnceAndAFailedBuildStaysFailed)
{
    TypeInfoRef info = Make(u"Broken", [](TestTypeInfo& t) {
        t.Method(u"partial");
        return E_OUTOFMEMORY;
    });
    TYPEATTR* attr = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&attr), E_OUTOFMEMORY);
    EXPECT_EQ(info->GetTypeAttr(&attr), E_OUTOFMEMORY) << "a later caller sees the failure, not a half table";
    MEMBERID id = 0;
    EXPECT_EQ(IdOf(info.get(), u"partial", &id), E_OUTOFMEMORY);
    // The id does not matter, since the failed build is met before any lookup. The fake translates
    // the build's E_OUTOFMEMORY as it would a member's failure, which gives DISP_E_EXCEPTION.
    EXPECT_EQ(info->Invoke(&id, 0x0F000100, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_EXCEPTION) << "the build failure is translated";
    EXPECT_EQ(info->builds.load(), 1);

    TypeInfoRef ok = Make(u"Fine", [](TestTypeInfo& t) {
        t.Method(u"a");
        return t.lastResult;
    });
    // Three lookups and one build: the tables are kept between queries.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(IdOf(ok.get(), u"a", &id), S_OK);
    EXPECT_EQ(ok->builds.load(), 1);
}

// The opening marker has to come before the recipe's own output and the closing one after it.
TEST_F(CustomTypeInfoTest, BuildIsBracketedByTheDebugMarkers)
{
    TypeInfoRef info = Make(u"Marked", [](TestTypeInfo& t) {
        OutputDebugStringW(u"inside");
        return S_OK;
    });
    // The capture starts after the object is made, so the list holds only what the build writes.
    // The second EnsureBuilt must add nothing to it.
    DebugCapture capture;
    ASSERT_EQ(info->EnsureBuilt(), S_OK);
    ASSERT_EQ(info->EnsureBuilt(), S_OK);
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{"OVR_INTERNAL_DISABLE_EXCEPTION", "inside", "OVR_INTERNAL_ENABLE_EXCEPTION"}));
}

TEST_F(CustomTypeInfoTest, TypeAttributesDescribeOneDispatchType)
{
    TypeInfoRef base = Make(u"Base");
    TypeInfoRef info = Make(u"Attrs", [&](TestTypeInfo& t) {
        t.AddImplementedType(base.get());
        MEMBERID p = t.Getter(u"p");
        t.AddSetterTo(p);
        t.Method(u"m");
        t.Variable(u"v");
        return t.lastResult;
    });
    EXPECT_EQ(info->GetTypeAttr(nullptr), E_INVALIDARG);
    EXPECT_EQ(info->builds.load(), 0) << "a null out pointer is refused before the build";

    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    // The getter, the setter and the method count one each, although getter and setter share a
    // member id. The variable is counted in cVars instead.
    EXPECT_EQ(attr->cFuncs, 3);
    EXPECT_EQ(attr->cVars, 1);
    EXPECT_EQ(attr->cImplTypes, 1);
    EXPECT_EQ(attr->memidConstructor, MEMBERID_NIL);
    EXPECT_EQ(attr->memidDestructor, MEMBERID_NIL);
    EXPECT_EQ(attr->lcid, 0u);
    EXPECT_EQ(attr->cbSizeInstance, 0u);
    EXPECT_EQ(attr->wTypeFlags, 0);
    TYPEATTR* other = nullptr;
    ASSERT_EQ(base->GetTypeAttr(&other), S_OK);
    EXPECT_NE(attr->guid, other->guid) << "each object has its own GUID";
    EXPECT_NE(attr->guid, GUID_NULL);
    info->ReleaseTypeAttr(attr);
    base->ReleaseTypeAttr(other);
    // Releasing null has to be harmless. The same holds for function and variable descriptions, as
    // other tests check.
    info->ReleaseTypeAttr(nullptr);
}

// A parameter array exists three times: the caller's, the stored one and the one handed out.
// Changing the first or the last must not reach the stored one. The test alters each in turn and
// then looks at the stored types again.
TEST_F(CustomTypeInfoTest, FuncDescCopiesOwnTheirParameterArrays)
{
    ELEMDESC params[2]{};
    params[0].tdesc.vt = VT_BSTR;
    params[1].tdesc.vt = VT_I4;
    params[1].paramdesc.wParamFlags = PARAMFLAG_FIN;
    int index = -1;
    MEMBERID id = 0;
    TypeInfoRef info = Make(u"Funcs", [&](TestTypeInfo& t) {
        FUNCDESC d = Desc(INVOKE_FUNC, 2, params);
        t.lastResult = t.AddFunction(u"two", &d, &id, &index);
        // The count is zero although the pointer is set. The count decides, so no array is stored
        // and the copy handed out later has a null pointer.
        FUNCDESC none = Desc(INVOKE_FUNC, 0, params);
        // The id and the index are optional outputs and may be left out.
        t.AddFunction(u"none", &none, nullptr, nullptr);
        return t.lastResult;
    });
    ASSERT_EQ(info->EnsureBuilt(), S_OK);
    params[0].tdesc.vt = VT_EMPTY;  // the stored copy does not follow the caller's array

    FUNCDESC* first = nullptr;
    ASSERT_EQ(info->GetFuncDesc(UINT(index), &first), S_OK);
    EXPECT_EQ(first->memid, id);
    ASSERT_EQ(first->cParams, 2);
    EXPECT_NE(first->lprgelemdescParam, params);
    EXPECT_EQ(first->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    EXPECT_EQ(first->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FIN);
    // The copy belongs to the caller until it is released, so writing to it is allowed.
    first->lprgelemdescParam[0].tdesc.vt = VT_R8;
    info->ReleaseFuncDesc(first);

    FUNCDESC* again = nullptr;
    ASSERT_EQ(info->GetFuncDesc(UINT(index), &again), S_OK);
    EXPECT_EQ(again->lprgelemdescParam[0].tdesc.vt, VT_BSTR) << "the stored description is untouched";
    info->ReleaseFuncDesc(again);

    FUNCDESC* none = nullptr;
    // The second function sits right after the first, as indexes follow the order of adding.
    ASSERT_EQ(info->GetFuncDesc(UINT(index + 1), &none), S_OK);
    EXPECT_EQ(none->lprgelemdescParam, nullptr);
    info->ReleaseFuncDesc(none);
    info->ReleaseFuncDesc(nullptr);

    // With two functions the valid indexes are 0 and 1. The type has no variable, so index 0 is
    // already out of range for GetVarDesc.
    EXPECT_EQ(info->GetFuncDesc(2, &none), E_INVALIDARG);
    EXPECT_EQ(info->GetFuncDesc(0, nullptr), E_INVALIDARG);
    VARDESC* var = nullptr;
    EXPECT_EQ(info->GetVarDesc(0, &var), E_INVALIDARG);
}

// Bases and referenced types share one numbering: the base gets the first handle and other the
// next. Adding the base again reuses its handle, so the list of implemented types has two entries
// but just one reference is held.
TEST_F(CustomTypeInfoTest, ImplementedAndReferencedTypesHoldOneReferenceEach)
{
    TypeInfoRef base = Make(u"Base");
    TypeInfoRef other = Make(u"Other");
    // Taken before the type information that refers to the base is made, so the differences below
    // are due to that object alone.
    const ULONG baseRefs = RefCount(base.get());
    HREFTYPE referenced = 0;
    TypeInfoRef info = Make(u"Impl", [&](TestTypeInfo& t) {
        t.AddImplementedType(base.get());
        t.AddImplementedType(base.get());  // listed twice, one HREFTYPE, one reference
        return t.AddReferencedType(other.get(), &referenced);
    });
    HREFTYPE first = 0, second = 0;
    // This first query runs the recipe, so the handle in referenced is valid only from here on.
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &first), S_OK);
    ASSERT_EQ(info->GetRefTypeOfImplType(1, &second), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(referenced, first + 1);
    EXPECT_EQ(RefCount(base.get()), baseRefs + 1);
    INT flags = -1;
    // Index 1 is the repeated entry. It counts as a position of its own, which is why 2 is the
    // first index out of range.
    EXPECT_EQ(info->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(info->GetImplTypeFlags(2, &flags), E_INVALIDARG);
    EXPECT_EQ(info->GetRefTypeOfImplType(2, &first), E_INVALIDARG);
    EXPECT_EQ(info->GetRefTypeOfImplType(0, nullptr), E_INVALIDARG);

    ITypeInfo* got = nullptr;
    ASSERT_EQ(info->GetRefTypeInfo(referenced, &got), S_OK);
    EXPECT_EQ(got, static_cast<ITypeInfo*>(other.get()));
    // GetRefTypeInfo hands out a reference, which has to be given back.
    got->Release();
    // A handle that was never given out is refused rather than looked up further.
    EXPECT_EQ(info->GetRefTypeInfo(referenced + 100, &got), E_INVALIDARG);
    EXPECT_EQ(info->GetRefTypeInfo(referenced, nullptr), E_INVALIDARG);

    info.Reset();
    EXPECT_EQ(RefCount(base.get()), baseRefs) << "the reference goes with the final release";
}

// The type's own name is known from Initialize and needs no tables. Member names are given as
// stored, so my member comes back as my_member, and an id the level does not hold is looked up on
// the bases.
TEST_F(CustomTypeInfoTest, DocumentationGivesStoredNamesAndAsksTheBases)
{
    MEMBERID baseId = 0, own = 0;
    TypeInfoRef base = Make(u"Base", [&](TestTypeInfo& t) {
        baseId = t.Method(u"inBase");
        return S_OK;
    });
    TypeInfoRef info = Make(u"Docs", [&](TestTypeInfo& t) {
        t.AddImplementedType(base.get());
        own = t.Method(u"my member");
        return S_OK;
    });
    BSTR name = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(name), u"Docs");
    SysFreeString(name);
    EXPECT_EQ(info->builds.load(), 0) << "the type name needs no build";
    // The ids are written by the recipes, so both would still be 0 without this build.
    ASSERT_EQ(info->EnsureBuilt(), S_OK);

    EXPECT_EQ(info->NameOf(own), u"my_member");
    EXPECT_EQ(info->NameOf(baseId), u"inBase");
    EXPECT_EQ(info->GetDocumentation(0x7FFFFFF0, &name, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    // Each output is optional; with all of them null the call only confirms that the member
    // exists.
    EXPECT_EQ(info->GetDocumentation(own, nullptr, nullptr, nullptr, nullptr), S_OK);
}

// Names are kept in shared blocks: many long names, and one longer than a
// block, stay intact on their own level and when a derived level looks them up.
TEST_F(CustomTypeInfoTest, ManyLongNamesKeepTheirTextAcrossLevels)
{
    auto longName = [](int i) {
        const std::string digits = std::to_string(i);
        return u"member_with_a_rather_long_name_number_" + std::u16string(digits.begin(), digits.end());
    };
    // The 5005 characters go in after 200 ordinary names, so storing them must not disturb the
    // texts kept before.
    const std::u16string huge = u"huge_" + std::u16string(5000, u'h');
    std::vector<std::pair<std::u16string, MEMBERID>> baseNames, ownNames;
    TypeInfoRef base = Make(u"Base", [&](TestTypeInfo& t) {
        // The pair keeps the expected text next to the id. The temporary passed to Method ends
        // with the statement, so the table has to copy the name.
        for (int i = 0; i < 200; ++i) baseNames.emplace_back(longName(i), t.Method(longName(i).c_str()));
        baseNames.emplace_back(huge, t.Method(huge.c_str()));
        return S_OK;
    });
    TypeInfoRef info = Make(u"Derived", [&](TestTypeInfo& t) {
        t.AddImplementedType(base.get());
        for (int i = 0; i < 200; ++i) {
            // The prefix keeps these names apart from the base's, so none of them gets a suffix.
            const std::u16string name = u"own_" + longName(i);
            ownNames.emplace_back(name, t.Method(name.c_str()));
        }
        // The plain text is already a member of the base, so the stored name is the one ending in
        // _2. Getting this right means reading the base's stored text correctly.
        ownNames.emplace_back(longName(3) + u"_2", t.Method(longName(3).c_str()));  // taken on the base
        return S_OK;
    });
    ASSERT_EQ(info->EnsureBuilt(), S_OK);
    for (const auto* names : {&baseNames, &ownNames}) {
        for (const auto& [name, id] : *names) {
            EXPECT_EQ(info->NameOf(id), name);
            // Looking up the upper-case form tries the stored text without regard to case.
            // Changing only a to z is enough, as these names hold nothing but ASCII.
            std::u16string upper = name;
            for (char16_t& c : upper)
                if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
            MEMBERID found = 0;
            ASSERT_EQ(IdOf(info.get(), upper.c_str(), &found), S_OK) << std::string(name.begin(), name.end());
            EXPECT_EQ(found, id);
        }
    }
}

// NameExists looks through the bases as well, while HasMember answers for the own table only. A
// caller that needs to know which level holds a member must use the second.
TEST_F(CustomTypeInfoTest, MemberQueriesAndVariableDescriptions)
{
    MEMBERID baseId = 0, own = 0, var = 0;
    int varIndex = -1;
    TypeInfoRef base = Make(u"Base", [&](TestTypeInfo& t) {
        baseId = t.Method(u"inBase");
        return S_OK;
    });
    TypeInfoRef info = Make(u"Queries", [&](TestTypeInfo& t) {
        t.AddImplementedType(base.get());
        own = t.Method(u"own");
        var = t.Variable(u"var", &varIndex);
        return S_OK;
    });
    ASSERT_EQ(info->EnsureBuilt(), S_OK);

    struct Row {
        const char16_t* name;
        BOOL exists;
    };
    const Row rows[] = {{u"OWN", TRUE}, {u"inbase", TRUE}, {u"var", TRUE}, {u"absent", FALSE}};
    for (const Row& row : rows) {
        // The starting value is neither TRUE nor FALSE, so an answer that was not written would
        // show.
        BOOL exists = -1;
        // An absent name is an answer and not an error: the call returns S_OK with FALSE. Only a
        // real failure, such as the broken build below, comes back as a code.
        EXPECT_EQ(info->NameExists(const_cast<LPOLESTR>(row.name), &exists), S_OK);
        EXPECT_EQ(exists, row.exists);
    }
    EXPECT_TRUE(info->HasMember(own));
    EXPECT_TRUE(info->HasMember(var));
    EXPECT_FALSE(info->HasMember(baseId)) << "only the own member table counts";

    VARDESC* desc = nullptr;
    // Variables have their own index range, so varIndex is used with GetVarDesc and not with
    // GetFuncDesc.
    ASSERT_EQ(info->GetVarDesc(UINT(varIndex), &desc), S_OK);
    EXPECT_EQ(desc->memid, var);
    EXPECT_EQ(desc->elemdescVar.tdesc.vt, VT_I4);
    info->ReleaseVarDesc(desc);
    info->ReleaseVarDesc(nullptr);
    EXPECT_EQ(info->GetVarDesc(UINT(varIndex), nullptr), E_INVALIDARG);

    TypeInfoRef broken = Make(u"Broken", [](TestTypeInfo&) { return E_FAIL; });
    BOOL exists = -1;
    EXPECT_EQ(broken->NameExists(const_cast<LPOLESTR>(u"x"), &exists), E_FAIL) << "other failures are passed on";
}

// These queries are refused outright, without running the recipe, as the build count at the end
// shows.
TEST_F(CustomTypeInfoTest, UnsupportedMethodsAreNotImplemented)
{
    TypeInfoRef info = Make(u"NotImpl");
    ITypeComp* comp = nullptr;
    BSTR names[1] = {nullptr};
    UINT count = 0;
    PVOID pv = nullptr;
    WORD ordinal = 0;
    ITypeLib* lib = nullptr;
    EXPECT_EQ(info->GetTypeComp(&comp), E_NOTIMPL);
    EXPECT_EQ(info->GetNames(0, names, 1, &count), E_NOTIMPL);
    EXPECT_EQ(info->GetDllEntry(0, INVOKE_FUNC, nullptr, nullptr, &ordinal), E_NOTIMPL);
    EXPECT_EQ(info->AddressOfMember(0, INVOKE_FUNC, &pv), E_NOTIMPL);
    // The cast is needed because CComObject has a static CreateInstance that hides the interface
    // method of the same name.
    EXPECT_EQ(static_cast<ITypeInfo*>(info.get())->CreateInstance(nullptr, IID_IUnknown, &pv), E_NOTIMPL);
    EXPECT_EQ(info->GetMops(0, names), E_NOTIMPL);
    EXPECT_EQ(info->GetContainingTypeLib(&lib, &count), E_NOTIMPL);
    EXPECT_EQ(info->builds.load(), 0);
}

// Initialize enters the object in the registry and its end takes it out. The object holds one
// reference on the registry for that time, which is why the registry's count falls by one.
TEST_F(CustomTypeInfoTest, RegisteredWhileAliveAndAnsweredWithoutTheWrapper)
{
    TypeInfoRef info = Make(u"Live");
    ITypeInfo* self = static_cast<ITypeInfo*>(info.get());
    EXPECT_TRUE(registry->Contains(self));

    ITypeInfo* asked = nullptr;
    ASSERT_EQ(info->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&asked)), S_OK);
    EXPECT_EQ(asked, self) << "the object answers ITypeInfo itself, never the wrapper";
    asked->Release();
    IMarshal* marshal = nullptr;
    // IMarshal comes from the aggregated wrapper, so its address differs from the object's own.
    // ITypeInfo must not go that way.
    ASSERT_EQ(info->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    EXPECT_NE(static_cast<void*>(marshal), static_cast<void*>(self));
    marshal->Release();
    EXPECT_EQ(CoDisconnectObject(self, 0), S_OK);

    const ULONG registryRefs = RefCount(registry.get());
    // After this, self is only an address of an object that is gone. It is used to ask the
    // registry for the entry and must not be called.
    info.Reset();
    EXPECT_FALSE(registry->Contains(self));
    EXPECT_EQ(RefCount(registry.get()), registryRefs - 1);
}

// A derived class puts its own entries first and chains to the base's map.
class ChainedTypeInfo : public TestTypeInfo, public ISequentialStream
{
public:
    // Chaining names the base and not TestTypeInfo, which has no map of its own. The order
    // matters: in ATL the first entry also answers IUnknown, so here that is the stream interface.
    BEGIN_COM_MAP(ChainedTypeInfo)
        COM_INTERFACE_ENTRY(ISequentialStream)
        COM_INTERFACE_ENTRY_CHAIN(Quellmar::CCustomTypeInfo)
    END_COM_MAP()

    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
};

// The object has two interface bases, so a plain conversion to IUnknown would be ambiguous. The
// test therefore casts to ITypeInfo for the wrapper and the registry, and compares exact addresses
// for every answer.
TEST_F(CustomTypeInfoTest, DerivedMapChainsToTheBaseEntries)
{
    CComObject<ChainedTypeInfo>* object = nullptr;
    ASSERT_EQ(CComObject<ChainedTypeInfo>::CreateInstance(&object), S_OK);
    object->AddRef();
    Ref<CComObject<ChainedTypeInfo>> info(object);
    ITypeInfo* self = static_cast<ITypeInfo*>(object);
    IUnknown* wrapper = nullptr;
    // MakeTypeInfo creates only the TestTypeInfo class, so its steps are repeated here for the
    // derived one: wrapper, Initialize, then release of the local wrapper reference.
    ASSERT_EQ(Quellmar::CMultiThreadTypeInfoImpl::CreateAggregated(self, &wrapper), S_OK);
    ASSERT_EQ(object->Initialize(registry.get(), wrapper, u"Chained"), S_OK);
    wrapper->Release();

    void* p = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(static_cast<ISequentialStream*>(object))) << "the first entry answers IUnknown";
    static_cast<IUnknown*>(p)->Release();
    ASSERT_EQ(object->QueryInterface(IID_ITypeInfo, &p), S_OK);
    EXPECT_EQ(p, static_cast<void*>(self));
    static_cast<IUnknown*>(p)->Release();
    ASSERT_EQ(object->QueryInterface(IID_IMarshal, &p), S_OK) << "the marshaler is reached through the chain";
    static_cast<IUnknown*>(p)->Release();
    EXPECT_TRUE(registry->Contains(self));
    // The last release must find the registry entry although IUnknown now answers with another
    // address. The entry is under the ITypeInfo pointer.
    info.Reset();
    EXPECT_EQ(registry->Count(), 0u);
}

// A refused Initialize must leave no entry behind, since the object is released right after it.
// That release also shows that an object which was never set up can be destroyed.
TEST_F(CustomTypeInfoTest, InitializeRequiresRegistryAndWrapper)
{
    CComObject<TestTypeInfo>* object = nullptr;
    ASSERT_EQ(CComObject<TestTypeInfo>::CreateInstance(&object), S_OK);
    object->AddRef();
    EXPECT_EQ(object->Initialize(registry.get(), nullptr, u"x"), E_INVALIDARG);
    EXPECT_EQ(registry->Count(), 0u);
    object->Release();
}

}  // namespace
