// Every event kind: subscribed from a host thread, triggered on the GUI
// thread, reported once, synchronously, with its value and record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "events_fixture.h"

using namespace eventstest;

namespace {

// Rows 1 and 2 share "beta" and row 3 has no text, so one list covers the three ways a row is
// named: row 0 by its text ("BSTR:alpha"), row 2 by its index because the text is shared ("I4:2"),
// row 3 by its index because there is no text ("I4:3").
QListWidget* MakeList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->addItems({"alpha", "beta", "beta", ""});
    // The scroll bar case expects this very name in its record, "viewport list viewport": the word
    // "viewport" followed by the object name. Change both together.
    list->viewport()->setObjectName("list viewport");
    return list;
}

// Columns 1 and 2 share "Size", so a cell in column 2 is recorded under "I4:2" while column 0
// gives "BSTR:Name". Both row labels are unique. The cells hold no items: rows and columns are
// named by the header labels.
QTableWidget* MakeTable(QWidget* parent)
{
    auto* table = new QTableWidget(2, 3, parent);
    table->setHorizontalHeaderLabels({"Name", "Size", "Size"});
    table->setVerticalHeaderLabels({"first", "second"});
    return table;
}

// Top-level "A" with children "x", "x"; an unnamed top-level item; columns "Col", "Col2".
QTreeWidget* MakeTree(QWidget* parent)
{
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderLabels({"Col", "Col2"});
    // An item built with a parent is owned by it, so the tree frees all four. The twins "x" can be
    // told apart only by their index under "A".
    auto* a = new QTreeWidgetItem(tree, QStringList{"A"});
    new QTreeWidgetItem(a, QStringList{"x"});
    new QTreeWidgetItem(a, QStringList{"x"});
    new QTreeWidgetItem(tree, QStringList{""});
    return tree;
}

// The cast is unchecked, so the object must be a tree from MakeTree; n is 0 or 1, the two twins
// under "A".
QTreeWidgetItem* ChildOfA(QObject* o, int n) { return static_cast<QTreeWidget*>(o)->topLevelItem(0)->child(n); }

