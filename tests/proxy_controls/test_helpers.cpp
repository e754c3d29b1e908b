// What each helper reports and changes, called on the GUI thread.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <string>

#include "controls_fixture.h"

using namespace controlstest;

namespace {

// ---------------------------------------------------------------- the frame
TEST(ControlsHelper, EachHelperIsItsOwnObject)
{
    // The test borrows this pointer: it releases managerIdentity, which it queried itself, but not
    // manager.
    IUnknown* manager = Manager();
    ASSERT_NE(manager, nullptr);
    void* p = nullptr;
    // A shared interface is reached only through a helper that has it.
    EXPECT_EQ(manager->QueryInterface(IID_IkvQtRectProviderHelper, &p), E_NOINTERFACE);
    // p started out null, so this shows that the refused query stored no pointer in it.
    EXPECT_EQ(p, nullptr);

    // Helper releases its reference in its destructor, so a failing ASSERT that leaves the test
    // early does not leak it.
    Helper<IkvQtCheckBoxHelper> checkBox;
    ASSERT_EQ(checkBox.hr, S_OK);
    // Starts null because the query below is only an EXPECT: the test goes on after a failure, and
    // the later release depends on this pointer.
    IkvQtRectProviderHelper* rect = nullptr;
    EXPECT_EQ(checkBox->QueryInterface(IID_IkvQtRectProviderHelper, reinterpret_cast<void**>(&rect)), S_OK);
    // COM identity is decided by the IUnknown pointer alone. One object may show a different
    // address for each interface, so comparing other interface pointers would prove nothing.
    IUnknown* identity = nullptr;
    ASSERT_EQ(checkBox->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    IUnknown* managerIdentity = nullptr;
    ASSERT_EQ(manager->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&managerIdentity)), S_OK);
    EXPECT_NE(identity, managerIdentity);
    // Nothing leads back to the manager from a helper.
    EXPECT_EQ(checkBox->QueryInterface(IID_IkvQtObjectsManager, &p), E_NOINTERFACE);
    // Nor does one helper lead to another: the way from check box to line edit goes through the
    // manager.
    EXPECT_EQ(checkBox->QueryInterface(IID_IkvQtLineEditHelper, &p), E_NOINTERFACE);
    if (rect) rect->Release();
    identity->Release();
    managerIdentity->Release();

    // Two queries for one interface reach one helper object.
    Helper<IkvQtComboBoxHelper> first, second;
    // Both references are held at this moment, so equal addresses cannot come from a freed
    // object's memory being used again.
    EXPECT_EQ(first.get(), second.get());

    // These are the interfaces the manager answers directly. The shared ones tested after the loop
    // have to be asked of a helper instead.
    const IID answered[] = {IID_IkvQtControlHelper,     IID_IkvQtCheckBoxHelper,       IID_IkvQtCalendarWidgetHelper,
                            IID_IkvQtLineEditHelper,    IID_IkvQtScrollAreaHelper,     IID_IkvQtComboBoxHelper,
                            IID_IkvQtToolButtonHelper,  IID_IkvQtTabWidgetHelper,      IID_IkvQtSpinBoxHelper,
                            IID_IkvQtDoubleSpinBoxHelper, IID_IkvQtDateTimeEditHelper, IID_IkvQtTextEditHelper,
                            IID_IkvQtRadioButtonHelper};
    for (const IID& iid : answered) {
        IUnknown* helper = nullptr;
        EXPECT_EQ(manager->QueryInterface(iid, reinterpret_cast<void**>(&helper)), S_OK);
        // A successful query adds a reference, which has to be given back in each round.
        if (helper) helper->Release();
    }
    // The stepping interface belongs to the spin box and date-time edit helpers, so the manager
    // refuses it just as it refused the rectangle provider.
    EXPECT_EQ(manager->QueryInterface(IID_IkvQtBaseSpinBoxHelper, &p), E_NOINTERFACE);
    EXPECT_EQ(manager->QueryInterface(IID_IkvQtViewPortProviderHelper, &p), E_NOINTERFACE);
}

