// Enumeration values that Qt uses as table indexes or ORs into a word beside
// other fields: a value outside the enumeration is refused (E_INVALIDARG)
// before Qt runs and leaves the object as it was; every value of the
// enumeration still reaches Qt, and so do the values Qt takes by design
// (Qt::TexturePattern beside the pattern styles, QPalette::All as a group).
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtGui/QBrush>
#include <QtGui/QFontDatabase>
#include <QtGui/QPalette>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <atlbase.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "member_fixture.h"

using namespace members_test;

namespace {

struct Case {
    const char* member;
    CComPtr<IDispatch> self;
    // The script arguments with `v` in the enumeration's place.
    std::function<std::vector<VARIANT>(int v)> args;
    std::vector<int> refused;
    std::vector<int> accepted;
    // What the call may change, written out to compare before and after.
    std::function<std::string()> state;
};

std::string Describe(const QPalette& p)
{
    std::string out;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            out += p.color(QPalette::ColorGroup(g), QPalette::ColorRole(r)).name(QColor::HexArgb).toStdString();
    return out + std::to_string(p.currentColorGroup());
}

TEST(EnumRanges, ValuesOutsideTheEnumerationAreRefusedAndChangeNothing)
{
    QWidget widget;
    QFrame frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Sunken);
    QMainWindow window;
    QPalette palette;
    QBrush brush(Qt::red);
    QDateTime when(QDate(2020, 2, 29), QTime(12, 30), Qt::UTC);
    QFontDatabase fonts;
    QCalendarWidget calendar;
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    CComPtr<IDispatch> bold = Make(u"QTextCharFormat", &boldFormat);
    CComPtr<IDispatch> w = Make(u"QWidget", &widget);
    CComPtr<IDispatch> f = Make(u"QFrame", &frame);
    CComPtr<IDispatch> p = Make(u"QPalette", &palette);
    CComPtr<IDispatch> b = Make(u"QBrush", &brush);

