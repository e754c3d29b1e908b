// Mouse presses seen through the event filters: which presses on a combo box
// or a tab bar make an event.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>

#include "events_fixture.h"

using namespace eventstest;

namespace {

// sendEvent delivers synchronously, so the event filters on the target have run and the sink can
// be read as soon as this returns. The position is in the target's own coordinates.
void Press(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Asks the style where it draws the arrow instead of assuming a place. initFrom copies the combo's
// current rectangle, so call this after the combo has its final size; the result is in the
// coordinates Press takes.
QPoint ArrowCentre(QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, nullptr)
        .center();
}

}  // namespace

TEST_F(EventsTest, ComboPressesThatOpenOrCloseTheList)
{
    struct Case {
        const char* name;
        bool editable;
        int items;
        bool enabled;
        bool onArrow;
        Qt::MouseButton button;
        // An empty string stands for no event; the loop tells the two apart by the first
        // character.
        const char* expected;  // "open", "" for no event
    };
    // The rows vary whether the combo is editable, filled and enabled, where the press lands and
    // which button it uses. The first two expect an open event; the other four expect silence.
    const Case cases[] = {
        {"non-editable, anywhere", false, 2, true, false, Qt::LeftButton, "open"},
        {"editable, on the arrow", true, 2, true, true, Qt::LeftButton, "open"},
        {"editable, in the text", true, 2, true, false, Qt::LeftButton, ""},
        {"no items", false, 0, true, true, Qt::LeftButton, ""},
        {"disabled", false, 2, false, true, Qt::LeftButton, ""},
        {"right button", false, 2, true, true, Qt::RightButton, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox combo;
        combo.setEditable(c.editable);
        for (int i = 0; i < c.items; ++i) combo.addItem(QString::number(i));
        combo.setEnabled(c.enabled);
        // At 200 by 30, the point (5, 15) used below lies at the left edge, halfway down, well
        // away from an arrow at the right end.
        combo.resize(200, 30);
        combo.show();
        ASSERT_EQ(SubscribeFromHost(&combo, ComboBoxKind), S_OK);
        Press(&combo, c.onArrow ? ArrowCentre(&combo) : QPoint(5, 15), c.button);
        const std::vector<Report> reports = sink->Take();
        if (*c.expected) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].eventId, ComboDropDownOpenEvent);
            EXPECT_EQ(reports[0].value.toStdString(), "EMPTY");
        } else {
            EXPECT_TRUE(reports.empty());
        }
        // The combo dies at the end of this pass while the notifier is used again for the next
        // row, so the subscription is dropped first.
        notifier->UnsubscribeAll();
    }
}

TEST_F(EventsTest, ComboPressWithTheListShownReportsClose)
{
    QComboBox combo;
    combo.addItems({"a", "b"});
    combo.show();
    ASSERT_EQ(SubscribeFromHost(&combo, ComboBoxKind), S_OK);
    // The list is opened by code, not by a press. The single report expected below therefore also
    // shows that showPopup itself reports nothing.
    combo.showPopup();
    QCoreApplication::processEvents();
    Press(&combo, QPoint(5, 5));
    const std::vector<Report> reports = sink->Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].eventId, ComboDropDownCloseEvent);
    combo.hidePopup();
}

TEST_F(EventsTest, TabPressesReportEnabledTabsForTheTabWidget)
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, "Same");
    tabs.addTab(new QWidget, "Same");
    tabs.addTab(new QWidget, "Off");
    tabs.setTabEnabled(2, false);
    tabs.resize(400, 200);
    tabs.show();
    ASSERT_EQ(SubscribeFromHost(&tabs, TabWidgetKind), S_OK);
    QTabBar* bar = tabs.tabBar();

    // The subscription is on the tab widget, but the presses go to its tab bar. All four are sent
    // before the sink is read, so one report means the last three made none.
    Press(bar, bar->tabRect(1).center());
    Press(bar, bar->tabRect(2).center());  // disabled
    Press(bar, QPoint(bar->tabRect(2).right() + 5, bar->height() / 2));  // beside the tabs
    Press(bar, bar->tabRect(0).center(), Qt::RightButton);  // another button
    const std::vector<Report> reports = sink->Take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].sender, &tabs);
    EXPECT_EQ(reports[0].kind, TabWidgetKind);
    EXPECT_EQ(reports[0].eventId, TabClickedEvent);
    // The value is the pressed tab's index, which tells apart the two tabs named Same where their
    // text could not.
    EXPECT_EQ(reports[0].value.toStdString(), "I4:1") << "two tabs share the text";
}