// The host's pointers are checked before use: never a fault.
TEST(ControlsHelper, BadPointersAreRefused)
{
    // What Get returns is not released in these tests, unlike the pointers they obtain through
    // QueryInterface.
    IkvQtSpinBoxHelper* spin = Get<IkvQtSpinBoxHelper>();
    ASSERT_NE(spin, nullptr);
    QSpinBox box;
    QLabel label;
    // The 7 is a marker: it must survive all the refused calls below, up to the check that out is
    // still 7.
    int out = 7;
    // Readable memory whose first word, where an object keeps its virtual table pointer, is null.
    // A test for readability alone would let it pass.
    long long zeros[4] = {};
    EXPECT_EQ(spin->GetValue(nullptr, &out), E_POINTER);
    EXPECT_EQ(spin->GetValue(reinterpret_cast<QWidget*>(zeros), &out), E_POINTER);  // no virtual table
    // An address this low is not null but is not mapped either, so a plain null check would miss
    // it.
    EXPECT_EQ(spin->GetValue(reinterpret_cast<QWidget*>(uintptr_t(0x10)), &out), E_POINTER);
    // Fakes an object one level deeper: fake points to table, both are readable, and only the
    // first function address, 0x18, gives it away.
    const void* table[4] = {reinterpret_cast<void*>(uintptr_t(0x18)), nullptr, nullptr, nullptr};
    const void* fake[2] = {table, nullptr};  // readable, with a table whose first entry is no code
    EXPECT_EQ(spin->GetValue(reinterpret_cast<QWidget*>(fake), &out), E_POINTER);
    // A live widget of the wrong class gets E_INVALIDARG, so callers can tell it from a pointer
    // that is no object at all, which gets E_POINTER.
    EXPECT_EQ(spin->GetValue(&label, &out), E_INVALIDARG);  // not a spin box
    EXPECT_EQ(spin->SetValue(&label, 3), E_INVALIDARG);
    EXPECT_EQ(out, 7);
    // From here the widget is good and the output pointer is the bad one: null, then unmapped,
    // then readable but not writable.
    EXPECT_EQ(spin->GetValue(&box, nullptr), E_POINTER);
    EXPECT_EQ(spin->GetValue(&box, reinterpret_cast<int*>(uintptr_t(0x10))), E_POINTER);
    // A string literal can be read, so this is refused only if the helper checks that the output
    // can be written.
    EXPECT_EQ(spin->GetValue(&box, reinterpret_cast<int*>(const_cast<char*>(u8"read-only text"))), E_POINTER);

    QLineEdit edit;
    // A BSTR keeps its length in the bytes before its first character, so a bad one has to be
    // caught before its length is asked for.
    BSTR bad = reinterpret_cast<BSTR>(uintptr_t(0x20));
    EXPECT_EQ(Get<IkvQtLineEditHelper>()->SetText(&edit, bad), E_POINTER);
    EXPECT_EQ(Get<IkvQtLineEditHelper>()->SetText(&edit, nullptr), S_OK);  // NULL is the empty text
}

