// QPalette through the loaded plug-in: roles per group, the current group, bad roles and groups refused.
#include <gtest/gtest.h>

#include <QtGui/QPalette>

#include "painting_support.h"

using namespace painting_test;

namespace {

// Sets and reads palette brushes and colours through an exposer and compares them with the brushes
// supplied or with the wrapped QPalette. Members that take a group touch that group, while those
// that take only a role write to all groups and read the current one, so changing the current
// group alters what later getters return. Invalid roles and groups must be refused without
// changing the palette. The array lists the three groups that hold brushes of their own; Current
// and All only select among them.
const QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};

// Reads back through the plug-in, not from the QPalette. The HRESULT is dropped here, so tests of
// refusals use Call directly.
QBrush BrushAt(IDispatch* d, QPalette::ColorGroup g, QPalette::ColorRole r)
{
    return Value<QBrush>(Call(d, "QPalette_brush", {I4(g), I4(r)}));
}

}  // namespace

TEST(PaletteMembers, RolesPerGroup)
{
    QPalette palette;
    CComPtr<IDispatch> d = Make(u"QPalette", &palette);
    QBrush red(Qt::red), blue(Qt::blue);
    CComPtr<IDispatch> dr = Make(u"QBrush", &red), db = Make(u"QBrush", &blue);

    ASSERT_EQ(Call(d, "QPalette_setBrush_2", {I4(QPalette::Window), Obj(dr)}).hr, S_OK);
    for (QPalette::ColorGroup g : kGroups) EXPECT_EQ(BrushAt(d, g, QPalette::Window), red) << g;
    ASSERT_EQ(Call(d, "QPalette_setBrush", {I4(QPalette::Active), I4(QPalette::Window), Obj(db)}).hr, S_OK);
    EXPECT_EQ(BrushAt(d, QPalette::Active, QPalette::Window), blue);
    // Window was red in all groups and only Active was made blue; a setter that ignored its group
    // argument would have turned this one blue too.
    EXPECT_EQ(BrushAt(d, QPalette::Disabled, QPalette::Window), red);
    EXPECT_EQ(Call(d, "QPalette_isBrushSet", {I4(QPalette::Active), I4(QPalette::Window)}).value.lVal, 1);

    QColor green(Qt::green);
    ASSERT_EQ(Call(d, "QPalette_setColor_2", {I4(QPalette::Inactive), I4(QPalette::Text), Obj(Make(u"QColor", &green))}).hr, S_OK);
    EXPECT_EQ(Value<QColor>(Call(d, "QPalette_color_2", {I4(QPalette::Inactive), I4(QPalette::Text)})), green);
    // Also read straight from the C++ object, since a setter and a getter that both picked the
    // same wrong group would still agree with each other.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Text), green);
    // Window is blue in Active and red in Inactive at this point, so Qt's answer, and the expected
    // value, is 0.
    EXPECT_EQ(Call(d, "QPalette_isEqual", {I4(QPalette::Active), I4(QPalette::Inactive)}).value.lVal,
              palette.isEqual(QPalette::Active, QPalette::Inactive) ? 1 : 0);

    // The current group decides what the role getters read.
    ASSERT_EQ(Call(d, "QPalette_setCurrentColorGroup", {I4(QPalette::Disabled)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QPalette_currentColorGroup").value.lVal, LONG(QPalette::Disabled));
    EXPECT_EQ(Value<QBrush>(Call(d, "QPalette_window")), BrushAt(d, QPalette::Disabled, QPalette::Window));
    // Window is red in Disabled but blue in Active, so red shows that the current group is read
    // and not a fixed Active.
    EXPECT_EQ(Value<QBrush>(Call(d, "QPalette_brush_2", {I4(QPalette::Window)})), red);
    // Qt keeps foreground and background as older names for the windowText and window roles, so
    // each pair must give the same brush.
    EXPECT_EQ(Value<QBrush>(Call(d, "QPalette_foreground")), Value<QBrush>(Call(d, "QPalette_windowText")));
    EXPECT_EQ(Value<QBrush>(Call(d, "QPalette_background")), Value<QBrush>(Call(d, "QPalette_window")));
    struct Getter {
        const char* name;
        QPalette::ColorRole role;
    };
    for (const Getter& g : {Getter{"QPalette_base", QPalette::Base}, Getter{"QPalette_button", QPalette::Button},
                            Getter{"QPalette_highlight", QPalette::Highlight}, Getter{"QPalette_link", QPalette::Link},
                            Getter{"QPalette_shadow", QPalette::Shadow}, Getter{"QPalette_text", QPalette::Text},
                            Getter{"QPalette_alternateBase", QPalette::AlternateBase}})
        EXPECT_EQ(Value<QBrush>(Call(d, g.name)), palette.brush(QPalette::Disabled, g.role)) << g.name;

    // Getters hand over copies.
    Result window = Call(d, "QPalette_window");
    QColor yellow(Qt::yellow);
    // The edit of the returned brush has to succeed; if it failed, the red read afterwards would
    // say nothing about copying.
    ASSERT_EQ(Call(window.Dispatch(), "QBrush_setColor_2", {Obj(Make(u"QColor", &yellow))}).hr, S_OK);
    EXPECT_EQ(Value<QBrush>(Call(d, "QPalette_window")), red);
}

TEST(PaletteMembers, BadRolesAndGroupsAreRefused)
{
    QPalette palette;
    // QPalette is implicitly shared: a write to palette would detach it and leave this copy with
    // the old brushes, ready for the comparison below.
    const QPalette before = palette;
    CComPtr<IDispatch> d = Make(u"QPalette", &palette);
    QBrush brush(Qt::red);
    QColor colour(Qt::red);
    CComPtr<IDispatch> b = Make(u"QBrush", &brush), c = Make(u"QColor", &colour);
    // The first value past each range: NColorRoles follows the last role, and All is the highest
    // group, so All + 1 is no group.
    const LONG badRole = QPalette::NColorRoles, badGroup = QPalette::All + 1;
    // The calls run in the order written, all on one palette, and the loop below reports a failure
    // by its index: case 0 is the bad role for brush, case 13 the bad group for setColorGroup.
    const HRESULT results[] = {
        Call(d, "QPalette_brush", {I4(QPalette::Active), I4(badRole)}).hr,
        Call(d, "QPalette_brush", {I4(-1), I4(QPalette::Window)}).hr,
        Call(d, "QPalette_brush", {I4(badGroup), I4(QPalette::Window)}).hr,
        Call(d, "QPalette_brush_2", {I4(-1)}).hr,
        Call(d, "QPalette_color", {I4(badRole)}).hr,
        Call(d, "QPalette_color_2", {I4(-3), I4(QPalette::Text)}).hr,
        Call(d, "QPalette_isBrushSet", {I4(QPalette::Active), I4(-1)}).hr,
        Call(d, "QPalette_isEqual", {I4(QPalette::Active), I4(-1)}).hr,
        Call(d, "QPalette_setBrush", {I4(-1), I4(QPalette::Window), Obj(b)}).hr,
        Call(d, "QPalette_setBrush", {I4(QPalette::Active), I4(badRole), Obj(b)}).hr,
        Call(d, "QPalette_setBrush_2", {I4(1000), Obj(b)}).hr,
        Call(d, "QPalette_setColor", {I4(-1), Obj(c)}).hr,
        Call(d, "QPalette_setColor_2", {I4(badGroup), I4(QPalette::Text), Obj(c)}).hr,
        Call(d, "QPalette_setColorGroup", {I4(-1), Obj(b), Obj(b), Obj(b), Obj(b), Obj(b), Obj(b), Obj(b), Obj(b), Obj(b)}).hr,
        // The current group indexes the brushes itself: Current and All are no groups there.
        Call(d, "QPalette_setCurrentColorGroup", {I4(QPalette::Current)}).hr,
        Call(d, "QPalette_setCurrentColorGroup", {I4(QPalette::All)}).hr,
        Call(d, "QPalette_setCurrentColorGroup", {I4(-1)}).hr,
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], E_INVALIDARG) << "case " << i;
    EXPECT_EQ(palette, before);
    // Checked separately because Qt's palette equality compares brushes and not the current group,
    // so a wrongly accepted group would slip past the line above.
    EXPECT_EQ(palette.currentColorGroup(), before.currentColorGroup());
    // Current and All are Qt's own groups for the other members.
    EXPECT_EQ(Call(d, "QPalette_setBrush", {I4(QPalette::All), I4(QPalette::Base), Obj(b)}).hr, S_OK);
    EXPECT_EQ(BrushAt(d, QPalette::Current, QPalette::Base), brush);
}

TEST(PaletteMembers, ColourGroupAssignmentAndResolveMask)
{
    QPalette palette;
    CComPtr<IDispatch> d = Make(u"QPalette", &palette);
    std::vector<QBrush> brushes;
    // The red part runs from 0 to 160 in steps of 20, so the nine brushes all differ and two
    // swapped roles are noticed.
    for (int i = 0; i < 9; ++i) brushes.emplace_back(QColor(i * 20, 10, 10));
    std::vector<CComPtr<IDispatch>> exposers;
    // The exposers hold addresses of the vector's elements, so the vector must be complete before
    // this loop: a later insertion could move the brushes and leave the addresses dangling.
    for (QBrush& b : brushes) exposers.push_back(Make(u"QBrush", &b));
    ASSERT_EQ(Call(d, "QPalette_setColorGroup",
                   {I4(QPalette::Inactive), Obj(exposers[0]), Obj(exposers[1]), Obj(exposers[2]), Obj(exposers[3]),
                    Obj(exposers[4]), Obj(exposers[5]), Obj(exposers[6]), Obj(exposers[7]), Obj(exposers[8])})
                  .hr,
              S_OK);
    // Follows the parameter order of setColorGroup, not the numeric order of the roles: the first
    // brush goes to WindowText and the ninth, with red 160, to Window.
    const QPalette::ColorRole order[] = {QPalette::WindowText, QPalette::Button, QPalette::Light,
                                         QPalette::Dark,       QPalette::Mid,    QPalette::Text,
                                         QPalette::BrightText, QPalette::Base,   QPalette::Window};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(BrushAt(d, QPalette::Inactive, order[i]), brushes[i]) << i;

    QPalette other;
    other.setColor(QPalette::Window, Qt::magenta);
    CComPtr<IDispatch> o = Make(u"QPalette", &other);
    Result copy = Call(d, "QPalette_operator_ASSIGMENT", {Obj(o)});
    ASSERT_EQ(copy.hr, S_OK);
    // The Inactive brushes set above are gone as well: equality with other requires the assignment
    // to have replaced every group.
    EXPECT_EQ(Call(d, "QPalette_operator_EQUAL", {Obj(o)}).value.lVal, 1);
    EXPECT_EQ(Call(d, "QPalette_operator_NOTEQUAL", {Obj(o)}).value.lVal, 0);
    // Gives the returned palette a different Window brush, so if it shared its data with the
    // target, palette would stop being equal to other.
    ASSERT_EQ(Call(copy.Dispatch(), "QPalette_setBrush_2", {I4(QPalette::Window), Obj(exposers[0])}).hr, S_OK);
    EXPECT_EQ(palette, other) << "the returned exposer is a separate palette";

    // For a palette resolve_2 writes the mask and resolve reads it, whereas for QFont resolve_2 is
    // the reader; the suffixes do not mean the same across classes.
    ASSERT_EQ(Call(d, "QPalette_resolve_2", {UInt(5)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QPalette_resolve").value.uintVal, 5u);
}