// Presses the centre of a tab, in the tab bar's own coordinates. The tab rectangle depends on the
// layout, so the widget should be shown and its pending events processed first.
void PressTab(QTabWidget* tabs, int index)
{
    QTabBar* bar = tabs->tabBar();
    QMouseEvent press(QEvent::MouseButtonPress, bar->tabRect(index).center(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Delivery happens inside this call and the event is not taken over, so it can live on the
    // stack and the report is there when the call returns.
    QApplication::sendEvent(bar, &press);
}

// One row of the test: make builds a control below top, trigger raises a single event on it, and
// the remaining fields are what the sink must have received. The texts use the fixture's notation,
// a type tag and the value, such as "I4:5".
struct KindCase {
    const char* name;
    const GUID* kind;
    // May return an object deeper than a direct child of top, such as a table's header or a list's
    // scroll bar; the test loop treats those differently when it fills the layout.
    std::function<QObject*(QWidget* top)> make;
    // Casts the object down without a check, so it must match the type that make in the same row
    // returns.
    std::function<void(QObject*)> trigger;
    // Several rows share an event: a click and a double click on a list item differ only in extra,
    // "0" against "1".
    const GUID* eventId;
    QString value;
    QString extra;
};

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid. It holds only lambdas, GUID addresses and texts; no widget exists until a row's
// make runs.
const std::vector<KindCase>& KindCases()
{
    static const std::vector<KindCase> cases = {
        {"check box", &CheckBoxKind, [](QWidget* p) { return new QCheckBox("c", p); },
         [](QObject* o) { static_cast<QCheckBox*>(o)->click(); }, &CheckStateChangedEvent, "I4:1", "0"},
        {"tristate check box partly checked", &CheckBoxKind,
         [](QWidget* p) {
             auto* box = new QCheckBox("c", p);
             // The first click takes an unchecked tristate box to partly checked. The report says
             // 2 for that and 1 for fully checked, the reverse of Qt::CheckState, so the Qt number
             // must not be passed on as it is.
             box->setTristate(true);
             return box;
         },
         [](QObject* o) { static_cast<QCheckBox*>(o)->click(); }, &CheckStateChangedEvent, "I4:2", "0"},
        {"free slider", &SliderKindA, [](QWidget* p) { return new QSlider(p); },
         [](QObject* o) { static_cast<QSlider*>(o)->setValue(5); }, &SliderValueChangedEvent, "I4:5", "0"},
        {"scroll bar of a list view", &SliderKindB, [](QWidget* p) { return MakeList(p)->verticalScrollBar(); },
         [](QObject* o) {
             auto* bar = static_cast<QScrollBar*>(o);
             // Four short rows may leave nothing to scroll, and setValue clamps to the range, so
             // the range is widened first to let 7 through. The value stays 0 during that, so this
             // line adds no report of its own.
             bar->setRange(0, 50);
             bar->setValue(7);
         },
         &SliderValueChangedEvent, "I4:7", "viewport list viewport"},
        {"list item clicked", &ListWidgetKind, [](QWidget* p) { return MakeList(p); },
         [](QObject* o) {
             auto* list = static_cast<QListWidget*>(o);
             // The signal is emitted directly, which keeps the case free of mouse positions and
             // item geometry.
             emit list->clicked(list->model()->index(0, 0));
         },
         &ListItemClickedEvent, "BSTR:alpha", "0"},
        {"list item with a shared text double-clicked", &ListWidgetKind, [](QWidget* p) { return MakeList(p); },
         [](QObject* o) {
             auto* list = static_cast<QListWidget*>(o);
             // Row 2 is the second "beta". The text would fit row 1 as well, so the index must be
             // reported; the record's "1" marks the double click.
             emit list->doubleClicked(list->model()->index(2, 0));
         },
         &ListItemClickedEvent, "I4:2", "1"},
        {"list item without text", &ListWidgetKind, [](QWidget* p) { return MakeList(p); },
         [](QObject* o) {
             auto* list = static_cast<QListWidget*>(o);
             emit list->clicked(list->model()->index(3, 0));
         },
         &ListItemClickedEvent, "I4:3", "0"},
        {"table cell clicked", &TableWidgetKind, [](QWidget* p) { return MakeTable(p); },
         [](QObject* o) {
             auto* table = static_cast<QTableWidget*>(o);
             // Row 1 is reported through its vertical header label "second", and column 0 through
             // "Name".
             emit table->clicked(table->model()->index(1, 0));
         },
         &TableCellClickedEvent, "BSTR:second", "column BSTR:Name double 0"},
        {"table cell under a shared header double-clicked", &TableWidgetKind,
         [](QWidget* p) { return MakeTable(p); },
         [](QObject* o) {
             auto* table = static_cast<QTableWidget*>(o);
             // Column 2 shares its label "Size" with column 1, hence "column I4:2", while the row
             // is still named by text.
             emit table->doubleClicked(table->model()->index(0, 2));
         },
         &TableCellClickedEvent, "BSTR:first", "column I4:2 double 1"},
        {"second-level tree item known by its index", &TreeWidgetKind, [](QWidget* p) { return MakeTree(p); },
         [](QObject* o) { emit static_cast<QTreeWidget*>(o)->itemClicked(ChildOfA(o, 1), 1); },
         &TreeItemClickedEvent, "BSTR:A|[1]", "column BSTR:Col2 double 0"},
        {"unnamed top-level tree item double-clicked", &TreeWidgetKind, [](QWidget* p) { return MakeTree(p); },
         [](QObject* o) {
             auto* tree = static_cast<QTreeWidget*>(o);
             // The item's empty text cannot name it, so its top-level index 1 is the whole
             // identifier. A nested item is written as a path instead, as in "BSTR:A|[1]" for the
             // second "x" under "A".
             emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
         },
         &TreeItemClickedEvent, "I4:1", "column BSTR:Col double 1"},
        {"tree item expanded", &TreeWidgetKind, [](QWidget* p) { return MakeTree(p); },
         [](QObject* o) {
             auto* tree = static_cast<QTreeWidget*>(o);
             tree->expandItem(tree->topLevelItem(0));
         },
         &TreeItemExpandedEvent, "BSTR:A", "0"},
        {"tree item collapsed", &TreeWidgetKind,
         [](QWidget* p) {
             auto* tree = MakeTree(p);
             // Expanded before the test subscribes, so that the collapse has something to do and
             // the expansion is not reported.
             tree->expandItem(tree->topLevelItem(0));
             return tree;
         },
         [](QObject* o) {
             auto* tree = static_cast<QTreeWidget*>(o);
             tree->collapseItem(tree->topLevelItem(0));
         },
         &TreeItemCollapsedEvent, "BSTR:A", "0"},
        {"horizontal header section pressed", &HeaderViewKind,
         [](QWidget* p) { return MakeTable(p)->horizontalHeader(); },
         [](QObject* o) { emit static_cast<QHeaderView*>(o)->sectionPressed(0); }, &HeaderSectionClickedEvent,
         "BSTR:Name", "double 0 vertical 0 table"},
        {"vertical header section double-clicked", &HeaderViewKind,
         [](QWidget* p) { return MakeTable(p)->verticalHeader(); },
         [](QObject* o) { emit static_cast<QHeaderView*>(o)->sectionDoubleClicked(1); },
         &HeaderSectionClickedEvent, "BSTR:second", "double 1 vertical 1 table"},
        {"combo item activated", &ComboBoxKind,
         [](QWidget* p) {
             auto* combo = new QComboBox(p);
             combo->addItems({"x", "y", "y"});
             return combo;
         },
         [](QObject* o) { emit static_cast<QComboBox*>(o)->activated(0); }, &ComboItemActivatedEvent, "BSTR:x",
         "0"},
        {"combo item with a shared text activated", &ComboBoxKind,
         [](QWidget* p) {
             auto* combo = new QComboBox(p);
             // Items 1 and 2 are both "y", so activating item 2 must report "I4:2".
             combo->addItems({"x", "y", "y"});
             return combo;
         },
         [](QObject* o) { emit static_cast<QComboBox*>(o)->activated(2); }, &ComboItemActivatedEvent, "I4:2",
         "0"},
        {"combo box pressed while closed", &ComboBoxKind,
         [](QWidget* p) {
             auto* combo = new QComboBox(p);
             combo->addItems({"x"});
             return combo;
         },
         [](QObject* o) {
             auto* combo = static_cast<QComboBox*>(o);
             QMouseEvent press(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             // Opening the list concerns no particular item, so the expected value is EMPTY.
             QApplication::sendEvent(combo, &press);
         },
         &ComboDropDownOpenEvent, "EMPTY", "0"},
        {"checkable tool button", &ToolButtonKind,
         [](QWidget* p) {
             auto* button = new QToolButton(p);
             // A tool button that cannot be checked reports nothing, so the case needs this. The
             // click turns it on, and -1 is VARIANT_TRUE.
             button->setCheckable(true);
             return button;
         },
         [](QObject* o) { static_cast<QToolButton*>(o)->click(); }, &ToolButtonClickedEvent, "BOOL:-1", "0"},
        {"tab pressed", &TabWidgetKind,
         [](QWidget* p) {
             auto* tabs = new QTabWidget(p);
             // The ampersand only marks the shortcut letter and must be gone from the reported
             // "One". This first tab is also the current one, so pressing it changes no page: the
             // report has to come from the press itself.
             tabs->addTab(new QWidget, "&One");
             tabs->addTab(new QWidget, "Two");
             return tabs;
         },
         [](QObject* o) { PressTab(static_cast<QTabWidget*>(o), 0); }, &TabClickedEvent, "BSTR:One", "0"},
        {"spin box", &SpinBoxKind, [](QWidget* p) { return new QSpinBox(p); },
         [](QObject* o) { static_cast<QSpinBox*>(o)->setValue(42); }, &ValueChangedEvent, "I4:42", "0"},
        {"double spin box", &DoubleSpinBoxKind, [](QWidget* p) { return new QDoubleSpinBox(p); },
         [](QObject* o) { static_cast<QDoubleSpinBox*>(o)->setValue(2.5); }, &ValueChangedEvent, "R8:2.5", "0"},
        {"date-time edit", &DateTimeEditKind, [](QWidget* p) { return new QDateTimeEdit(p); },
         [](QObject* o) {
             // The expected text puts the month first and uses a 12-hour clock: 18:00:30 becomes
             // 6:00:30 PM.
             static_cast<QDateTimeEdit*>(o)->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(18, 0, 30)));
         },
         &ValueChangedEvent, "BSTR:1/1/2000 6:00:30 PM", "0"},
        {"calendar", &CalendarWidgetKind, [](QWidget* p) { return new QCalendarWidget(p); },
         [](QObject* o) { static_cast<QCalendarWidget*>(o)->setSelectedDate(QDate(2001, 2, 3)); },
         &CalendarSelectionChangedEvent, "BSTR:2/3/2001", "0"},
    };
    return cases;
}

}  // namespace