// ---------------------------------------------------------------- simple controls
TEST(CheckBoxHelper, StatesInBothDirections)
{
    IkvQtCheckBoxHelper* helper = Get<IkvQtCheckBoxHelper>();
    QCheckBox box("box");
    box.setTristate(true);
    // The helper's numbers are not Qt's: Qt has 1 for partially checked and 2 for checked, the
    // helper the reverse, so a plain cast would swap them. Values outside 0 to 2 uncheck the box.
    // The 3 follows a partially checked state and the -1 a checked one, so both have something to
    // change.
    const struct {
        int set;
        Qt::CheckState qt;
        int get;
    } cases[] = {{1, Qt::Checked, 1}, {2, Qt::PartiallyChecked, 2}, {0, Qt::Unchecked, 0},
                 {2, Qt::PartiallyChecked, 2}, {3, Qt::Unchecked, 0}, {1, Qt::Checked, 1}, {-1, Qt::Unchecked, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(helper->SetCheckState(&box, c.set), S_OK) << c.set;
        EXPECT_EQ(box.checkState(), c.qt) << c.set;
        // No state is -5, so a call that returned S_OK without writing would show up.
        int state = -5;
        EXPECT_EQ(helper->GetCheckState(&box, &state), S_OK);
        EXPECT_EQ(state, c.get) << c.set;
    }
    // VARIANT_TRUE is -1, not 1, so the tests compare with the constant instead of testing for
    // non-zero.
    VARIANT_BOOL tristate = VARIANT_FALSE;
    EXPECT_EQ(helper->IsTristate(&box, &tristate), S_OK);
    EXPECT_EQ(tristate, VARIANT_TRUE);
}

// Works out each indicator rectangle a second time from the widget's style, maps it to the
// top-level window and adds the frame offset, then compares it with the helper's answer.
TEST(CheckBoxHelper, IndicatorRectIsTheStylesClickRect)
{
    Window window;
    auto* box = window.Add(new QCheckBox("box"));
    box->move(20, 30);
    auto* radio = window.Add(new QRadioButton("radio"));
    radio->move(20, 80);
    const struct {
        QAbstractButton* button;
        QStyle::SubElement element;
        IkvQtRectProviderHelper* helper;
    } cases[] = {
        {box, QStyle::SE_CheckBoxClickRect, nullptr},
        {radio, QStyle::SE_RadioButtonClickRect, nullptr},
    };
    IkvQtRectProviderHelper* boxRect = nullptr;
    IkvQtRectProviderHelper* radioRect = nullptr;
    Get<IkvQtCheckBoxHelper>()->QueryInterface(IID_IkvQtRectProviderHelper, reinterpret_cast<void**>(&boxRect));
    Get<IkvQtRadioButtonHelper>()->QueryInterface(IID_IkvQtRectProviderHelper, reinterpret_cast<void**>(&radioRect));
    // Both pointers are used without further checks and released at the end, so the test stops
    // here if either query failed.
    ASSERT_TRUE(boxRect && radioRect);
    // Same order as cases, because i picks the button and its helper together.
    IkvQtRectProviderHelper* helpers[] = {boxRect, radioRect};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton option;
        // Copies the button's size, state and font into the option. The style is given no widget
        // below, so it has only the option to go by.
        option.initFrom(cases[i].button);
        const QRect expected = cases[i].button->style()->subElementRect(cases[i].element, &option, nullptr);
        // geometry leaves out the window frame and frameGeometry includes it, so the difference is
        // the left border and the title bar. With geometry at (108, 130) and the frame at (100,
        // 100) it is (8, 30), and content point (20, 30) becomes (28, 60).
        const QPoint frame(window.top.geometry().topLeft() - window.top.frameGeometry().topLeft());
        int handle = 0, x = 0, y = 0, width = 0, height = 0;
        EXPECT_EQ(helpers[i]->GetIndicatorRect(cases[i].button, 0, &handle, &x, &y, &width, &height), S_OK);
        // winId is as wide as a pointer but the output is an int, so only the low 32 bits are
        // compared.
        EXPECT_EQ(handle, int(window.top.winId() & 0xFFFFFFFFu));
        EXPECT_EQ(QPoint(x, y), cases[i].button->mapTo(&window.top, expected.topLeft()) + frame);
        EXPECT_EQ(QSize(width, height), expected.size());
    }
    boxRect->Release();
    radioRect->Release();
    radio->setChecked(true);
    VARIANT_BOOL checked = VARIANT_FALSE;
    EXPECT_EQ(Get<IkvQtRadioButtonHelper>()->IsChecked(radio, &checked), S_OK);
    EXPECT_EQ(checked, VARIANT_TRUE);
}

