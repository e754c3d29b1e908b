// Each argument and result form of the member kernel, with its refusals, as a
// host reaches them: exposers made by type name, members called by name.
#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>
#include <new>

#include "member_fixture.h"

using namespace members_test;

namespace {

// Runs member calls through a table of cases and then through single tests for object lifetime and
// object results. A row's function wraps objects of a Scene with Make, sends the member name and
// arguments through Call, and hands back an HRESULT; the loop compares that code and then looks at
// what the call left in the same Scene. The lifetime tests depend on order: the exposer is made
// while its object is alive, the object is destroyed, and only then is a member called.
VARIANT NullObj() { return Obj(nullptr); }

// The objects a case works on, made afresh for each case.
struct Scene {
    // Declared first because members initialise in declaration order and the widgets below take
    // its address. As their QObject ancestor it also deletes child, spin and tree, so the
    // destructor leaves them alone.
    QWidget parent;
    QWidget* child = new QWidget(&parent);
    QSpinBox* spin = new QSpinBox(child);          // its exposer's chain starts at QAbstractSpinBox
    QTreeWidget* tree = new QTreeWidget(&parent);  // ... at QTreeView
    QWidget stranger;
    QString text{"abc"};
    QList<int> numbers{1, 2};
    QMap<int, int> map{{-1, 7}};
    QVBoxLayout outer;
    QHBoxLayout* inner = new QHBoxLayout;  // given to outer by the case that adds it
    ~Scene()
    {
        // This body runs before outer is destroyed, so outer can still be asked. indexOf gives -1
        // when inner was never added, and inner is then deleted here; once added, it belongs to
        // outer, and deleting it here too would free it twice.
        if (outer.indexOf(static_cast<QLayoutItem*>(inner)) < 0) delete inner;
    }
};

struct FormCase {
    const char* name;
    std::function<HRESULT(Scene&)> call;
    HRESULT expected;
    // Refused rows use it as well, to show that nothing changed: after the null append, numbers
    // still has 2 elements. A nullptr here makes an empty function, which the loop skips.
    std::function<bool(Scene&)> after;  // what the call must have left, when it succeeded
};

HRESULT Hr(Result r) { return r.hr; }

std::vector<FormCase> Cases()
{
    return {
        // Object arguments: class identity.
        {"exact class", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_isAncestorOf", {Obj(Make(u"QWidget", s.child))})); }, S_OK, nullptr},
        {"derived, full chain", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_isAncestorOf", {Obj(Make(u"QLabel", &s.parent))})); }, S_OK, nullptr},
        {"derived, shortened chain (QSpinBox)", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_isAncestorOf", {Obj(Make(u"QSpinBox", s.spin))})); }, S_OK, nullptr},
        {"derived, shortened chain (QTreeWidget)", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_isAncestorOf", {Obj(Make(u"QTreeWidget", s.tree))})); }, S_OK, nullptr},
        {"wrong class", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_isAncestorOf", {Obj(Make(u"QString", &s.text))})); }, E_INVALIDARG, nullptr},
        {"QObject of another class", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_isAncestorOf", {Obj(Make(u"QBoxLayout", &s.outer))})); }, E_INVALIDARG, nullptr},
        {"null pointer argument passes null", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_isAncestorOf", {NullObj()})); }, S_OK, nullptr},
        {"null reference argument", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_setWindowTitle", {NullObj()})); }, E_POINTER, nullptr},
        {"value class of another class", [](Scene& s) { QByteArray b("x"); return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_setWindowTitle", {Obj(Make(u"QByteArray", &b))})); }, E_INVALIDARG, nullptr},
        {"reference argument", [](Scene& s) { return Hr(Call(Make(u"QWidget", &s.parent), "QWidget_setWindowTitle", {Obj(Make(u"QString", &s.text))})); }, S_OK,
         [](Scene& s) { return s.parent.windowTitle() == "abc"; }},
        // Secondary base: a layout exposer passed for QLayoutItem*.
        {"layout as its QLayoutItem", [](Scene& s) { return Hr(Call(Make(u"QBoxLayout", &s.outer), "QBoxLayout_addItem", {Obj(Make(u"QHBoxLayout", s.inner))})); }, S_OK,
         [](Scene& s) { return s.outer.count() == 1 && s.outer.itemAt(0) == static_cast<QLayoutItem*>(s.inner); }},
        {"widget for QLayoutItem", [](Scene& s) { return Hr(Call(Make(u"QBoxLayout", &s.outer), "QBoxLayout_addItem", {Obj(Make(u"QWidget", s.child))})); }, E_INVALIDARG,
         [](Scene& s) { return s.outer.count() == 0; }},
        // Scalar const T& typed as a pointer.
        {"const int& read through the pointer", [](Scene& s) { int v = 5; return Hr(Call(Make(u"QList<int>", &s.numbers), "QList_int__append", {RefInt(&v)})); }, S_OK,
         [](Scene& s) { return s.numbers == QList<int>{1, 2, 5}; }},
        {"const int& null", [](Scene& s) { return Hr(Call(Make(u"QList<int>", &s.numbers), "QList_int__append", {RefInt(nullptr)})); }, E_POINTER,
         [](Scene& s) { return s.numbers.size() == 2; }},
        {"const int& key of a map", [](Scene& s) {
             int key = -1;
             // The map holds -1 -> 7, so reading the key through the pointer must give 7. The
             // value is read only after S_OK, and a refusal or a wrong value both come back as
             // E_FAIL.
             Result r = Call(Make(u"QMap<int,int>", &s.map), "QMap_int_int__value_2", {RefInt(&key)});
             return r.hr == S_OK && r.value.intVal == 7 ? S_OK : E_FAIL; }, S_OK, nullptr},
    };
}

TEST(KernelForms, EachFormWithItsRefusals)
{
    for (const FormCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Built inside the loop so that a row that appends to numbers or gives inner to outer
        // cannot affect the next one.
        Scene scene;
        EXPECT_EQ(c.call(scene), c.expected);
        if (c.after) EXPECT_TRUE(c.after(scene));
    }
}

TEST(KernelForms, AQObjectArgumentDeletedIsRefused)
{
    QWidget parent;
    auto* gone = new QWidget;
    CComPtr<IDispatch> goneExposer = Make(u"QWidget", gone);
    delete gone;
    EXPECT_EQ(Call(Make(u"QWidget", &parent), "QWidget_isAncestorOf", {Obj(goneExposer)}).hr, E_INVALIDARG);
}

TEST(KernelForms, MembersOfADeletedObjectAreRefused)
{
    auto* gone = new QWidget;
    CComPtr<IDispatch> exposer = Make(u"QWidget", gone);
    delete gone;
    EXPECT_EQ(Call(exposer, "QWidget_isVisible").hr, E_INVALIDARG);
    // A live argument, so the refusal below can only come from the deleted instance.
    QString title("x");
    EXPECT_EQ(Call(exposer, "QWidget_setWindowTitle", {Obj(Make(u"QString", &title))}).hr, E_INVALIDARG);

    // Another object made at its address since is alive, but no object of the exposer's class.
    alignas(QButtonGroup) alignas(QWidget) unsigned char storage[std::max(sizeof(QButtonGroup), sizeof(QWidget))];
    // Placement new puts both objects at one address in turn, which makes the reuse certain
    // instead of leaving it to the allocator.
    auto* group = new (storage) QButtonGroup;
    CComPtr<IDispatch> groupExposer = Make(u"QButtonGroup", group);
    group->~QButtonGroup();
    auto* other = new (storage) QWidget;
    QRadioButton button;
    EXPECT_EQ(Call(groupExposer, "QButtonGroup_removeButton", {Obj(Make(u"QRadioButton", &button))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(groupExposer, "QButtonGroup_checkedId").hr, E_INVALIDARG);
    // The same address answers as a QWidget, so the two refusals above come from the class
    // mismatch and not from dead memory.
    EXPECT_EQ(Call(Make(u"QWidget", other), "QWidget_isVisible").hr, S_OK);
    // The storage is a local array, so the destructor is called by hand and nothing is freed.
    other->~QWidget();
}

TEST(KernelForms, AnObjectResultIsMadeForTheDeclaredClass)
{
    QWidget parent;
    auto* label = new QLabel(&parent);
    label->move(3, 4);
    // With the label's corner at (3, 4), this point lies 2 pixels right of it and 2 below, inside
    // the label.
    QPoint at(5, 6);
    Result r = Call(Make(u"QWidget", &parent), "QWidget_childAt_4", {Obj(Make(u"QPoint", &at))});
    // Stops the test on failure, before the result is used as an object.
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(InstanceOf(r.Dispatch()), static_cast<void*>(label));
}

}  // namespace
