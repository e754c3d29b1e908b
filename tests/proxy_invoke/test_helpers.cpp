// The objects and widgets helpers: names, type tests, identification,
// window handles, relatives and focus.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "invoke_fixture.h"

using invoke_test::Utf8;

namespace {

class HelperTest : public invoke_test::PluginTest
{
protected:
    // Takes over the BSTR and frees it, so each returned string may be passed here only once.
    static std::string Text(BSTR b)
    {
        std::string s = Utf8(b);
        SysFreeString(b);
        return s;
    }
};

// A subclass without a meta-object of its own.
class PlainButton : public QPushButton
{
};

}  // namespace

TEST_F(HelperTest, ObjectsHelperNamesAndTypes)
{
    QTimer timer;
    QWidget widget;
    // It has no meta-object of its own, so Qt's metaObject() gives the one inherited from
    // QPushButton.
    PlainButton plainButton;
    timer.setObjectName(QStringLiteral("ticker"));
    BSTR text = nullptr;

    ASSERT_EQ(objects->GetObjectName(&timer, &text), S_OK);
    EXPECT_EQ(Text(text), "ticker");
    // A junk pointer in place of null proves that the method writes the result itself when there
    // is no name.
    text = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(objects->GetObjectName(&widget, &text), S_OK);
    EXPECT_EQ(text, nullptr) << "no name is a NULL BSTR";
    ASSERT_EQ(objects->GetClassName(&plainButton, &text), S_OK);
    EXPECT_EQ(Text(text), "QPushButton") << "the nearest class with a meta-object";
    QString qs = QStringLiteral("raw text");
    ASSERT_EQ(objects->QStringToBSTR(&qs, &text), S_OK);
    EXPECT_EQ(Text(text), "raw text");

    EXPECT_EQ(objects->IsWidget(&widget), VARIANT_TRUE);
    EXPECT_EQ(objects->IsWidget(&timer), VARIANT_FALSE);

    const QMetaObject* mo = nullptr;
    ASSERT_EQ(objects->GetMetaObject(&widget, &mo), S_OK);
    EXPECT_EQ(mo, &QWidget::staticMetaObject);
    // Each call climbs one class and overwrites the variable: QWidget, then QObject, then null.
    // Reaching the top is a success with a null result, not an error.
    ASSERT_EQ(objects->GetSuperClass(mo, &mo), S_OK);
    EXPECT_EQ(mo, &QObject::staticMetaObject);
    ASSERT_EQ(objects->GetMetaObjectClassName(mo, &text), S_OK);
    EXPECT_EQ(Text(text), "QObject");
    ASSERT_EQ(objects->GetSuperClass(mo, &mo), S_OK);
    EXPECT_EQ(mo, nullptr);
}