// Checks that selection ends are exclusive, that "no selection" is -1 at both ends, and that the
// password character depends on the echo mode.
TEST(LineEditHelper, SelectionEndsAndPasswordCharacter)
{
    IkvQtLineEditHelper* helper = Get<IkvQtLineEditHelper>();
    QLineEdit edit("abcdefgh");
    // The end is start plus length: 2 and 3 give 5, the position after "e".
    const struct {
        int start, length;  // length 0: no selection
        int wantStart, wantEnd;
        const char16_t* selected;
    } selections[] = {{2, 3, 2, 5, u"cde"}, {0, 8, 0, 8, u"abcdefgh"}, {4, 0, -1, -1, u""}};
    for (const auto& s : selections) {
        if (s.length)
            edit.setSelection(s.start, s.length);
        else {
            // With the cursor at 4 and nothing selected the helper must still answer -1, so the
            // cursor position must not pass for a selection start.
            edit.deselect();
            edit.setCursorPosition(s.start);
        }
        int start = 0, end = 0;
        // A new OutBstr in each round frees the string just returned. Reusing one would overwrite
        // the pointer and leak the earlier string.
        OutBstr text;
        EXPECT_EQ(helper->GetSelectionStart(&edit, &start), S_OK);
        EXPECT_EQ(helper->GetSelectionEnd(&edit, &end), S_OK);
        EXPECT_EQ(helper->GetSelectedText(&edit, &text), S_OK);
        EXPECT_EQ(start, s.wantStart);
        EXPECT_EQ(end, s.wantEnd);
        EXPECT_EQ(Text(text.b), std::u16string(s.selected));
    }

    // Only the modes that can show a mask have a password character. NoEcho shows nothing, so it
    // gives a null BSTR, as Normal does.
    const struct {
        QLineEdit::EchoMode mode;
        bool star;
    } modes[] = {{QLineEdit::Normal, false}, {QLineEdit::NoEcho, false}, {QLineEdit::Password, true},
                 {QLineEdit::PasswordEchoOnEdit, true}};
    for (const auto& m : modes) {
        edit.setEchoMode(m.mode);
        OutBstr star;
        EXPECT_EQ(helper->GetPasswordChar(&edit, &star), S_OK);
        if (m.star)
            EXPECT_EQ(Text(star.b), u"*") << m.mode;
        else
            EXPECT_EQ(star.b, nullptr) << m.mode;
    }

    // Above the eight characters already there, since a smaller limit would cut the text that is
    // read back below.
    edit.setMaxLength(12);
    edit.setReadOnly(true);
    int maxLength = 0;
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    OutBstr text;
    EXPECT_EQ(helper->GetMaxLength(&edit, &maxLength), S_OK);
    EXPECT_EQ(helper->IsReadOnly(&edit, &readOnly), S_OK);
    EXPECT_EQ(helper->GetText(&edit, &text), S_OK);
    EXPECT_EQ(maxLength, 12);
    EXPECT_EQ(readOnly, VARIANT_TRUE);
    // The loop left the edit in PasswordEchoOnEdit, so this also shows that the real text is
    // returned and not the mask.
    EXPECT_EQ(Text(text.b), u"abcdefgh");
}

// Selects across a paragraph break, then clears the selection, and checks the positions and the
// text each time.
TEST(TextEditHelper, ParagraphsJoinWithNewLineAndEmptySelectionIsMinusOne)
{
    IkvQtTextEditHelper* helper = Get<IkvQtTextEditHelper>();
    QTextEdit edit;
    edit.setPlainText("first\nsecond");
    // textCursor returns a copy, so a change to it reaches the edit only through setTextCursor.
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(2);
    // KeepAnchor leaves the anchor at 2 and moves only the cursor. "first" fills positions 0 to 4
    // and the break is 5, so 2 to 9 covers "rst", the break and "sec".
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    OutBstr selected;
    int start = 0, end = 0;
    EXPECT_EQ(helper->GetSelectedText(&edit, &selected), S_OK);
    // Qt marks the break in a cursor's selected text with U+2029, which has to reach the host as a
    // new line.
    EXPECT_EQ(Text(selected.b), u"rst\nsec");
    EXPECT_EQ(helper->GetSelectionStart(&edit, &start), S_OK);
    EXPECT_EQ(helper->GetSelectionEnd(&edit, &end), S_OK);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 9);

    cursor.clearSelection();
    // Without KeepAnchor the anchor moves along, so nothing is selected. start and end still hold
    // 2 and 9, so the -1 values below must really have been written.
    cursor.setPosition(4);
    edit.setTextCursor(cursor);
    EXPECT_EQ(helper->GetSelectionStart(&edit, &start), S_OK);
    EXPECT_EQ(helper->GetSelectionEnd(&edit, &end), S_OK);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);

    OutBstr text;
    EXPECT_EQ(helper->GetText(&edit, &text), S_OK);
    EXPECT_EQ(Text(text.b), u"first\nsecond");
}

