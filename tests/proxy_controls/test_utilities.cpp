// The shared utilities of the control helpers, called directly.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "ControlItems.h"
#include "HostValues.h"
#include "NativeWindowCoordinates.h"
#include "controls_fixture.h"

namespace {

// In these rows each run of markers comes back one shorter: "&" vanishes, "&&" leaves one, and
// "a&&&b" keeps two of its three. A marker at the very end is dropped too.
TEST(StripMnemonic, RemovesSingleMarkersAndUnescapesDoubleOnes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&Open", "Open"}, {"A&&B", "A&B"}, {"&&", "&"},       {"x&", "x"},
        {"", ""},          {"a&&&b", "a&&b"}, {"Save && E&xit", "Save & Exit"}, {"&a&b", "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripMnemonic(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// The two directions treat unknown values differently: an unknown Qt state gives -1, while an
// unknown host code falls back to Unchecked. The code 0x10001 has 1 in its low 16 bits, so a
// conversion that cut it to 16 bits would wrongly give Checked.
TEST(CheckState, HostCodesBothWays)
{
    EXPECT_EQ(ToHostCheckState(Qt::Unchecked), 0);
    EXPECT_EQ(ToHostCheckState(Qt::Checked), 1);
    EXPECT_EQ(ToHostCheckState(Qt::PartiallyChecked), 2);
    EXPECT_EQ(ToHostCheckState(Qt::CheckState(7)), -1);

    const struct {
        int host;
        Qt::CheckState qt;
    } cases[] = {{0, Qt::Unchecked}, {1, Qt::Checked},  {2, Qt::PartiallyChecked},
                 {3, Qt::Unchecked}, {-1, Qt::Unchecked}, {0x10001, Qt::Unchecked}};
    for (const auto& c : cases) EXPECT_EQ(ToQtCheckState(c.host), c.qt) << c.host;
}

// The host codes do not follow Qt's enum order (NoSelection is 0 in Qt but 4 here), so a plain
// cast cannot replace the mapping.
TEST(SelectionMode, HostCodes)
{
    EXPECT_EQ(ToHostSelectionMode(QAbstractItemView::NoSelection), 4);
    EXPECT_EQ(ToHostSelectionMode(QAbstractItemView::SingleSelection), 0);
    EXPECT_EQ(ToHostSelectionMode(QAbstractItemView::MultiSelection), 3);
    EXPECT_EQ(ToHostSelectionMode(QAbstractItemView::ExtendedSelection), 2);
    EXPECT_EQ(ToHostSelectionMode(QAbstractItemView::ContiguousSelection), 1);
    EXPECT_EQ(ToHostSelectionMode(9), -1);
}

// A variant date counts days from 1899-12-30, with the time of day as the fraction. Invalid dates
// and years past 9999 give -1.
TEST(Dates, QtToVariant)
{
    EXPECT_EQ(QDateToVariantDate(QDate(2000, 1, 1)), 36526.0);
    EXPECT_EQ(QDateToVariantDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(QDateToVariantDate(QDate(9999, 12, 31)), 2958465.0);
    EXPECT_EQ(QDateToVariantDate(QDate(10000, 1, 1)), -1.0);
    EXPECT_EQ(QDateToVariantDate(QDate()), -1.0);
    // Milliseconds do not cross; the Qt::TimeSpec is not consulted.
    EXPECT_EQ(QDateTimeToVariantDate(QDateTime(QDate(2000, 1, 1), QTime(12, 0, 0, 700))), 36526.5);
    EXPECT_EQ(QDateTimeToVariantDate(QDateTime(QDate(2000, 1, 1), QTime(18, 0), Qt::UTC)), 36526.75);
    EXPECT_EQ(QDateTimeToVariantDate(QDateTime()), -1.0);
}

TEST(Dates, VariantToQt)
{
    EXPECT_EQ(VariantDateToQDate(36526.0), QDate(2000, 1, 1));
    EXPECT_EQ(VariantDateToQDate(36526.75), QDate(2000, 1, 1));
    EXPECT_EQ(VariantDateToQDate(2958465.0), QDate(9999, 12, 31));
    const QDateTime evening = VariantDateToQDateTime(36526.75);
    EXPECT_EQ(evening, QDateTime(QDate(2000, 1, 1), QTime(18, 0), Qt::LocalTime));
    EXPECT_EQ(evening.timeSpec(), Qt::LocalTime);
    // 2958466 is the first day past 9999-12-31. NaN compares false with everything, so a range
    // check that only looks for values outside the limits would let it through.
    for (double invalid : {2958466.0, 1e12, -1e12, double(NAN)}) {
        EXPECT_FALSE(VariantDateToQDate(invalid).isValid()) << invalid;
        EXPECT_FALSE(VariantDateToQDateTime(invalid).isValid()) << invalid;
    }
}

TEST(Dates, RoundTrips)
{
    // The fractions .25, .5 and .75 are exact in binary and fall on whole seconds, so plain
    // equality is fair here.
    for (double value : {36526.0, 36526.75, 36526.5, 2958465.0, 0.0, 1.25}) {
        EXPECT_EQ(QDateTimeToVariantDate(VariantDateToQDateTime(value)), value) << value;
        // The date alone loses the time of day: 36526.75 comes back as 36526.
        EXPECT_EQ(QDateToVariantDate(VariantDateToQDate(value)), std::floor(value)) << value;
    }
}

// An identifier is the text when it is non-empty and unique, else the index.
TEST(ItemIds, ComboAndTabItems)
{
    QComboBox combo;
    // Both "Red" items must fall back to their index, the first one included, and so must the
    // empty text.
    combo.addItems({"Red", "Blue", "Red", ""});
    const struct {
        int index;
        VARTYPE vt;
        const char16_t* text;
    } cases[] = {{0, VT_I4, nullptr}, {1, VT_BSTR, u"Blue"}, {2, VT_I4, nullptr}, {3, VT_I4, nullptr}};
    for (const auto& c : cases) {
        VARIANT id;
        ::VariantInit(&id);
        GetComboItemId(&combo, c.index, &id);
        // The type is asserted first because it decides which union member may be read below.
        ASSERT_EQ(id.vt, c.vt) << c.index;
        if (c.vt == VT_BSTR)
            EXPECT_EQ(std::u16string(id.bstrVal), std::u16string(c.text));
        else
            EXPECT_EQ(id.lVal, c.index);
        ::VariantClear(&id);
    }

    QTabWidget tabs;
    tabs.addTab(new QWidget, "&General");
    tabs.addTab(new QWidget, "General");
    tabs.addTab(new QWidget, "R&&D");
    VARIANT id;
    ::VariantInit(&id);
    GetTabId(&tabs, 0, &id);  // same text as tab 1 once the marker is gone
    EXPECT_EQ(id.vt, VT_I4);
    // The variant can be reused without clearing, since the VT_I4 it held owns no memory.
    GetTabId(&tabs, 2, &id);
    ASSERT_EQ(id.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(id.bstrVal), u"R&D");
    ::VariantClear(&id);
}

// Uniqueness is judged level by level among siblings: "Top" and "Deep" keep their texts, while the
// second "Leaf" is named by its position 1 under its parent. The tree owns the items, and the
// caller clears the variants of the path.
TEST(ItemIds, TreeItemPathFromTopLevelDown)
{
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList{"Top"});
    new QTreeWidgetItem(top, QStringList{"Leaf"});
    auto* twin = new QTreeWidgetItem(top, QStringList{"Leaf"});
    auto* deep = new QTreeWidgetItem(twin, QStringList{"Deep"});

    std::vector<VARIANT> path;
    TreeWidgetItemPath(&tree, deep, path);
    ASSERT_EQ(path.size(), 3u);
    ASSERT_EQ(path[0].vt, VT_BSTR);
    EXPECT_EQ(std::u16string(path[0].bstrVal), u"Top");
    ASSERT_EQ(path[1].vt, VT_I4);  // two siblings called "Leaf"
    EXPECT_EQ(path[1].lVal, 1);
    ASSERT_EQ(path[2].vt, VT_BSTR);
    EXPECT_EQ(std::u16string(path[2].bstrVal), u"Deep");
    for (VARIANT& v : path) ::VariantClear(&v);

    std::vector<VARIANT> single;
    TreeWidgetItemPath(&tree, top, single);
    EXPECT_EQ(single.size(), 1u);
    for (VARIANT& v : single) ::VariantClear(&v);
}

TEST(NativeWindow, ChildPointsGoToTheFrameOfTheirWindow)
{
    controlstest::Window window;
    auto* child = window.Add(new QWidget);
    child->setGeometry(30, 40, 50, 20);

    int x = 5, y = 6;
    const HWND own = MapToNativeWindow(&window.top, x, y);
    EXPECT_EQ(own, reinterpret_cast<HWND>(window.top.winId()));
    EXPECT_EQ(QPoint(x, y), QPoint(5, 6));  // the window itself: unchanged

    // The coordinates are both input and output, so they are set again before each mapping.
    x = 5;
    y = 6;
    EXPECT_EQ(MapToNativeWindow(child, x, y), own);
    const QPoint frame(window.top.geometry().x() - window.top.frameGeometry().x(),
                       window.top.geometry().y() - window.top.frameGeometry().y());
    // The child sits at (30, 40), so its point (5, 6) is (35, 46) in the window's client area; the
    // offset of the client area within the frame is then added.
    EXPECT_EQ(QPoint(x, y), QPoint(35, 46) + frame);

    // And back again.
    QPoint point(x, y);
    MapFromNativeWindow(child, &window.top, point);
    EXPECT_EQ(point, QPoint(5, 6));
    EXPECT_EQ(GetNativeWindowOwner(child), &window.top);

    QWidget never;  // no native window yet
    x = 1;
    y = 2;
    // Without a native window the result is null and the coordinates stay as they were.
    EXPECT_EQ(MapToNativeWindow(&never, x, y), nullptr);
    EXPECT_EQ(QPoint(x, y), QPoint(1, 2));
    EXPECT_EQ(MapToNativeWindow(nullptr, x, y), nullptr);
}

TEST(FindTabBar, FirstTabBarChildOnly)
{
    QTabWidget tabs;
    // QTabWidget creates its own tab bar as a child, so one is found even with no tabs added; the
    // cast also checks its type.
    EXPECT_NE(qobject_cast<QTabBar*>(FindTabBar(&tabs)), nullptr);
    QWidget plain;
    EXPECT_EQ(FindTabBar(&plain), nullptr);
}

}  // namespace
