// Methods and properties of Qt objects called through their type information.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "invoke_objects.h"
#include "invoke_fixture.h"
#include "wrappers_plugin.h"

using hostfake::FakeInstance;
using invoke_test::Bool;
using invoke_test::Dispatch;
using invoke_test::Int;
using invoke_test::Text;
using invoke_test::Utf8;

namespace {

class InvokeTest : public invoke_test::PluginTest
{
};

}  // namespace

TEST_F(InvokeTest, TextOfAButtonGoesToTheFactoryAsQString)
{
    QPushButton button(QStringLiteral("Press me"));
    VARIANT result;
    VariantInit(&result);
    // A QString is not turned into a BSTR: the factory gets the type name and value and supplies
    // the object that comes back.
    ASSERT_EQ(Call(&button, u"text", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    // Releases the factory's object. The recorded call keeps its own value, so it can still be
    // examined below.
    VariantClear(&result);
    ASSERT_EQ(factory().calls.size(), 1u);
    EXPECT_EQ(factory().calls[0].typeName, u"QString");
    EXPECT_EQ(factory().calls[0].value.toString(), QStringLiteral("Press me"));

    // Not a property of the button in Qt, and the answer is a plain BSTR instead of an object.
    ASSERT_EQ(Call(&button, u"QtClassName", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(Utf8(result.bstrVal), "QPushButton");
    VariantClear(&result);
}

TEST_F(InvokeTest, SlotArgumentsAreConvertedAndCounted)
{
    QSpinBox spin;
    spin.setRange(0, 100);
    int changes = 0;
    // Counts real changes in the spin box, which shows whether a refused call reached Qt after
    // all.
    QObject::connect(&spin, qOverload<int>(&QSpinBox::valueChanged), [&changes] { ++changes; });
    VARIANT result;
    VariantInit(&result);

    // The slot takes an int, so the text "42" has to be converted on the way.
    ASSERT_EQ(Call(&spin, u"setValue", DISPATCH_METHOD, {Text(u"42")}, &result), S_OK);
    EXPECT_EQ(spin.value(), 42);
    EXPECT_EQ(result.vt, VT_EMPTY) << "a void slot";
    EXPECT_EQ(changes, 1);

    // Three refusals: too few arguments, too many, and a text that is no number. The value stays
    // 42 and the change count stays 1.
    EXPECT_EQ(Call(&spin, u"setValue", DISPATCH_METHOD, {}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(&spin, u"setValue", DISPATCH_METHOD, {Int(1), Int(2)}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(&spin, u"setValue", DISPATCH_METHOD, {Text(u"many")}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(spin.value(), 42);
    EXPECT_EQ(changes, 1) << "Qt is not called after a failed check";
}

TEST_F(InvokeTest, ResultsByKind)
{
    CallTarget target;
    QWidget buddy;
    target.buddyWidget = &buddy;
    VARIANT result;
    VariantInit(&result);

    ASSERT_EQ(Call(&target, u"answer", DISPATCH_METHOD, {}, &result), S_OK);
    // An int returned by a method arrives as VT_INT, while the flags property read in PropertyPuts
    // arrives as VT_I4. Hosts have to accept both.
    EXPECT_EQ(result.vt, VT_INT);
    EXPECT_EQ(result.intVal, 42);

    result.vt = VT_I4;  // a stale value must not survive a void call
    ASSERT_EQ(Call(&target, u"poke", DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(target.pokes, 1);

    // A returned widget pointer goes through the factory under its pointer type name.
    ASSERT_EQ(Call(&target, u"buddy", DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    VariantClear(&result);
    // A single call in total: the int and void results before it did not involve the factory.
    ASSERT_EQ(factory().calls.size(), 1u);
    EXPECT_EQ(factory().calls[0].typeName, u"QWidget*");
    // Compared by address: the factory must receive the pointer the method returned.
    EXPECT_EQ(factory().calls[0].value.value<void*>(), static_cast<void*>(&buddy));
}

// Exposers of the wrappers plug-in itself: a widget's exposer yields the widget.
TEST_F(InvokeTest, ObjectArguments)
{
    CallTarget target;
    QWidget widget;
    QString text = QStringLiteral("from a wrapper");
    QLatin1Char letter('x');
    QByteArray bytes("bytes");
    CComPtr<IDispatch> widgetArg, textArg, letterArg, bytesArg;
    // Attach takes over the reference that Expose returns without adding another, so the smart
    // pointer's release is the last one needed.
    widgetArg.Attach(invoke_test::Expose(u"QWidget", &widget));
    textArg.Attach(invoke_test::Expose(u"QString", &text));
    letterArg.Attach(invoke_test::Expose(u"QLatin1Char", &letter));
    bytesArg.Attach(invoke_test::Expose(u"QByteArray", &bytes));
    ASSERT_TRUE(widgetArg && textArg && letterArg && bytesArg);
    // A host object with no Qt instance behind it. It is held by a plain pointer, so the test
    // releases it itself at the end.
    auto* notAWrapper = new hostfake::FakeWrapper;
    VARIANT result;
    VariantInit(&result);

    ASSERT_EQ(Call(&target, u"take", DISPATCH_METHOD, {Dispatch(widgetArg)}, &result), S_OK);
    EXPECT_EQ(target.taken, &widget) << "the widget, not what lies at its address";
    // The parameter is a QObject*, so an exposer of a derived class must be accepted for it.
    ASSERT_EQ(Call(&target, u"watch", DISPATCH_METHOD, {Dispatch(widgetArg)}, &result), S_OK);
    EXPECT_EQ(target.watched, &widget) << "a widget is a QObject";
    // Null is allowed for a pointer parameter and the slot really runs, which brings takeCalls to
    // 2. The first row of the refused cases shows that a reference parameter does not allow it.
    ASSERT_EQ(Call(&target, u"take", DISPATCH_METHOD, {Dispatch(nullptr)}, &result), S_OK)
        << "a null object is a null pointer";
    EXPECT_EQ(target.taken, nullptr);
    EXPECT_EQ(target.takeCalls, 2);

    ASSERT_EQ(Call(&target, u"setText", DISPATCH_METHOD, {Dispatch(textArg)}, &result), S_OK);
    EXPECT_EQ(target.text, text);

    // What Qt would read as something it is not: refused before the call.
    QWidget* gone = new QWidget;
    CComPtr<IDispatch> goneArg;
    goneArg.Attach(invoke_test::Expose(u"QWidget", gone));
    // The exposer was made while the widget lived and outlasts it, so the check for a live object
    // has to happen at the time of the call.
    delete gone;
    struct Refused {
        const char* what;
        const char16_t* method;
        VARIANT argument;
    } refused[] = {
        {"null object for a reference", u"setText", Dispatch(nullptr)},
        {"object without an instance", u"setText", Dispatch(notAWrapper)},
        {"object without an instance for a pointer", u"take", Dispatch(notAWrapper)},
        {"a plain value for an object", u"setText", Int(3)},
        {"a QLatin1Char for a QString", u"setText", Dispatch(letterArg)},
        {"a QByteArray for a QString", u"setText", Dispatch(bytesArg)},
        {"a QWidget for a QString", u"setText", Dispatch(widgetArg)},
        {"a QString for a QWidget*", u"take", Dispatch(textArg)},
        {"a QString for a QObject*", u"watch", Dispatch(textArg)},
        {"a deleted widget", u"take", Dispatch(goneArg)},
    };
    for (Refused& r : refused) {
        SCOPED_TRACE(r.what);
        // The error code alone would not show whether the slot ran, so the counters below must
        // still hold the numbers from the accepted calls: 1, 2 and 1.
        EXPECT_EQ(Call(&target, r.method, DISPATCH_METHOD, {r.argument}, &result), DISP_E_TYPEMISMATCH);
    }
    EXPECT_EQ(target.textCalls, 1);
    EXPECT_EQ(target.takeCalls, 2);
    EXPECT_EQ(target.watchCalls, 1);
    notAWrapper->Release();
}

TEST_F(InvokeTest, ObjectArgumentsReachQtAsTheirClasses)
{
    QStackedWidget stack;
    auto* first = new QWidget;
    auto* second = new QWidget;
    // The first page added becomes the current one, so switching to the second is a visible
    // change.
    stack.addWidget(first);
    stack.addWidget(second);
    QLineEdit edit;
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    QString text = QStringLiteral("typed");
    QLatin1Char letter('x');
    // Row 1 is the second entry, "b". The model index must arrive intact for currentRow to become
    // 1.
    QModelIndex row = list.model()->index(1, 0);
    CComPtr<IDispatch> secondArg, textArg, letterArg, rowArg;
    secondArg.Attach(invoke_test::Expose(u"QWidget", second));
    textArg.Attach(invoke_test::Expose(u"QString", &text));
    letterArg.Attach(invoke_test::Expose(u"QLatin1Char", &letter));
    rowArg.Attach(invoke_test::Expose(u"QModelIndex", &row));
    ASSERT_TRUE(secondArg && textArg && letterArg && rowArg);
    VARIANT result;
    VariantInit(&result);

    ASSERT_EQ(Call(&stack, u"setCurrentWidget", DISPATCH_METHOD, {Dispatch(secondArg)}, &result), S_OK);
    EXPECT_EQ(stack.currentWidget(), second);

    // Property puts check the class of an object argument as method calls do, and a refusal leaves
    // the text empty.
    EXPECT_EQ(Call(&edit, u"text", DISPATCH_PROPERTYPUT, {Dispatch(letterArg)}, nullptr), DISP_E_TYPEMISMATCH);
    EXPECT_TRUE(edit.text().isEmpty());
    ASSERT_EQ(Call(&edit, u"text", DISPATCH_PROPERTYPUT, {Dispatch(textArg)}, nullptr), S_OK);
    EXPECT_EQ(edit.text(), text);

    // A QString read as a QModelIndex would be garbage, so it is refused and the list still has no
    // current row, which Qt reports as -1.
    EXPECT_EQ(Call(&list, u"setCurrentIndex", DISPATCH_METHOD, {Dispatch(textArg)}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(list.currentRow(), -1);
    ASSERT_EQ(Call(&list, u"setCurrentIndex", DISPATCH_METHOD, {Dispatch(rowArg)}, &result), S_OK);
    EXPECT_EQ(list.currentRow(), 1);
}

TEST_F(InvokeTest, HostObjectsThatGiveNoLiveObjectFail)
{
    CallTarget target;
    // Passed off as a QObject below; its first pointer is not null but cannot be followed.
    struct NotAnObject {
        void* first = reinterpret_cast<void*>(0x10);
        void* second = nullptr;
    } plain;
    auto* noAccessor = new FakeInstance(&target);
    // Makes the fake refuse this interface when asked for it, hence E_NOINTERFACE in its row.
    noAccessor->refused.push_back(IID_IHostInstanceAccessor);
    auto* plainData = new FakeInstance(reinterpret_cast<QObject*>(&plain));
    auto* nothing = new FakeInstance(nullptr);
    VARIANT result;
    VariantInit(&result);

    struct Case {
        const char* what;
        FakeInstance* instance;
        HRESULT expected;
    } cases[] = {
        {"no accessor", noAccessor, E_NOINTERFACE},
        {"not an object", plainData, E_INVALIDARG},
        {"null object", nothing, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IUnknown* inst = static_cast<IHostInstanceAccessor*>(c.instance);
        // The instance argument decides which object is called. The target passed first is alive
        // and well, yet the call must fail, and pokes stays 0 to show that it was not used as a
        // substitute.
        EXPECT_EQ(Call(&target, u"poke", DISPATCH_METHOD, {}, &result, inst), c.expected);
        EXPECT_EQ(Call(&target, u"objectName", DISPATCH_PROPERTYGET, {}, &result, inst), c.expected);
        // The argument is checked before the instance is asked for its object, so all three rows
        // give the same type mismatch instead of their own error.
        EXPECT_EQ(Call(&target, u"objectName", DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}, nullptr, inst),
                  DISP_E_TYPEMISMATCH);
        EXPECT_EQ(Call(&target, u"QtClassName", DISPATCH_PROPERTYGET, {}, &result, inst), c.expected);
    }
    EXPECT_EQ(target.pokes, 0);
    // The fakes are held by plain pointers, so each needs its one reference given back here.
    for (FakeInstance* i : {noAccessor, plainData, nothing}) i->Release();
}

TEST_F(InvokeTest, PropertyPuts)
{
    QPushButton button;
    QLabel label;
    VARIANT result;
    VariantInit(&result);

    ASSERT_EQ(Call(&button, u"checkable", DISPATCH_PROPERTYPUT, {Bool(true)}, nullptr), S_OK);
    EXPECT_TRUE(button.isCheckable());
    // Reading back through the same route checks the getter against the value just put.
    ASSERT_EQ(Call(&button, u"checkable", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);

    // Distinct from a bad value: the name exists for reading, but nothing can be put to it.
    EXPECT_EQ(Call(&button, u"minimized", DISPATCH_PROPERTYPUT, {Bool(true)}, nullptr), DISP_E_MEMBERNOTFOUND)
        << "a read-only property has no setter";
    // A put takes exactly one value, and a second one is refused before either is used.
    EXPECT_EQ(Call(&button, u"checkable", DISPATCH_PROPERTYPUT, {Bool(true), Bool(false)}, nullptr),
              DISP_E_BADPARAMCOUNT);

    // Enumerations and flags cross as 32-bit integers, both ways.
    ASSERT_EQ(Call(&button, u"focusPolicy", DISPATCH_PROPERTYPUT, {Int(Qt::ClickFocus)}, nullptr), S_OK);
    EXPECT_EQ(button.focusPolicy(), Qt::ClickFocus);
    // AlignRight is 2 and AlignBottom is 64, so 66 must pass both ways as one number with neither
    // flag lost.
    const int alignment = int(Qt::AlignRight | Qt::AlignBottom);
    ASSERT_EQ(Call(&label, u"alignment", DISPATCH_PROPERTYPUT, {Int(alignment)}, nullptr), S_OK);
    EXPECT_EQ(int(label.alignment()), alignment);
    ASSERT_EQ(Call(&label, u"alignment", DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, alignment);
}

// Every kind of property value reaches the host as Qt's own read gives it:
// plain values in the result, value classes through the factory.
TEST_F(InvokeTest, PropertyReadsGiveWhatQtReads)
{
    QPushButton button(QStringLiteral("Press"));
    button.setCheckable(true);
    button.resize(120, 30);
    QSpinBox spin;
    spin.setValue(42);
    QDoubleSpinBox doubleSpin;
    doubleSpin.setValue(2.5);
    QLineEdit empty;
    PropertyHolder holder;
    AddressAnswers answers;
    VariantAnswers variants;
    // The same property is named twice: in UTF-16 for the call under test, and as a narrow string
    // for Qt's own QObject::property, which supplies the expected value.
    struct Row {
        QObject* object;
        const char16_t* name;
        const char* property;
    };
    const Row rows[] = {
        {&button, u"text", "text"},               // a text, through the factory
        {&button, u"checkable", "checkable"},     // bool
        {&button, u"size", "size"},               // a value class
        {&button, u"font", "font"},               // a value class with its own storage
        {&spin, u"value", "value"},               // int
        {&doubleSpin, u"value", "value"},         // double
        {&empty, u"text", "text"},                // an empty text
        {&holder, u"label", "label"},             // a class of the application's own
        {&holder, u"count", "count"},
        {&answers, u"label", "label"},            // answered with an address
        {&answers, u"count", "count"},
        {&variants, u"label", "label"},           // answered with a variant
        {&variants, u"count", "count"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        // Cleared for each row, so that the first recorded call belongs to this property and the
        // count below can be exactly 1.
        factory().calls.clear();
        const QVariant expected = row.object->property(row.property);
        // An invalid value would mean a misspelt property name, and comparing against it would say
        // nothing about the call.
        ASSERT_TRUE(expected.isValid());
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(Call(row.object, row.name, DISPATCH_PROPERTYGET, {}, &result), S_OK);
        QVariant got;
        switch (result.vt) {
        case VT_DISPATCH:
            ASSERT_EQ(factory().calls.size(), 1u);
            // The factory must be told the type under the name Qt gives it, including for classes
            // the application registers itself.
            EXPECT_EQ(QString::fromUtf16(factory().calls[0].typeName.c_str()), QString(expected.typeName()));
            got = factory().calls[0].value;
            break;
        // VT_I4 and VT_INT both hold 32 bits in the same place of the union, so lVal reads either
        // one.
        case VT_I4:
        case VT_INT:
            got = QVariant(int(result.lVal));
            break;
        case VT_R8:
            got = QVariant(result.dblVal);
            break;
        case VT_BOOL:
            got = QVariant(result.boolVal != VARIANT_FALSE);
            break;
        // Leaves the rebuilt value invalid, so the comparison below fails as well and the row's
        // trace names the property.
        default:
            ADD_FAILURE() << "unexpected result type " << result.vt;
        }
        // Both sides are variants, so this compares the type together with the content. A double
        // of 2.5 has to come back as a double, not as a text.
        EXPECT_EQ(got, expected);
        VariantClear(&result);
    }
}