TEST_F(HelperTest, IsQObjectTellsObjectsFromOtherMemory)
{
    QTimer timer;
    QWidget widget;
    // The first member lies where an object has its virtual table pointer. In one case it points
    // at readable memory that is no such table, in the other at an address that cannot be read, so
    // neither a null test nor a readability test is enough.
    struct Plain {
        void* table;
        void* data;
    } looksLikeObject{&timer, &timer}, smallNumbers{reinterpret_cast<void*>(8), reinterpret_cast<void*>(16)};
    // make_unique for an array zeroes it, so all 64 bytes are 0.
    auto heapBytes = std::make_unique<char[]>(64);
    struct Case {
        const char* what;
        void* p;
        VARIANT_BOOL expected;
    } cases[] = {
        {"null", nullptr, VARIANT_FALSE},
        {"a widget", &widget, VARIANT_TRUE},
        {"a timer", &timer, VARIANT_TRUE},
        {"a structure of pointers", &looksLikeObject, VARIANT_FALSE},
        {"a structure of small numbers", &smallNumbers, VARIANT_FALSE},
        {"zeroed heap bytes", heapBytes.get(), VARIANT_FALSE},
        {"an unmapped address", reinterpret_cast<void*>(0x10), VARIANT_FALSE},
        {"a meta-object", const_cast<QMetaObject*>(&QObject::staticMetaObject), VARIANT_FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(objects->IsQObject(c.p), c.expected) << c.what;

    // Known live a moment ago, asked again from inside its destruction.
    auto* dying = new QTimer;
    // Starts as true so that a handler that never ran would fail the check below.
    VARIANT_BOOL duringDestruction = VARIANT_TRUE;
    // Qt emits destroyed from the QObject destructor, when the QTimer part is already gone but the
    // memory is still there. Readable memory must therefore not be taken for a live object.
    QObject::connect(dying, &QObject::destroyed,
                     [&duringDestruction](QObject* o) { duringDestruction = objects->IsQObject(o); });
    // Asked before the deletion so that an answer remembered for this address would be caught when
    // it is wrong.
    EXPECT_EQ(objects->IsQObject(dying), VARIANT_TRUE);
    delete dying;
    EXPECT_EQ(duringDestruction, VARIANT_FALSE);
}

TEST_F(HelperTest, IdentificationProperties)
{
    // The parent owns the children made below. Their creation order is their sibling order, and
    // the expected indexes count along it.
    QWidget parent;
    auto* a = new QPushButton(QStringLiteral("A"), &parent);
    auto* label = new QLabel(QString(), &parent);
    // The expected text of this label is NULL, which shows that the title does not stand in for a
    // label's empty text.
    label->setWindowTitle(QStringLiteral("not used"));
    auto* b = new QPushButton(QStringLiteral("B"), &parent);
    auto* c = new QPushButton(QStringLiteral("C"), &parent);
    auto* edit = new QLineEdit(QStringLiteral("content"), &parent);
    // The title is what must come back for a line edit; its content must not.
    edit->setWindowTitle(QStringLiteral("Edit title"));
    auto* spin = new QSpinBox(&parent);
    auto* textEdit = new QTextEdit(QStringLiteral("content"), &parent);
    auto* plainWidget = new QWidget(&parent);
    plainWidget->setWindowTitle(QStringLiteral("Panel"));
    auto* childWindow = new QPushButton(QStringLiteral("own window"), &parent);
    // The window flag makes it a top-level window but keeps its parent, so it still counts among
    // the buttons there: A, B and C take 1 to 3 and this one gets 4.
    childWindow->setWindowFlags(Qt::Window);
    auto* secondWindow = new QPushButton(QStringLiteral("second window"), &parent);
    secondWindow->setWindowFlags(Qt::Window);
    QTimer timer;

    // Indexes start at 1 and count only siblings of the same class. B is the third child, but the
    // label before it is not a button, so its index is 2.
    struct Case {
        const char* what;
        QObject* object;
        HRESULT indexResult;
        int index;
        HRESULT textResult;
        const char* text;  // nullptr: a NULL BSTR
    } cases[] = {
        {"first button", a, S_OK, 1, S_OK, "A"},
        {"second button, after a label", b, S_OK, 2, S_OK, "B"},
        {"third button", c, S_OK, 3, S_OK, "C"},
        {"label with an empty text", label, S_OK, 1, S_OK, nullptr},
        {"line edit", edit, S_OK, 1, S_OK, "Edit title"},
        {"spin box", spin, S_OK, 1, S_OK, nullptr},
        {"text edit", textEdit, S_OK, 1, S_OK, nullptr},
        {"widget without text", plainWidget, S_OK, 1, S_OK, "Panel"},
        {"button windows of the same parent count too", childWindow, S_OK, 4, S_OK, "own window"},
        {"second button window", secondWindow, S_OK, 5, S_OK, "second window"},
        {"not a widget", &timer, E_FAIL, 1, E_FAIL, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The start value shows that the index is written even on failure: the timer row gives
        // E_FAIL and still expects 1.
        int index = -1;
        // The cast passes the timer off as a widget on purpose, so the method has to check what it
        // was given.
        EXPECT_EQ(widgets->GetQtIndex(reinterpret_cast<QWidget*>(k.object), &index), k.indexResult);
        EXPECT_EQ(index, k.index);
        // Not null at the start, so a NULL result has to be written by the method, on failure as
        // well.
        BSTR text = reinterpret_cast<BSTR>(1);
        EXPECT_EQ(widgets->GetQtText(k.object, &text), k.textResult);
        if (k.text)
            EXPECT_EQ(Text(text), k.text);
        else
            EXPECT_EQ(text, nullptr);
    }

    // Top-level windows count among every top-level window of their class,
    // in the application's order of them.
    QLabel first, second;
    // The two labels must get 1 and 2, but which comes first depends on the application's list,
    // hence the minimum and maximum. Another top-level QLabel left over from elsewhere would upset
    // the numbers.
    int firstIndex = 0, secondIndex = 0;
    ASSERT_EQ(widgets->GetQtIndex(&first, &firstIndex), S_OK);
    ASSERT_EQ(widgets->GetQtIndex(&second, &secondIndex), S_OK);
    EXPECT_EQ(std::min(firstIndex, secondIndex), 1);
    EXPECT_EQ(std::max(firstIndex, secondIndex), 2);

    struct NotAnObject {
        void* a = nullptr;
        void* b = nullptr;
    } plain;
    // Memory that is no object gives the same answer as an object that is no widget: E_FAIL and a
    // NULL text.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(widgets->GetQtText(reinterpret_cast<QObject*>(&plain), &text), E_FAIL);
    EXPECT_EQ(text, nullptr);
}

TEST_F(HelperTest, SameNameSiblings)
{
    QWidget parent;
    auto* one = new QWidget(&parent);
    // Matches "FIELD" below, because names are compared without regard to case.
    one->setObjectName(QStringLiteral("field"));
    auto* other = new QWidget(&parent);
    other->setObjectName(QStringLiteral("FIELD"));
    auto* unique = new QWidget(&parent);
    unique->setObjectName(QStringLiteral("single"));
    // Shares both the parent and the name of the widget above, yet must not make that name
    // ambiguous since it is no widget.
    auto* timer = new QTimer(&parent);
    timer->setObjectName(QStringLiteral("single"));
    // Without a parent there are no siblings to compare with.
    QWidget lonely;
    EXPECT_EQ(widgets->HasSameNameSibling(one), VARIANT_TRUE) << "names differing in case are the same";
    EXPECT_EQ(widgets->HasSameNameSibling(unique), VARIANT_FALSE) << "only widgets count";
    EXPECT_EQ(widgets->HasSameNameSibling(&lonely), VARIANT_FALSE);
    // Two unnamed children of one parent have equal, empty names, so they count as a match.
    auto* unnamed1 = new QWidget(unique);
    new QWidget(unique);
    EXPECT_EQ(widgets->HasSameNameSibling(unnamed1), VARIANT_TRUE) << "an empty name is a name";
}

TEST_F(HelperTest, GeometryAndScreenPositions)
{
    QWidget window;
    window.move(100, 50);
    window.resize(300, 200);
    auto* child = new QWidget(&window);
    child->setGeometry(10, 20, 30, 40);
    window.show();
    int v = 0;
    // Qt's own mapping supplies the expected value, so the test does not depend on where the
    // platform really puts the window.
    const QPoint global = child->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(widgets->GetScreenX(child, &v), S_OK);
    EXPECT_EQ(v, global.x());
    ASSERT_EQ(widgets->GetScreenY(child, &v), S_OK);
    EXPECT_EQ(v, global.y());
    ASSERT_EQ(widgets->GetScreenX(&window, &v), S_OK);
    // For a window the expected value is x(), which Qt measures to include the frame, while the
    // child above is measured from its own top left corner.
    EXPECT_EQ(v, window.x());
    ASSERT_EQ(widgets->GetX(child, &v), S_OK);
    // Relative to the parent: 10 is the x given to setGeometry(10, 20, 30, 40), whose last number
    // is the height checked below.
    EXPECT_EQ(v, 10);
    ASSERT_EQ(widgets->GetHeight(child, &v), S_OK);
    EXPECT_EQ(v, 40);
}

TEST_F(HelperTest, WindowHandles)
{
    QWidget window;
    auto* child = new QWidget(&window);
    auto* native = new QWidget(&window);
    // Gives this child a window of its own. Its sibling stays plain because main sets
    // AA_DontCreateNativeWidgetSiblings; without that the checks on the plain child would fail.
    native->setAttribute(Qt::WA_NativeWindow);
    window.show();
    invoke_test::PumpUntil([&] { return window.isVisible(); });
    QTimer timer;

    HWND own = nullptr;
    ASSERT_EQ(widgets->GetOwnWindow(&window, &own), S_OK);
    ASSERT_NE(own, nullptr);
    QWidget* found = nullptr;
    ASSERT_EQ(widgets->FindWidget(own, &found), S_OK);
    EXPECT_EQ(found, &window);

    // Junk at the start, so that null has to be written. A widget without its own window is a
    // success with null, unlike an object that is no widget, which gives E_FAIL.
    HWND h = reinterpret_cast<HWND>(1);
    EXPECT_EQ(widgets->GetOwnWindow(child, &h), S_OK);
    EXPECT_EQ(h, nullptr) << "a plain child has no window of its own";
    EXPECT_EQ(widgets->GetOwnWindow(&timer, &h), E_FAIL);
    ASSERT_EQ(widgets->GetOwnWindow(native, &h), S_OK);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, own);
    ASSERT_EQ(widgets->FindWidget(h, &found), S_OK);
    EXPECT_EQ(found, native);

    // GetOwnWindow gives null for this child, while GetWindowHandle goes on to the nearest
    // ancestor that has a window.
    ASSERT_EQ(widgets->GetWindowHandle(child, &h), S_OK);
    EXPECT_EQ(h, own) << "a plain child's window is its native parent's";
    EXPECT_EQ(widgets->GetWindowHandle(&timer, &h), E_FAIL);

    // Starts as a real widget, so the null below proves the result was cleared. An unknown handle
    // is still S_OK.
    found = &window;
    EXPECT_EQ(widgets->FindWidget(reinterpret_cast<HWND>(0x7fffff01), &found), S_OK);
    EXPECT_EQ(found, nullptr) << "a handle no widget owns";

    // From a host thread the lookup is made on the GUI thread, and so is a
    // native window that has to be created first.
    QWidget later;
    // internalWinId only reports a handle, while winId would create one. This makes sure the
    // window does not exist before the host thread asks for it.
    ASSERT_EQ(later.internalWinId(), WId(0));
    QWidget* fromHost = nullptr;
    HWND laterWindow = nullptr;
    // A failing start value, so a call that never ran on the host thread cannot pass for a
    // success.
    HRESULT hr = E_UNEXPECTED;
    invoke_test::OnHostThread([&] {
        widgets->FindWidget(own, &fromHost);
        hr = widgets->GetOwnWindow(&later, &laterWindow);
    });
    EXPECT_EQ(fromHost, &window);
    EXPECT_EQ(hr, S_OK);
    ASSERT_NE(laterWindow, nullptr);
    // Compared through internalWinId so that the test does not create the very window the helper
    // was meant to create.
    EXPECT_EQ(laterWindow, reinterpret_cast<HWND>(later.internalWinId()));
}

TEST_F(HelperTest, MainWindow)
{
    HWND h = reinterpret_cast<HWND>(1);
    // Qt lists hidden top-level widgets here too, so this test relies on every earlier one having
    // destroyed its windows.
    ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a test left a window behind";
    EXPECT_EQ(widgets->GetMainWindow(&h), E_FAIL) << "no window at all";
    EXPECT_EQ(h, nullptr);

    // Made before the main window, so a search that simply took the earliest window would return
    // the wrong one.
    QWidget first;
    QMainWindow main;
    ASSERT_EQ(widgets->GetMainWindow(&h), S_OK);
    // Neither window has been shown, so being visible is not a condition for being found.
    EXPECT_EQ(h, reinterpret_cast<HWND>(main.winId())) << "a main window wins over earlier windows";
    QWidget* found = nullptr;
    widgets->FindWidget(h, &found);
    EXPECT_EQ(found, &main);
}

TEST_F(HelperTest, ChildWidgetsAndRelatives)
{
    QWidget window;
    window.resize(200, 200);
    // The children are made in the order first, native, ownWindow, second. Only the two plain ones
    // belong in the list, and they must appear in that order.
    auto* first = new QWidget(&window);
    first->setGeometry(0, 0, 50, 50);
    auto* native = new QWidget(&window);
    native->setGeometry(100, 0, 50, 50);
    native->setAttribute(Qt::WA_NativeWindow);
    auto* ownWindow = new QWidget(&window, Qt::Window);
    auto* second = new QLineEdit(&window);
    second->setGeometry(0, 100, 50, 30);
    window.show();
    invoke_test::PumpUntil([&] { return window.isVisible(); });

    VARIANT list;
    // The VARIANT must be in a defined state before the call, which is also what lets VariantClear
    // release the array later.
    VariantInit(&list);
    ASSERT_EQ(widgets->GetChildWidgets(&window, &list), VARIANT_TRUE);
    // Widget addresses travel as unsigned 64-bit integers, so each element is read into a
    // ULONGLONG and compared as a number.
    ASSERT_EQ(list.vt, VT_ARRAY | VT_UI8);
    ASSERT_EQ(SafeArrayGetDim(list.parray), 1u);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(list.parray, 1, &lower);
    SafeArrayGetUBound(list.parray, 1, &upper);
    EXPECT_EQ(lower, 0);
    // Bounds 0 and 1 mean two elements out of four children.
    ASSERT_EQ(upper, 1) << "windows and native widgets are left out";
    ULONGLONG element = 0;
    LONG at = 0;
    SafeArrayGetElement(list.parray, &at, &element);
    EXPECT_EQ(element, reinterpret_cast<quintptr>(first));
    at = 1;
    SafeArrayGetElement(list.parray, &at, &element);
    EXPECT_EQ(element, reinterpret_cast<quintptr>(second));
    // Frees the array before the VARIANT is used again as a plain integer.
    VariantClear(&list);

    // Recognisable content: a widget without children returns VARIANT_FALSE and must not overwrite
    // it.
    list.vt = VT_I4;
    list.lVal = 77;
    EXPECT_EQ(widgets->GetChildWidgets(first, &list), VARIANT_FALSE);
    EXPECT_EQ(list.vt, VT_I4) << "nothing to list leaves the VARIANT alone";
    EXPECT_EQ(list.lVal, 77);
    (void)ownWindow;

    QWidget* out = nullptr;
    // ChildAt takes screen coordinates. The point (10, 10) lies in the first child, which covers 0
    // to 49, and (110, 10) in the native one, which covers 100 to 149 across.
    const QPoint overFirst = window.mapToGlobal(QPoint(10, 10));
    const QPoint overNative = window.mapToGlobal(QPoint(110, 10));
    EXPECT_EQ(widgets->ChildAt(&window, overFirst.x(), overFirst.y(), &out), VARIANT_TRUE);
    EXPECT_EQ(out, first);
    // Native children are left out here as they are in the list, and the previous result is
    // replaced by null.
    EXPECT_EQ(widgets->ChildAt(&window, overNative.x(), overNative.y(), &out), VARIANT_FALSE);
    EXPECT_EQ(out, nullptr);

    second->setFocus();
    EXPECT_EQ(widgets->GetFocusWidget(&window, &out), VARIANT_TRUE);
    EXPECT_EQ(out, second);
}

namespace {

// Records the thread on which the watched widget receives the focus.
class FocusWatcher : public QObject
{
public:
    // Atomic because the write would come from another thread if the focus were moved there, which
    // is the very mistake this class is to detect.
    std::atomic<QThread*> thread{nullptr};
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) thread = QThread::currentThread();
        // Returning false passes the event on, so the watched widget still receives its focus.
        return false;
    }
};

}  // namespace