// The ASSERT lines leave the whole test, so the rows after a failing one are not run; a failed
// EXPECT lets the loop go on.
TEST_F(EventsTest, EveryKindReportsOnceOnTheGuiThreadWithItsValueAndRecord)
{
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        // A fresh parent for each row: its destructor deletes the row's controls at the end of the
        // pass.
        QWidget top;
        auto* layout = new QVBoxLayout(&top);
        QObject* object = c.make(&top);
        // Adding a widget to a layout reparents it. The scroll bar and the headers belong to a
        // list or table inside top and must stay there, so only direct children are laid out.
        if (object->isWidgetType() && static_cast<QWidget*>(object)->parentWidget() == &top)
            layout->addWidget(static_cast<QWidget*>(object));
        top.resize(400, 300);
        top.show();
        // Lets the show and layout events run before subscribing, so that geometry such as tab
        // rectangles is settled.
        QCoreApplication::processEvents();

        ASSERT_EQ(SubscribeFromHost(object, *c.kind), S_OK);
        // Drops whatever arrived before the trigger, so the count below belongs to the trigger
        // alone.
        sink->Take();
        c.trigger(object);
        // No events are processed between the trigger and this line, so a report that was merely
        // posted for later would be missing here.
        const std::vector<Report> reports = sink->Take();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].sender, object);
        EXPECT_EQ(reports[0].kind, *c.kind);
        EXPECT_EQ(reports[0].eventId, *c.eventId);
        EXPECT_EQ(reports[0].value.toStdString(), c.value.toStdString());
        EXPECT_EQ(reports[0].extra.toStdString(), c.extra.toStdString());
        // The subscription came from a host thread, yet the report must arrive on this one, where
        // the control lives.
        EXPECT_EQ(reports[0].thread, std::this_thread::get_id());
        // Ends the subscription while the control still exists, so its destruction at the end of
        // the pass happens without a listener.
        EXPECT_EQ(notifier->UnsubscribeAll(), S_OK);
    }
}