// Sets, clamps and steps each kind of spin box, and checks that the integer helper refuses a
// double one.
TEST(SpinBoxHelpers, RangesAndStepping)
{
    QSpinBox spin;
    spin.setRange(-5, 5);
    spin.setSingleStep(2);
    int value = 0, low = 0, high = 0;
    EXPECT_EQ(Get<IkvQtSpinBoxHelper>()->SetValue(&spin, 99), S_OK);  // Qt clamps
    EXPECT_EQ(Get<IkvQtSpinBoxHelper>()->GetValue(&spin, &value), S_OK);
    EXPECT_EQ(Get<IkvQtSpinBoxHelper>()->GetMinimum(&spin, &low), S_OK);
    EXPECT_EQ(Get<IkvQtSpinBoxHelper>()->GetMaximum(&spin, &high), S_OK);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(low, -5);
    EXPECT_EQ(high, 5);
    // Steps are counted from the clamped value: 5 - 2 * 2 = 1.
    EXPECT_EQ(BaseSpin()->StepBy(&spin, -2), S_OK);  // two single steps of 2
    EXPECT_EQ(spin.value(), 1);

    QDoubleSpinBox real;
    real.setRange(0.5, 9.5);
    double d = 0;
    // 2.25 has an exact binary form and fits the box's default two decimals, so it can be compared
    // for equality.
    EXPECT_EQ(Get<IkvQtDoubleSpinBoxHelper>()->SetValue(&real, 2.25), S_OK);
    EXPECT_EQ(Get<IkvQtDoubleSpinBoxHelper>()->GetValue(&real, &d), S_OK);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(Get<IkvQtDoubleSpinBoxHelper>()->GetMaximum(&real, &d), S_OK);
    EXPECT_EQ(d, 9.5);
    // Both classes derive from QAbstractSpinBox but not from each other, so a check for the common
    // base would wrongly accept this one.
    EXPECT_EQ(Get<IkvQtSpinBoxHelper>()->GetValue(&real, &value), E_INVALIDARG);  // wrong kind of spin box

    // The date-time edit steps through the same interface, by its own rule (its current section).
    IkvQtBaseSpinBoxHelper* dateStep = nullptr;
    Get<IkvQtDateTimeEditHelper>()->QueryInterface(IID_IkvQtBaseSpinBoxHelper, reinterpret_cast<void**>(&dateStep));
    ASSERT_NE(dateStep, nullptr);
    QDateEdit date(QDate(2000, 1, 1));
    date.setDisplayFormat("yyyy-MM-dd");
    // The current section decides what a step means: with the year chosen, 3 steps lead from 2000
    // to 2003.
    date.setCurrentSection(QDateTimeEdit::YearSection);
    EXPECT_EQ(dateStep->StepBy(&date, 3), S_OK);
    EXPECT_EQ(date.date(), QDate(2003, 1, 1));
    dateStep->Release();
}

