// Type informations of Qt classes, as the host sees them through the object
// manager of a loaded plug-in.
#include <gtest/gtest.h>

#include <atlbase.h>
#include <atlcomcli.h>

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "host_fakes.h"
#include "proxy_plugin.h"
#include "sample_objects.h"
#include "type_info_calls.h"

using hostfake::FakeHost;
using hostfake::FakeInstance;
using hostfake::FakeWrapperFactory;

namespace {

using hostcall::Int;
using hostcall::Text;
using hostcall::Utf8;

// Asks for the documentation of MEMBERID_NIL, which means the type itself and not a member. A
// failure becomes the text "<error>", so it shows in the compared names instead of stopping the
// helper.
std::string TypeName(ITypeInfo* ti)
{
    BSTR name = nullptr;
    if (FAILED(ti->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr))) return "<error>";
    std::string s = Utf8(name);
    // The caller owns the returned BSTR, so it is freed once its text has been copied.
    SysFreeString(name);
    return s;
}

// Goes one level up through implemented type 0, which is the superclass. At the top of the chain,
// or on an error, the result is empty, and that ends the loops that climb with it.
CComPtr<ITypeInfo> Super(ITypeInfo* ti)
{
    CComPtr<ITypeInfo> super;
    HREFTYPE ref = 0;
    if (SUCCEEDED(ti->GetRefTypeOfImplType(0, &ref))) ti->GetRefTypeInfo(ref, &super);
    return super;
}

// Collects the class names from the given level upwards. For a QPushButton this gives QPushButton,
// QAbstractButton, QWidget, QObject.
std::vector<std::string> Chain(ITypeInfo* ti)
{
    std::vector<std::string> names;
    // The smart pointer takes its own reference to ti, so the caller's stays untouched while the
    // loop replaces level.
    for (CComPtr<ITypeInfo> level(ti); level; level = Super(level)) names.push_back(TypeName(level));
    return names;
}

// Looks up one member name. The id is set to -1 before the call, so an id from an earlier look-up
// cannot pass for this one's answer.
HRESULT IdOf(ITypeInfo* ti, const char16_t* name, MEMBERID* id)
{
    // GetIDsOfNames takes an array of non-const strings, hence the cast; the array has a single
    // entry.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    *id = -1;
    return ti->GetIDsOfNames(names, 1, id);
}

// One plug-in, manager and host serve every test of the suite, so type informations made by one
// test can still be there in the next. Tests should compare pointers and ids with each other and
// not expect a class to be met for the first time.
class TypeInfoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        plugin = new ProxyPlugin;
        manager = plugin->Manager();
        // The host is made before the first assertion, because an assertion that fails leaves this
        // function early and the tear-down still releases the host.
        host = new FakeHost;
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->Initialize(host), S_OK);
    }
    static void TearDownTestSuite()
    {
        // The manager's code lives in the plug-in, so its reference has to go before the plug-in
        // is deleted. The host goes last, since the plug-in may hold it until then.
        if (manager) manager->Release();
        manager = nullptr;
        delete plugin;
        plugin = nullptr;
        host->Release();
        host = nullptr;
    }
    // The factory is shared through the host, so its recorded calls and a failure code set by an
    // earlier test must be cleared.
    void SetUp() override { factory().calls.clear(), factory().result = S_OK; }

    static FakeWrapperFactory& factory() { return *host->factory; }

    static CComPtr<ITypeInfo> TypeInfoOf(QObject* object) { return hostcall::TypeInfoOf(manager, object); }

    // ITypeInfo::Invoke on the object by member name; the first argument of
    // the array is the method's first parameter.
    static HRESULT Call(QObject* object, const char16_t* name, WORD flags, std::vector<VARIANT> args,
                        VARIANT* result, FakeInstance* instance = nullptr)
    {
        // The cast names the base through which the instance is passed on; without an instance a
        // null pointer goes through.
        return hostcall::CallByName(manager, object, name, flags, std::move(args), result,
                                    instance ? static_cast<IHostInstanceAccessor*>(instance) : nullptr);
    }

    static ProxyPlugin* plugin;
    static IkvQtObjectsManager* manager;
    static FakeHost* host;
};