TEST_F(HelperTest, SetFocusRunsOnTheGuiThread)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    invoke_test::PumpUntil([&] { return window.isActiveWindow(); });
    // hasFocus is true only within the active window, so going on without activation would make
    // the later checks meaningless.
    ASSERT_TRUE(window.isActiveWindow());
    // Puts the focus elsewhere first, so that its arrival at the other field is a real change. The
    // filter is installed after this, and so sees only what SetFocus causes.
    other->setFocus();
    FocusWatcher watcher;
    edit->installEventFilter(&watcher);

    // A false flag succeeds without doing anything.
    EXPECT_EQ(widgets->SetFocus(edit, VARIANT_FALSE), S_OK);
    EXPECT_FALSE(edit->hasFocus()) << "focus is never taken or given by a false flag";

    HRESULT hr = E_UNEXPECTED;
    invoke_test::OnHostThread([&] { hr = widgets->SetFocus(edit, VARIANT_TRUE); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(edit->hasFocus());
    // The test body runs on the GUI thread, so the current thread is the one the event must have
    // arrived on, although a host thread made the call.
    EXPECT_EQ(watcher.thread.load(), QThread::currentThread()) << "the focus moved on the GUI thread";

    EXPECT_EQ(widgets->SetFocus(edit, VARIANT_TRUE), S_OK) << "already focused";

    // Never shown, so the focus cannot be given and the call must fail where it could otherwise
    // report an empty success.
    QWidget hidden;
    auto* never = new QLineEdit(&hidden);
    EXPECT_EQ(widgets->SetFocus(never, VARIANT_TRUE), E_FAIL) << "a widget without a window cannot be reached";
}

TEST_F(HelperTest, PointersThatAreNoLiveObjectAreRefused)
{
    struct NotAnObject {
        // Not null, so a simple null test would let it through, but not a readable address either.
        void* table = reinterpret_cast<void*>(0x20);
        void* data = nullptr;
    } plain;
    QTimer timer;
    auto* bogus = reinterpret_cast<QWidget*>(&plain);
    auto* notAWidget = reinterpret_cast<QWidget*>(&timer);
    for (QWidget* w : {bogus, notAWidget}) {
        SCOPED_TRACE(w == bogus ? "plain memory" : "an object that is no widget");
        // Refused calls leave numbers and flags as they were, so odd start values are used to show
        // any write. Pointer results behave differently: they are set to null.
        int n = -5;
        VARIANT_BOOL b = 7;
        EXPECT_EQ(widgets->IsVisible(w, &b), E_INVALIDARG);
        EXPECT_EQ(widgets->GetX(w, &n), E_INVALIDARG);
        EXPECT_EQ(widgets->GetScreenY(w, &n), E_INVALIDARG);
        EXPECT_EQ(widgets->IsEnabled(w, &b), E_INVALIDARG);
        EXPECT_EQ(widgets->SetFocus(w, VARIANT_TRUE), E_INVALIDARG);
        EXPECT_EQ(n, -5);
        EXPECT_EQ(b, 7);
        QWidget* out = reinterpret_cast<QWidget*>(1);
        // These two answer with a VARIANT_BOOL, so a refusal looks the same as finding nothing.
        EXPECT_EQ(widgets->ChildAt(w, 0, 0, &out), VARIANT_FALSE);
        EXPECT_EQ(out, nullptr);
        VARIANT list;
        VariantInit(&list);
        EXPECT_EQ(widgets->GetChildWidgets(w, &list), VARIANT_FALSE);
        EXPECT_EQ(list.vt, VT_EMPTY);
    }
    BSTR text = reinterpret_cast<BSTR>(1);
    auto* object = reinterpret_cast<QObject*>(&plain);
    // Here the text is cleared as well as the call refused, so a caller that ignores the result
    // does not go on to use a stale pointer.
    EXPECT_EQ(objects->GetClassName(object, &text), E_INVALIDARG);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(objects->GetObjectName(object, &text), E_INVALIDARG);
    EXPECT_EQ(objects->IsWidget(object), VARIANT_FALSE);
    // Starts as a valid meta-object for the same reason: the refusal has to replace it with null.
    const QMetaObject* mo = &QObject::staticMetaObject;
    EXPECT_EQ(objects->GetMetaObject(object, &mo), E_INVALIDARG);
    EXPECT_EQ(mo, nullptr);
    EXPECT_EQ(widgets->HasSameNameSibling(object), VARIANT_FALSE);
    HWND h = reinterpret_cast<HWND>(1);
    // The window handle lookup reports E_FAIL for anything that is no widget, where the calls
    // above give E_INVALIDARG.
    EXPECT_EQ(widgets->GetOwnWindow(object, &h), E_FAIL);
    EXPECT_EQ(h, nullptr);
}