    auto one = [](int v) { return std::vector<VARIANT>{Int(v)}; };
    auto none = [] { return std::string(); };
    auto frameState = [&] { return std::to_string(frame.frameStyle()) + "/" + std::to_string(frame.lineWidth()); };
    auto widgetState = [&] {
        return std::to_string(widget.backgroundRole()) + "/" + std::to_string(widget.foregroundRole());
    };
    auto paletteState = [&] { return Describe(palette); };
    const Case cases[] = {
        // A shape or shadow bit outside its mask lands in the other field.
        {"QFrame_setFrameShape", f, one, {-1, 0x10, 0x21, INT_MAX, INT_MIN}, {QFrame::NoFrame, QFrame::StyledPanel},
         frameState},
        {"QFrame_setFrameShadow", f, one, {-1, 0x01, 0x31, 0x100, INT_MIN}, {QFrame::Plain, QFrame::Sunken},
         frameState},
        // Roles and groups index the palette's brush table.
        {"QWidget_setBackgroundRole", w, one, {-1, QPalette::NColorRoles, INT_MAX, INT_MIN},
         {QPalette::Window, QPalette::NoRole}, widgetState},
        {"QWidget_setForegroundRole", w, one, {-1, QPalette::NColorRoles, INT_MIN}, {QPalette::Text}, widgetState},
        {"QPalette_setBrush", p, [&](int v) { return std::vector<VARIANT>{Int(v), Int(QPalette::Base), Obj(b)}; },
         {-1, QPalette::All + 1, INT_MAX}, {QPalette::Disabled, QPalette::All}, paletteState},
        {"QPalette_setBrush", p, [&](int v) { return std::vector<VARIANT>{Int(QPalette::Active), Int(v), Obj(b)}; },
         {-1, QPalette::NColorRoles, INT_MIN}, {QPalette::Highlight}, paletteState},
        {"QPalette_setCurrentColorGroup", p, one, {-1, QPalette::NColorGroups, QPalette::All}, {QPalette::Inactive},
         paletteState},
        {"QPalette_color", p, one, {-1, QPalette::NColorRoles}, {QPalette::Window}, paletteState},
        // Colours and pattern styles come from tables indexed by the value.
        {"QBrush_setColor", b, one, {-1, Qt::transparent + 1, INT_MAX}, {Qt::green, Qt::transparent},
         [&] { return brush.color().name(QColor::HexArgb).toStdString(); }},
        {"QBrush_setStyle", b, one, {-1, Qt::ConicalGradientPattern + 1, INT_MIN},
         {Qt::Dense3Pattern, Qt::TexturePattern, Qt::SolidPattern}, [&] { return std::to_string(brush.style()); }},
        // Kept in bit fields beside the date's other state.
        {"QDateTime_setTimeSpec", Make(u"QDateTime", &when), one, {-1, Qt::TimeZone + 1, INT_MAX},
         {Qt::LocalTime, Qt::UTC},
         [&] { return std::to_string(when.timeSpec()) + when.toString(Qt::ISODate).toStdString(); }},
        // Per-family arrays indexed by writing system; flag words by attribute; docks by corner.
        {"QFontDatabase_writingSystemName", Make(u"QFontDatabase", &fonts), one,
         {-1, QFontDatabase::WritingSystemsCount, INT_MIN},
         {QFontDatabase::Latin}, none},
        {"QWidget_testAttribute", w, one, {-1, Qt::WA_AttributeCount, INT_MAX}, {Qt::WA_Disabled}, none},
        // The calendar's model reaches a column's day by arithmetic on the first day.
        {"QCalendarWidget_setFirstDayOfWeek", Make(u"QCalendarWidget", &calendar), one,
         {0, Qt::Sunday + 1, INT_MAX, INT_MIN},
         {Qt::Sunday, Qt::Monday}, [&] { return std::to_string(calendar.firstDayOfWeek()); }},
        {"QCalendarWidget_setWeekdayTextFormat", Make(u"QCalendarWidget", &calendar),
         [&](int v) { return std::vector<VARIANT>{Int(v), Obj(bold)}; }, {0, Qt::Sunday + 1, INT_MAX, INT_MIN},
         {Qt::Saturday}, [&] { return calendar.weekdayTextFormat(Qt::Sunday).fontWeight() == QFont::Bold ? "b" : ""; }},
        {"QCalendarWidget_weekdayTextFormat", Make(u"QCalendarWidget", &calendar), one, {0, -1, Qt::Sunday + 1},
         {Qt::Monday}, none},
        {"QMainWindow_corner", Make(u"QMainWindow", &window), one, {-1, 4, INT_MIN}, {Qt::BottomRightCorner},
         [&] { return std::to_string(window.corner(Qt::TopLeftCorner)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        ASSERT_TRUE(c.self);
        const std::string before = c.state();
        for (int v : c.refused) {
            SCOPED_TRACE(v);
            Result r = Call(c.self, c.member, c.args(v));
            EXPECT_EQ(r.hr, E_INVALIDARG);
            EXPECT_EQ(r.value.vt, VT_EMPTY);
            EXPECT_EQ(c.state(), before);
        }
        for (int v : c.accepted) {
            SCOPED_TRACE(v);
            EXPECT_EQ(Call(c.self, c.member, c.args(v)).hr, S_OK);
        }
    }
    // The accepted values reached Qt.
    EXPECT_EQ(frame.frameShadow(), QFrame::Sunken);
    EXPECT_EQ(frame.frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(widget.foregroundRole(), QPalette::Text);
    EXPECT_EQ(palette.currentColorGroup(), QPalette::Inactive);
    EXPECT_EQ(palette.brush(QPalette::Active, QPalette::Highlight).color(), QColor(Qt::red));
    EXPECT_EQ(brush.style(), Qt::SolidPattern);
    EXPECT_EQ(when.timeSpec(), Qt::UTC);
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(calendar.weekdayTextFormat(Qt::Saturday).fontWeight(), QFont::Bold);
    calendar.resize(300, 200);
    calendar.grab();
}

// A message box's statics, called through an exposer of a box with a title,
// a text and numbers for the buttons.
struct MessageBoxStatics {
    QString title{"t"}, text{"x"};
    QMessageBox holder;
    CComPtr<IDispatch> box = Make(u"QMessageBox", &holder);
    CComPtr<IDispatch> t = Make(u"QString", &title);
    CComPtr<IDispatch> x = Make(u"QString", &text);

    Result Show(const char* member, std::initializer_list<int> numbers)
    {
        std::vector<VARIANT> args = {Obj(nullptr), Obj(t), Obj(x)};
        for (int n : numbers) args.push_back(Int(n));
        return Call(box, member, args);
    }
    // Refused before any box shows.
    void ExpectRefused(const char* member, std::initializer_list<int> numbers)
    {
        EXPECT_EQ(Show(member, numbers).hr, E_INVALIDARG);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Shows a box with at least one button, which a closer ends.
    void ExpectButtons(const char* member, std::initializer_list<int> numbers)
    {
        int buttons = -1;
        gui_test::ModalCloser closer([&](QWidget* modal) {
            buttons = static_cast<QMessageBox*>(modal)->buttons().size();
            static_cast<QDialog*>(modal)->done(0);
        });
        EXPECT_EQ(Show(member, numbers).hr, S_OK);
        EXPECT_GE(buttons, 1);
    }
};

// Qt makes no button of a default button that is a combination or a bit past
// its last button: the box it shows then has none and ignores every attempt
// to close it.
TEST(EnumRanges, MessageBoxDefaultButtonIsOneButton)
{
    MessageBoxStatics m;
    ASSERT_TRUE(m.box && m.t && m.x);
    for (const char* member : {"QMessageBox_critical_4", "QMessageBox_information_4", "QMessageBox_question_4",
                               "QMessageBox_warning_4"}) {
        for (int v : {-1, int(QMessageBox::Ok | QMessageBox::Save), QMessageBox::Ok + 1, int(QMessageBox::LastButton) << 1,
                      INT_MAX, INT_MIN}) {
            SCOPED_TRACE(std::string(member) + " " + std::to_string(v));
            m.ExpectRefused(member, {0, v});
        }
    }
    // One button, with Qt's default flag or in Qt's older numbering, still opens the box.
    for (int v : {int(QMessageBox::Cancel), QMessageBox::Yes + 0x100, 2}) {
        SCOPED_TRACE(v);
        m.ExpectButtons("QMessageBox_warning_4", {0, v});
    }
    // The buttons of these statics are flags as in Qt 5 (any bits pass; Qt
    // adds an OK button to a box left without one), never an enumeration
    // value out of its range.
    for (const char* member : {"QMessageBox_critical_4", "QMessageBox_information_4", "QMessageBox_question_4",
                               "QMessageBox_warning_4"}) {
        for (int v : {INT_MAX, INT_MIN, -1}) {
            SCOPED_TRACE(std::string(member) + " buttons " + std::to_string(v));
            m.ExpectButtons(member, {v, 0});
        }
    }
}

// The statics numbering their three buttons: the same holds for each.
TEST(EnumRanges, MessageBoxNumberedButtonsAreButtons)
{
    MessageBoxStatics m;
    ASSERT_TRUE(m.box && m.t && m.x);
    for (const char* member : {"QMessageBox_critical_2", "QMessageBox_information_2", "QMessageBox_question_2",
                               "QMessageBox_warning_2"}) {
        for (int v : {-1, 5000, int(QMessageBox::LastButton) << 1, INT_MIN}) {
            SCOPED_TRACE(std::string(member) + " " + std::to_string(v));
            m.ExpectRefused(member, {v, 0, 0});
            m.ExpectRefused(member, {0, v, 0});
            m.ExpectRefused(member, {0, 0, v});
        }
    }
    // A standard button, one in Qt's older numbering, and none at all (Qt adds its Ok).
    for (int v : {int(QMessageBox::Retry), 2, 0}) {
        SCOPED_TRACE(v);
        m.ExpectButtons("QMessageBox_critical_2", {v, 0, 0});
    }
}

}  // namespace