ProxyPlugin* TypeInfoTest::plugin = nullptr;
IkvQtObjectsManager* TypeInfoTest::manager = nullptr;
FakeHost* TypeInfoTest::host = nullptr;

}  // namespace

// Type informations are cached per class, and the tests rely on pointer equality to see it. Two
// buttons share one object, and a check box shares the levels from QAbstractButton upwards with
// them.
TEST_F(TypeInfoTest, ClassChainIsBuiltOnceAndShared)
{
    QPushButton button1, button2;
    CComPtr<ITypeInfo> ti1 = TypeInfoOf(&button1);
    CComPtr<ITypeInfo> ti2 = TypeInfoOf(&button2);
    ASSERT_TRUE(ti1);
    EXPECT_EQ(ti1.p, ti2.p) << "one type information per class";
    EXPECT_EQ(Chain(ti1), (std::vector<std::string>{"QPushButton", "QAbstractButton", "QWidget", "QObject"}));

    QCheckBox check;
    CComPtr<ITypeInfo> checkTi = TypeInfoOf(&check);
    EXPECT_EQ(Chain(checkTi), (std::vector<std::string>{"QCheckBox", "QAbstractButton", "QWidget", "QObject"}));
    // Comparing the pointers matters: equal names alone would also fit a second copy of the
    // superclass levels.
    EXPECT_EQ(Super(checkTi).p, Super(ti1).p) << "the existing superclass levels are reused";

    SampleCase lower;
    SAMPLECASE upper;
    CComPtr<ITypeInfo> lowerTi = TypeInfoOf(&lower);
    CComPtr<ITypeInfo> upperTi = TypeInfoOf(&upper);
    EXPECT_NE(lowerTi.p, upperTi.p) << "class names are told apart by case";
    EXPECT_EQ(TypeName(upperTi), "SAMPLECASE");

    // The out pointer starts as a value that is not null, so the next check proves that a refused
    // call clears it.
    ITypeInfo* out = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(manager->GetTypeInfo(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(manager->GetTypeInfo(&button1, nullptr), E_POINTER);
}

// QtClassName exists for every object here, while QtIndex and QtText belong to widgets. A QTimer
// therefore has the first and reports the other two as unknown names.
TEST_F(TypeInfoTest, IdentificationPropertiesOnObjectsAndWidgets)
{
    QTimer timer;
    CComPtr<ITypeInfo> timerTi = TypeInfoOf(&timer);
    MEMBERID upper = -1, lower = -1, id = -1;
    ASSERT_EQ(IdOf(timerTi, u"QtClassName", &upper), S_OK);
    ASSERT_EQ(IdOf(timerTi, u"qtclassname", &lower), S_OK);
    // Member names are matched without regard to case, unlike class names, so both spellings lead
    // to one id.
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(IdOf(timerTi, u"QtIndex", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(IdOf(timerTi, u"QtText", &id), DISP_E_UNKNOWNNAME);

    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(Call(&timer, u"QtClassName", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(Utf8(result.bstrVal), "QTimer");
    VariantClear(&result);

    QWidget parent;
    QLabel label(QStringLiteral("Name:"), &parent);
    QPushButton ok(QStringLiteral("OK"), &parent);
    QPushButton cancel(QStringLiteral("Cancel"), &parent);
    // QtIndex starts at 1 and counts siblings of the same class. The parent's children are label,
    // ok and cancel: label is the first QLabel (1), ok the first QPushButton (1) although it is
    // the second child, and cancel the second QPushButton (2).
    struct Case {
        QObject* object;
        const char16_t* property;
        VARTYPE vt;
        std::string text;
        int number;
    } cases[] = {
        {&cancel, u"QtClassName", VT_BSTR, "QPushButton", 0},
        {&cancel, u"QtIndex", VT_I4, "", 2},
        {&ok, u"QtIndex", VT_I4, "", 1},
        {&label, u"QtIndex", VT_I4, "", 1},
        {&cancel, u"QtText", VT_BSTR, "Cancel", 0},
        {&label, u"QtText", VT_BSTR, "Name:", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.property) + " of " + c.object->metaObject()->className());
        ASSERT_EQ(Call(c.object, c.property, DISPATCH_PROPERTYGET, {}, &result), S_OK);
        ASSERT_EQ(result.vt, c.vt);
        if (c.vt == VT_BSTR) EXPECT_EQ(Utf8(result.bstrVal), c.text);
        else EXPECT_EQ(result.lVal, c.number);
        // The same VARIANT is used for every case, so a string result has to be freed before the
        // next call writes over it.
        VariantClear(&result);
    }

    CComPtr<ITypeInfo> widgetTi = TypeInfoOf(&parent);
    struct Help {
        const char16_t* name;
        const char* help;
    } helps[] = {{u"QtClassName", "The name of the object's class."},
                 {u"QtIndex", "The index of the Qt object."},
                 {u"QtText", "The value of the object's text property or the value of the widgetTitle property."}};
    for (const Help& h : helps) {
        // The id comes from the name, and GetDocumentation must lead back from that id to the same
        // spelling and to the help text.
        ASSERT_EQ(IdOf(widgetTi, h.name, &id), S_OK);
        BSTR name = nullptr, doc = nullptr;
        ASSERT_EQ(widgetTi->GetDocumentation(id, &name, &doc, nullptr, nullptr), S_OK);
        EXPECT_EQ(Utf8(name), Utf8(h.name));
        EXPECT_EQ(Utf8(doc), h.help);
        SysFreeString(name);
        SysFreeString(doc);
    }
}

TEST_F(TypeInfoTest, TypeInfo2FaceCarriesTheQtMarker)
{
    QTimer timer;
    CComPtr<ITypeInfo> ti = TypeInfoOf(&timer);
    CComPtr<ITypeInfo2> ti2;
    ASSERT_EQ(ti->QueryInterface(IID_ITypeInfo2, reinterpret_cast<void**>(&ti2)), S_OK);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(ti->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Both faces belong to one COM object, so a query for IUnknown must give the ITypeInfo2 part's
    // address.
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(ti2.p));

    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(ti2->GetCustData(QtCustomDataGuid, &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Utf8(v.bstrVal), "Qt");
    VariantClear(&v);
    // 12345 lies below the range the member ids start in, so the marker is given without checking
    // that the member exists.
    ASSERT_EQ(ti2->GetFuncCustData(12345, QtCustomDataGuid, &v), S_OK);
    EXPECT_EQ(Utf8(v.bstrVal), "Qt");
    VariantClear(&v);
    // Only the marker's own GUID is answered. For another one the VARIANT must stay empty, which
    // is checked after both calls.
    EXPECT_EQ(ti2->GetCustData(IID_IDispatch, &v), E_NOTIMPL);
    EXPECT_EQ(ti2->GetFuncCustData(0, IID_IDispatch, &v), E_NOTIMPL);
    EXPECT_EQ(v.vt, VT_EMPTY);

    CUSTDATA all{};
    ASSERT_EQ(ti2->GetAllCustData(&all), S_OK);
    ASSERT_EQ(all.cCustData, 1u);
    EXPECT_TRUE(all.prgCustData[0].guid == QtCustomDataGuid);
    EXPECT_EQ(Utf8(all.prgCustData[0].varValue.bstrVal), "Qt");
    // The caller owns the array and what its entries hold, so the string is cleared first and the
    // array freed after it.
    VariantClear(&all.prgCustData[0].varValue);
    CoTaskMemFree(all.prgCustData);
    EXPECT_EQ(ti2->GetAllCustData(nullptr), E_INVALIDARG);

    FakeInstance* instance = new FakeInstance(&timer);
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    // The default member is not supported, and the answer is E_NOTIMPL even with a valid instance.
    EXPECT_EQ(ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), DISPID_VALUE, DISPATCH_PROPERTYGET, &none,
                         &result, nullptr, nullptr),
              E_NOTIMPL);
    instance->Release();
}

// Shows which members a class exposes and under which names. Overloads after the first get a
// number, so setValue(int) is setValue and setValue(QString) is setValue_2. Signals and private
// slots are members too.
TEST_F(TypeInfoTest, MembersOfTheClassOwnRange)
{
    SampleObject object;
    SampleChild child;
    SampleEmpty empty;
    CComPtr<ITypeInfo> ti = TypeInfoOf(&object);
    MEMBERID id = -1;
    for (const char16_t* present : {u"setValue", u"setValue_2", u"changed", u"hidden", u"ten", u"currentIndex",
                                    u"count", u"title", u"active", u"big"})
        EXPECT_EQ(IdOf(ti, present, &id), S_OK) << Utf8(present);
    // eleven has one parameter more than the ten that are supported. The property current is left
    // out for its QModelIndex type, while the method currentIndex with the same type is listed and
    // refused only when called. There are just two overloads, so no setValue_3.
    for (const char16_t* absent : {u"eleven", u"current", u"setValue_3"})
        EXPECT_EQ(IdOf(ti, absent, &id), DISP_E_UNKNOWNNAME) << Utf8(absent);

    CComPtr<ITypeInfo> childTi = TypeInfoOf(&child);
    MEMBERID inherited = -1, own = -1;
    // SampleChild declares twice again, yet the plain name must keep leading to the superclass's
    // member, and the child's version is reached as twice_2.
    ASSERT_EQ(IdOf(childTi, u"twice", &inherited), S_OK);
    ASSERT_EQ(IdOf(ti, u"twice", &id), S_OK);
    EXPECT_EQ(inherited, id) << "the plain name stays the superclass's member";
    EXPECT_EQ(IdOf(childTi, u"twice_2", &own), S_OK);
    EXPECT_NE(own, inherited);

    CComPtr<ITypeInfo> emptyTi = TypeInfoOf(&empty);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(emptyTi->GetTypeAttr(&attr), S_OK);
    // The class declares nothing, so its own level counts no functions. The look-up below still
    // finds twice, because names are searched up the chain.
    EXPECT_EQ(attr->cFuncs, 0);
    emptyTi->ReleaseTypeAttr(attr);
    EXPECT_EQ(IdOf(emptyTi, u"twice", &inherited), S_OK);
    EXPECT_EQ(inherited, id);
}

// Walks the whole chain of two objects and checks that no id is used on two levels, since one id
// alone has to tell Invoke which member is meant.
TEST_F(TypeInfoTest, MemberIdsAreUniqueAndInTheirRange)
{
    SampleChild child;
    QPushButton button;
    for (QObject* object : {static_cast<QObject*>(&child), static_cast<QObject*>(&button)}) {
        std::map<MEMBERID, std::string> names;
        size_t functions = 0;
        for (CComPtr<ITypeInfo> level = TypeInfoOf(object); level; level = Super(level)) {
            TYPEATTR* attr = nullptr;
            ASSERT_EQ(level->GetTypeAttr(&attr), S_OK);
            // A set, so that descriptors sharing a member id, such as the getter and setter of one
            // property, count once.
            std::set<MEMBERID> levelIds;
            for (UINT i = 0; i < attr->cFuncs; ++i) {
                FUNCDESC* f = nullptr;
                ASSERT_EQ(level->GetFuncDesc(i, &f), S_OK);
                levelIds.insert(f->memid);
                EXPECT_GE(f->memid, 0x0F000001);
                level->ReleaseFuncDesc(f);
            }
            level->ReleaseTypeAttr(attr);
            for (MEMBERID memid : levelIds) {
                BSTR name = nullptr;
                ASSERT_EQ(level->GetDocumentation(memid, &name, nullptr, nullptr, nullptr), S_OK);
                // emplace reports false when the id is already in the map, which would mean that
                // another level has used it.
                EXPECT_TRUE(names.emplace(memid, Utf8(name)).second) << "id reused: " << Utf8(name);
                SysFreeString(name);
            }
            functions += levelIds.size();
        }
        // Guards against a walk that finds next to nothing and would pass the uniqueness checks
        // without testing them.
        EXPECT_GT(functions, 20u);
        EXPECT_EQ(names.size(), functions);
    }
}

// Covers calls by name: argument conversion, overloads, result types, argument counts, signals,
// and the checks made on the instance before Qt is called.
TEST_F(TypeInfoTest, MethodCalls)
{
    SampleObject object;
    SampleChild child;
    int emitted = -1;
    QObject::connect(&object, &SampleObject::changed, [&emitted](int v) { emitted = v; });
    QString text = QStringLiteral("hello");
    // The proxy is given the address of text, so text has to live for as long as the proxy is
    // used.
    auto* textArg = new hostfake::FakeInstanceProxy(&text, u"Iwrp_QString");

    VARIANT result;
    VariantInit(&result);
    std::vector<VARIANT> tenArgs;
    for (int i = 1; i <= 10; ++i) tenArgs.push_back(Int(i));

    // The text "42" is converted to the int parameter, so the slot receives 42.
    EXPECT_EQ(Call(&object, u"setValue", DISPATCH_METHOD, {Text(u"42")}, &result), S_OK);
    EXPECT_EQ(object.lastInt, 42);
    EXPECT_EQ(result.vt, VT_EMPTY) << "a void method";

    VARIANT dispatchArg;
    VariantInit(&dispatchArg);
    dispatchArg.vt = VT_DISPATCH;
    dispatchArg.pdispVal = textArg;
    // The VARIANT carries a reference of its own, beside the one textArg keeps until its Release
    // further down.
    textArg->AddRef();
    EXPECT_EQ(Call(&object, u"setValue_2", DISPATCH_METHOD, {dispatchArg}, &result), S_OK);
    EXPECT_EQ(object.lastText, text) << "each overload reaches its own method";
    // A plain integer is not turned into a QString, so this overload answers with a type mismatch.
    EXPECT_EQ(Call(&object, u"setValue_2", DISPATCH_METHOD, {Int(3)}, &result), DISP_E_TYPEMISMATCH);

    // An int result comes back as VT_INT and a C++ long as VT_I4. The child's twice_2 multiplies
    // by three, so 21 gives 63 and not the 42 of the superclass, which shows that the right method
    // ran.
    struct Case {
        QObject* object;
        const char16_t* method;
        int argument;
        VARTYPE vt;
        long long value;
    } cases[] = {
        {&object, u"twice", 21, VT_INT, 42},
        {&child, u"twice_2", 21, VT_INT, 63},
        {&object, u"isOdd", 2, VT_BOOL, VARIANT_FALSE},
        {&object, u"isOdd", 3, VT_BOOL, VARIANT_TRUE},
        {&object, u"echoLong", -5, VT_I4, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.method) + " " + std::to_string(c.argument));
        VariantInit(&result);
        result.vt = VT_I8;  // anything left over would show
        result.llVal = 0x5A5A5A5A5A5A5A5A;
        ASSERT_EQ(Call(c.object, c.method, DISPATCH_METHOD, {Int(c.argument)}, &result), S_OK);
        EXPECT_EQ(result.vt, c.vt);
        // A VARIANT_BOOL fills only 16 bits of the union, so it is compared through its own field
        // and not through the 32-bit one.
        if (c.vt == VT_BOOL) EXPECT_EQ(result.boolVal, VARIANT_BOOL(c.value));
        else EXPECT_EQ(result.lVal, LONG(c.value));
    }

    // Ten is the largest supported number of parameters. The arguments 1 to 10 add up to 55, and
    // the first and last values show that their order was kept.
    EXPECT_EQ(Call(&object, u"ten", DISPATCH_METHOD, tenArgs, &result), S_OK);
    EXPECT_EQ(object.tenSum, 55);
    EXPECT_EQ(object.tenFirst, 1) << "the first array element is the first parameter";
    EXPECT_EQ(object.tenLast, 10);

    EXPECT_EQ(Call(&object, u"changed", DISPATCH_METHOD, {Int(9)}, &result), S_OK);
    EXPECT_EQ(emitted, 9) << "a signal is emitted when invoked";

    // Too few and too many arguments give the same code, while a text that is no number is a type
    // mismatch.
    EXPECT_EQ(Call(&object, u"twice", DISPATCH_METHOD, {}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(&object, u"twice", DISPATCH_METHOD, {Int(1), Int(2)}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(&object, u"twice", DISPATCH_METHOD, {Text(u"x")}, &result), DISP_E_TYPEMISMATCH);

    QTimer other;
    auto* wrongObject = new FakeInstance(&other);
    // The type information is SampleObject's but the instance holds a QTimer, so the call must be
    // refused before a SampleObject method runs on it.
    EXPECT_EQ(Call(&object, u"twice", DISPATCH_METHOD, {Int(1)}, &result, wrongObject), DISP_E_EXCEPTION);
    // When the instance itself reports an error, that code is passed on unchanged.
    wrongObject->instanceResult = E_ACCESSDENIED;
    EXPECT_EQ(Call(&object, u"twice", DISPATCH_METHOD, {Int(1)}, &result, wrongObject), E_ACCESSDENIED);
    wrongObject->Release();
    textArg->Release();

    // An instance object without the accessor is refused, for members and
    // for the identification properties alike.
    CComPtr<ITypeInfo> ti = TypeInfoOf(&object);
    // This host object serves only as some IUnknown that does not offer the accessor interface.
    auto* bare = new FakeHost(FakeHost::Factory::kMissing);
    DISPPARAMS one{};
    VARIANT arg = Int(1);
    one.rgvarg = &arg;
    one.cArgs = 1;
    DISPPARAMS none{};
    for (const char16_t* name : {u"twice", u"QtClassName"}) {
        MEMBERID id = -1;
        ASSERT_EQ(IdOf(ti, name, &id), S_OK);
        // The first letter tells twice, a method with one argument, from QtClassName, a property
        // read with none.
        const bool method = name[0] == u't';
        EXPECT_EQ(ti->Invoke(static_cast<IUnknown*>(bare), id, method ? DISPATCH_METHOD : DISPATCH_PROPERTYGET,
                             method ? &one : &none, &result, nullptr, nullptr),
                  E_NOINTERFACE)
            << Utf8(name);
        // A missing instance gives E_INVALIDARG, distinct from the E_NOINTERFACE for an instance
        // of the wrong kind.
        EXPECT_EQ(ti->Invoke(nullptr, id, method ? DISPATCH_METHOD : DISPATCH_PROPERTYGET, method ? &one : &none,
                             &result, nullptr, nullptr),
                  E_INVALIDARG)
            << Utf8(name);
    }
    bare->Release();
}

// Results that no plain VARIANT type can carry, such as QString and QRect, are handed to the
// host's factory, which supplies the object to return. The fake factory records each request for
// comparison.
TEST_F(TypeInfoTest, ObjectResultsGoToTheHostFactory)
{
    SampleObject object;
    // The 5 is the context id, which must arrive at the factory together with the value.
    auto* instance = new FakeInstance(&object, 5);
    VARIANT result;
    VariantInit(&result);

    ASSERT_EQ(Call(&object, u"name", DISPATCH_METHOD, {}, &result, instance), S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    VariantClear(&result);
    ASSERT_EQ(Call(&object, u"area", DISPATCH_METHOD, {}, &result, instance), S_OK);
    VariantClear(&result);
    // A property read takes the same way to the factory as a method result.
    ASSERT_EQ(Call(&object, u"title", DISPATCH_PROPERTYGET, {}, &result, instance), S_OK);
    VariantClear(&result);
    ASSERT_EQ(factory().calls.size(), 3u);
    EXPECT_EQ(factory().calls[0].typeName, u"QString");
    EXPECT_EQ(factory().calls[0].value.toString(), QStringLiteral("sample"));
    EXPECT_EQ(factory().calls[0].contextId, 5);
    EXPECT_TRUE(factory().calls[0].flagsAllTrue);
    EXPECT_EQ(factory().calls[1].typeName, u"QRect");
    EXPECT_EQ(factory().calls[1].value.toRect(), QRect(1, 2, 3, 4));
    EXPECT_EQ(factory().calls[2].value.toString(), QStringLiteral("Sample"));

    // A result type the table cannot hold is refused, and Qt is not called.
    EXPECT_EQ(Call(&object, u"currentIndex", DISPATCH_METHOD, {}, &result, instance), DISP_E_BADVARTYPE);
    EXPECT_EQ(result.vt, VT_EMPTY);
    // Still three: the refused call did not reach the factory.
    EXPECT_EQ(factory().calls.size(), 3u);

    factory().result = E_ACCESSDENIED;
    // The factory's own error code is returned to the caller.
    EXPECT_EQ(Call(&object, u"name", DISPATCH_METHOD, {}, &result, instance), E_ACCESSDENIED);
    factory().result = S_OK;
    // The context id is asked from the instance, so a failure there ends the call with that code
    // and an empty result.
    instance->contextResult = E_UNEXPECTED;
    EXPECT_EQ(Call(&object, u"name", DISPATCH_METHOD, {}, &result, instance), E_UNEXPECTED);
    EXPECT_EQ(result.vt, VT_EMPTY);
    instance->Release();
}

// Reads and writes properties by name, with conversion on the way in and a VARIANT type that
// follows the property's type on the way out.
TEST_F(TypeInfoTest, PropertyReadsAndWrites)
{
    SampleObject object;
    QPushButton button;
    button.setFocusPolicy(Qt::TabFocus);
    VARIANT result;
    VariantInit(&result);

    // The setter converts as method arguments do: the text "9" is stored as the int 9.
    ASSERT_EQ(Call(&object, u"count", DISPATCH_PROPERTYPUT, {Text(u"9")}, nullptr), S_OK);
    EXPECT_EQ(object.count(), 9);
    ASSERT_EQ(Call(&object, u"count", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_INT);
    EXPECT_EQ(result.intVal, 9);

    VARIANT on;
    VariantInit(&on);
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    ASSERT_EQ(Call(&object, u"active", DISPATCH_PROPERTYPUT, {on}, nullptr), S_OK);
    EXPECT_TRUE(object.isActive());
    ASSERT_EQ(Call(&object, u"active", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);

    ASSERT_EQ(Call(&button, u"focusPolicy", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4) << "an enumeration crosses as a 32-bit integer";
    EXPECT_EQ(result.lVal, LONG(Qt::TabFocus));

    // C++ long is 64-bit here; the VARIANT is 32-bit and must not truncate.
    object.m_long = -7;
    ASSERT_EQ(Call(&object, u"big", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.lVal, -7);
    // 2 to the power of 40 has only zeros in its low 32 bits, so cutting it off would return a
    // believable 0. An overflow error is required instead.
    object.m_long = 1L << 40;
    EXPECT_EQ(Call(&object, u"big", DISPATCH_PROPERTYGET, {}, &result), DISP_E_OVERFLOW);
    // The slot stores its argument, which also replaces the large value left in m_long.
    EXPECT_EQ(Call(&object, u"echoLong", DISPATCH_METHOD, {Int(3)}, &result), S_OK);
    EXPECT_EQ(object.m_long, 3);

    EXPECT_EQ(Call(&object, u"title", DISPATCH_PROPERTYPUT, {Text(u"x")}, nullptr), DISP_E_MEMBERNOTFOUND)
        << "a read-only property has no setter";

    QDockWidget dock;
    QWidget plain;
    MEMBERID dockId = -1, widgetId = -1;
    ASSERT_EQ(IdOf(TypeInfoOf(&dock), u"windowTitle", &dockId), S_OK);
    ASSERT_EQ(IdOf(TypeInfoOf(&plain), u"windowTitle", &widgetId), S_OK);
    // QDockWidget declares windowTitle again, but the name must keep leading to QWidget's member,
    // so one id serves both classes.
    EXPECT_EQ(dockId, widgetId) << "the dock widget's own windowTitle is left out";
}

// Gone, or going while the host asks: the one code of every path for it.
TEST_F(TypeInfoTest, AnObjectGoneOrGoingGivesInvalidArg)
{
    auto* object = new QObject;
    // Starts as S_OK, so the check below also fails if the handler never ran.
    HRESULT whileGoing = S_OK;
    // QObject's destructor emits destroyed, so at this moment the memory is still there but the
    // object must already count as gone.
    QObject::connect(object, &QObject::destroyed, [&] {
        // Asked from a host thread, served by this (the GUI) thread while
        // the object's destruction has begun.
        gui_test::OnHostThread([&] {
            CComPtr<ITypeInfo> ti;
            whileGoing = manager->GetTypeInfo(object, &ti);
        });
    });
    // The handler runs inside this delete, so whileGoing is set by the time the delete returns.
    delete object;
    EXPECT_EQ(whileGoing, E_INVALIDARG);
    CComPtr<ITypeInfo> ti;
    // The pointer now serves only as an address to look up; the manager has to recognise it as
    // gone.
    EXPECT_EQ(manager->GetTypeInfo(object, &ti), E_INVALIDARG) << "gone";
    EXPECT_EQ(ti, nullptr);
}

// The manager's set-up, on a plug-in of its own.
TEST(ObjectManagerInitialize, NeedsTheHostFactoryAndCanBeRetried)
{
    ProxyPlugin plugin;
    IkvQtObjectsManager* manager = plugin.Manager();
    ASSERT_NE(manager, nullptr);
    auto* missing = new FakeHost(FakeHost::Factory::kMissing);
    auto* nullFactory = new FakeHost(FakeHost::Factory::kNullWithSuccess);
    auto* good = new FakeHost;
    auto* later = new FakeHost;

    EXPECT_EQ(manager->Initialize(nullptr), E_POINTER);
    EXPECT_EQ(manager->Initialize(missing), E_NOINTERFACE);
    // A query that reports success but gives a null factory is treated like a missing interface.
    EXPECT_EQ(manager->Initialize(nullFactory), E_NOINTERFACE);

    // Without a factory an object result fails instead of calling through null.
    {
        SampleObject object;
        CComPtr<ITypeInfo> ti;
        // Type informations are available before the set-up; only results that need the factory
        // depend on it.
        ASSERT_EQ(manager->GetTypeInfo(&object, &ti), S_OK);
        MEMBERID id = -1;
        ASSERT_EQ(IdOf(ti, u"name", &id), S_OK);
        auto* instance = new FakeInstance(&object);
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        // The method returns a QString, which needs the factory, so the call fails and leaves the
        // result empty.
        EXPECT_EQ(ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, DISPATCH_METHOD, &none, &result,
                             nullptr, nullptr),
                  E_FAIL);
        EXPECT_EQ(result.vt, VT_EMPTY);

        EXPECT_EQ(manager->Initialize(good), S_OK) << "a failed set-up can be repeated";
        // The type information was made before the set-up and now succeeds, so the factory is
        // looked up at the time of the call and not stored when the type information is made.
        EXPECT_EQ(ti->Invoke(static_cast<IHostInstanceAccessor*>(instance), id, DISPATCH_METHOD, &none, &result,
                             nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(good->factory->calls.size(), 1u);
        VariantClear(&result);
        instance->Release();
    }
    EXPECT_EQ(manager->Initialize(later), S_OK);
    EXPECT_EQ(later->factoryQueries, 0) << "once set up, the host argument is not looked at";

    // The type information went at the end of the block above, and the manager goes here, both
    // before the unload that removes their code. The hosts are released last, once the plug-in can
    // no longer refer to them.
    manager->Release();
    plugin.Unload();
    for (auto* h : {missing, nullFactory, good, later}) h->Release();
}