// Compares the helper's answers with Qt's own scroll bars, one direction at a time.
TEST(ScrollAreaHelper, BarsOfBothDirections)
{
    IkvQtScrollAreaHelper* helper = Get<IkvQtScrollAreaHelper>();
    Window window;
    auto* area = window.Add(new QScrollArea);
    auto* content = new QWidget;
    // Wider than the 200 by 150 area but lower, so only the horizontal bar has a range.
    content->resize(1000, 50);
    area->setWidget(content);
    area->resize(200, 150);
    // Lets the resize and layout events run, since the bars' ranges are read right after.
    Pump(20);

    // The flag 1 is not VARIANT_TRUE but must still choose the vertical bar: here every non-zero
    // value counts as true.
    for (VARIANT_BOOL vertical : {VARIANT_FALSE, VARIANT_TRUE, VARIANT_BOOL(1)}) {
        QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        QScrollBar* got = nullptr;
        int pos = 0, low = 0, high = 0;
        VARIANT_BOOL visible = VARIANT_FALSE;
        EXPECT_EQ(helper->GetScrollBar(area, vertical, &got), S_OK);
        EXPECT_EQ(got, bar);
        EXPECT_EQ(helper->SetScrollPos(area, vertical, 30), S_OK);
        EXPECT_EQ(helper->GetScrollPos(area, vertical, &pos), S_OK);
        EXPECT_EQ(helper->GetScrollMin(area, vertical, &low), S_OK);
        EXPECT_EQ(helper->GetScrollMax(area, vertical, &high), S_OK);
        EXPECT_EQ(helper->IsScrollBarVisible(area, vertical, &visible), S_OK);
        // Compared with the bar and not with 30, because the vertical bar has no range and clamps
        // 30 to 0.
        EXPECT_EQ(pos, bar->value());
        EXPECT_EQ(low, bar->minimum());
        EXPECT_EQ(high, bar->maximum());
        EXPECT_EQ(visible, bar->isVisible() ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Still 30 after two vertical rounds, so those did not move the horizontal bar.
    EXPECT_EQ(area->horizontalScrollBar()->value(), 30);
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);  // nothing to scroll vertically
}

// Covers which child menu counts as a widget's popup menu, then the parent, the enabled state and
// the visibility of points.
TEST(ControlHelper, PopupMenuParentEnabledAndVisiblePoints)
{
    IkvQtControlHelper* helper = Get<IkvQtControlHelper>();
    QMenu* menu = nullptr;

    QWidget owner;
    auto* first = new QMenu(&owner);
    // A second menu, so that the answer must be the first child and not just any.
    new QMenu(&owner);
    EXPECT_EQ(helper->GetPopupMenu(&owner, &menu), S_OK);
    EXPECT_EQ(menu, first);

    QMenu alone;
    new QMenu(&alone);
    // Set to a valid menu beforehand, so the null expected below must have been written by the
    // call.
    menu = first;
    EXPECT_EQ(helper->GetPopupMenu(&alone, &menu), S_OK);  // a menu has no popup menu
    EXPECT_EQ(menu, nullptr);

    QMenuBar bar;
    // addMenu gives the bar a titled child menu, which must be passed over. The untitled one added
    // later is found although it comes second.
    bar.addMenu("&File");
    menu = first;
    EXPECT_EQ(helper->GetPopupMenu(&bar, &menu), S_OK);  // only titled menus: none
    EXPECT_EQ(menu, nullptr);
    auto* context = new QMenu(&bar);
    EXPECT_EQ(helper->GetPopupMenu(&bar, &menu), S_OK);
    EXPECT_EQ(menu, context);

    Window window;
    auto* child = window.Add(new QWidget);
    child->setGeometry(10, 20, 100, 50);
    QWidget* parent = nullptr;
    EXPECT_EQ(helper->GetParentWidget(child, &parent), S_OK);
    EXPECT_EQ(parent, &window.top);
    child->setEnabled(false);
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(helper->IsEnabled(child, &enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);

    // Points in the child's own coordinates, or relative to the window's frame.
    const QPoint frame(window.top.geometry().topLeft() - window.top.frameGeometry().topLeft());
    // The child covers (10, 20) to (110, 70) in the window. A null reference means the child's own
    // coordinates, where x = 150 lies beyond its width of 100. Relative to the window, (15, 25) is
    // (5, 5) in the child, while (5, 5) is (-5, -15) and so outside.
    const struct {
        QWidget* reference;
        QPoint point;
        bool visible;
    } points[] = {
        {nullptr, {5, 5}, true},   {child, {5, 5}, true},     {nullptr, {150, 5}, false},
        {&window.top, QPoint(15, 25) + frame, true}, {&window.top, QPoint(5, 5) + frame, false},
    };
    for (const auto& p : points) {
        VARIANT_BOOL visible = VARIANT_FALSE;
        EXPECT_EQ(helper->IsPointVisible(child, p.reference, p.point.x(), p.point.y(), &visible), S_OK);
        EXPECT_EQ(visible, p.visible ? VARIANT_TRUE : VARIANT_FALSE) << p.point.x() << "," << p.point.y();
    }
}

// ---------------------------------------------------------------- dates
TEST(CalendarHelper, DatesCrossAsAutomationDates)
{
    IkvQtCalendarWidgetHelper* helper = Get<IkvQtCalendarWidgetHelper>();
    QCalendarWidget calendar;
    // A calendar selects only dates within its range, so the maximum is set to let the last case
    // through.
    calendar.setMaximumDate(QDate(9999, 12, 31));
    DATE value = 0;
    // A DATE counts days from 30 December 1899: 36526 is 1 January 2000 and 2958465 is 31 December
    // 9999. The fraction is the time of day, which a calendar drops, so 36526.75 comes back as
    // 36526.
    const struct {
        DATE set;
        DATE get;
    } cases[] = {{36526.0, 36526.0}, {36526.75, 36526.0}, {2958465.0, 2958465.0}, {36892.25, 36892.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(helper->SetSelectedDate(&calendar, c.set), S_OK) << c.set;
        EXPECT_EQ(helper->GetSelectedDate(&calendar, &value), S_OK);
        EXPECT_EQ(value, c.get) << c.set;
    }
    EXPECT_EQ(helper->GetMaximumDate(&calendar, &value), S_OK);
    EXPECT_EQ(value, 2958465.0);
    // One day past the last DATE. The call still succeeds, so a host has to look for -1 and not
    // for a failure code.
    calendar.setMaximumDate(QDate(10000, 1, 1));
    EXPECT_EQ(helper->GetMaximumDate(&calendar, &value), S_OK);
    EXPECT_EQ(value, -1.0);  // beyond what a DATE holds
    calendar.setMinimumDate(QDate(2000, 1, 1));
    EXPECT_EQ(helper->GetMinimumDate(&calendar, &value), S_OK);
    EXPECT_EQ(value, 36526.0);

    // Connected only now, so the earlier valid changes are not counted and any hit comes from a
    // refused date.
    SignalRecorder recorder;
    QObject::connect(&calendar, SIGNAL(selectionChanged()), &recorder, SLOT(hit()));
    const QDate before = calendar.selectedDate();
    // 2958466 is the first day past the limit, and the other two lie far out on either side.
    for (DATE invalid : {2958466.0, 1e9, -1e9}) EXPECT_EQ(helper->SetSelectedDate(&calendar, invalid), E_INVALIDARG);
    EXPECT_EQ(calendar.selectedDate(), before);
    EXPECT_EQ(recorder.count.load(), 0);

    QObject* viewport = nullptr;
    IkvQtViewPortProviderHelper* view = nullptr;
    helper->QueryInterface(IID_IkvQtViewPortProviderHelper, reinterpret_cast<void**>(&view));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewPort(&calendar, 7, &viewport), S_OK);  // part ignored
    // The day grid is a table view inside the calendar, and its viewport is the widget that
    // receives the mouse.
    EXPECT_EQ(viewport, calendar.findChild<QTableView*>()->viewport());
    view->Release();
}

// Sends values both ways, then checks that fractions of a second are cut, that a refused date
// changes nothing, and that the range limits come back.
TEST(DateTimeEditHelper, ValuesToWholeSecondsAndInvalidDatesRefused)
{
    IkvQtDateTimeEditHelper* helper = Get<IkvQtDateTimeEditHelper>();
    QDateTimeEdit edit;
    // Wide enough for every value set below, and itself read back as the minimum and maximum.
    edit.setDateTimeRange(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    DATE value = 0;
    // Halves and quarters of a day are exact in binary, so they come back equal: .5 is 12:00 and
    // .75 is 18:00.
    for (DATE d : {36526.0, 36526.5, 36526.75, 2958465.0}) {
        EXPECT_EQ(helper->SetDateTime(&edit, d), S_OK) << d;
        EXPECT_EQ(helper->GetDateTime(&edit, &value), S_OK);
        EXPECT_EQ(value, d);
    }
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(9999, 12, 31), QTime(0, 0)));
    edit.setDateTime(QDateTime(QDate(2000, 1, 1), QTime(12, 0, 0, 700)));
    EXPECT_EQ(helper->GetDateTime(&edit, &value), S_OK);
    // Cut, not rounded: 700 ms rounded up would give 12:00:01, which is 1/86400 more.
    EXPECT_EQ(value, 36526.5);  // milliseconds do not cross

    SignalRecorder recorder;
    QObject::connect(&edit, SIGNAL(dateTimeChanged(QDateTime)), &recorder, SLOT(hit()));
    EXPECT_EQ(helper->SetDateTime(&edit, 1e9), E_INVALIDARG);
    EXPECT_EQ(recorder.count.load(), 0);
    // The 700 ms are still there, so the refused call did not write back a value cut to seconds.
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2000, 1, 1), QTime(12, 0, 0, 700)));

    EXPECT_EQ(helper->GetMinimumDateTime(&edit, &value), S_OK);
    EXPECT_EQ(value, 2.0);  // 1 January 1900
    EXPECT_EQ(helper->GetMaximumDateTime(&edit, &value), S_OK);
    // 86399/86400 has no exact binary form, hence the tolerance, which is less than a tenth of a
    // millisecond.
    EXPECT_NEAR(value, 2958465.0 + 86399.0 / 86400.0, 1e-9);  // 31 December 9999, 23:59:59

    // No calendar popup made yet: no viewport, and no failure.
    IkvQtViewPortProviderHelper* view = nullptr;
    helper->QueryInterface(IID_IkvQtViewPortProviderHelper, reinterpret_cast<void**>(&view));
    ASSERT_NE(view, nullptr);
    // Points at a real object first, so that null can only be the helper's own answer.
    QObject* calendar = &edit;
    edit.setCalendarPopup(true);
    EXPECT_EQ(view->GetViewPort(&edit, 0, &calendar), S_OK);
    EXPECT_EQ(calendar, nullptr);
    view->Release();
}

}  // namespace
