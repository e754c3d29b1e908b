// Text options (their fields, flags and tab arrays) and the inline objects of
// a layout.
#include <QtGui/QTextFormat>
#include <QtGui/QTextOption>

#include <climits>

#include "text_layout_support.h"

using namespace members_test;
using namespace widgets_test;
using namespace layout_test;

namespace {

// These tests drive Qt text objects through IDispatch wrappers and check the effect on both sides.
// A local C++ object is wrapped in place, a member is called by name, and the result is read back
// through the wrapper or from the object itself. The option tests go from plain fields to flags
// and tab lists, then to assignment and destruction. The last test needs a finished layout,
// because inline objects are only an index into the layout's items.
TEST(TextOptionMembers, FieldsKeepTheBitsTheyHold)
{
    QTextOption option;
    CComPtr<IDispatch> o = Make(u"QTextOption", &option);
    // Out-of-range values are accepted and cut to the field's width. Wrap mode keeps four bits, so
    // 17 (binary 10001) reads back as 1; text direction keeps two, so 6 (binary 110) reads back as
    // 2. Any nonzero flag, here -1, reads as 1, while the real-valued tab stop is kept whole, even
    // when negative.
    const struct {
        const char* set;
        VARIANT value;
        const char* get;
        double read;
    } cases[] = {
        {"QTextOption_setWrapMode", I4(17), "QTextOption_wrapMode", 1},
        {"QTextOption_setWrapMode", I4(QTextOption::WrapAtWordBoundaryOrAnywhere), "QTextOption_wrapMode", 4},
        {"QTextOption_setTextDirection", I4(6), "QTextOption_textDirection", 2},
        {"QTextOption_setTextDirection", I4(Qt::RightToLeft), "QTextOption_textDirection", 1},
        {"QTextOption_setUseDesignMetrics", I4(-1), "QTextOption_useDesignMetrics", 1},
        {"QTextOption_setUseDesignMetrics", I4(0), "QTextOption_useDesignMetrics", 0},
        {"QTextOption_setTabStop", R8(12.5), "QTextOption_tabStop", 12.5},
        {"QTextOption_setTabStop", R8(-3), "QTextOption_tabStop", -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(Call(o, c.set, {c.value}).hr, S_OK);
        EXPECT_EQ(Num(Call(o, c.get)), c.read);
    }
    // The neighbouring fields are left as they were.
    EXPECT_EQ(option.wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Set by the fourth row, so it also has to survive the later writes to the design-metrics flag
    // and the tab stop.
    EXPECT_EQ(option.textDirection(), Qt::RightToLeft);
    EXPECT_FALSE(option.useDesignMetrics());
    // No row touches the alignment, so it must still be the default.
    EXPECT_EQ(option.alignment(), Qt::AlignLeft);
}

TEST(TextOptionMembers, FlagsAlignmentAndTabArrays)
{
    QTextOption option;
    CComPtr<IDispatch> o = Make(u"QTextOption", &option);
    // Plain ints stand in for the flag types: QFlags stores just an integer, so the address of an
    // int can be wrapped under the flag type's name.
    int flags = QTextOption::ShowTabsAndSpaces | QTextOption::IncludeTrailingSpaces;
    int centre = Qt::AlignHCenter | Qt::AlignBottom;
    ASSERT_EQ(Call(o, "QTextOption_setFlags", {Obj(Make(u"QTextOption::Flags", &flags))}).hr, S_OK);
    ASSERT_EQ(Call(o, "QTextOption_setAlignment", {Obj(Make(u"Qt::Alignment", &centre))}).hr, S_OK);
    EXPECT_EQ(option.flags(), QTextOption::Flags(flags));
    EXPECT_EQ(option.alignment(), Qt::Alignment(centre));
    // Set directly on the C++ object, so the reads below do not depend on the wrapper's own
    // setter.
    option.setTabArray({10, 25.5});

    EXPECT_EQ(FlagBits(Call(o, "QTextOption_alignment")), centre);
    EXPECT_EQ(FlagBits(Call(o, "QTextOption_flags")), flags);
    // No factory name for a list of reals: E_NOINTERFACE without a notificator.
    EXPECT_EQ(Call(o, "QTextOption_tabArray").hr, E_NOINTERFACE);
    std::vector<std::u16string> types;
    // The same three getters run again, this time collecting the C++ type name of each result. The
    // tab array, refused above, now comes back as an object.
    std::vector<Result> carried = Carried({{o, "QTextOption_alignment"}, {o, "QTextOption_flags"}, {o, "QTextOption_tabArray"}}, &types);
    EXPECT_EQ(types, (std::vector<std::u16string>{u"QFlags<enum Qt::AlignmentFlag>", u"QFlags<enum QTextOption::Flag>", u"QList<double>"}));
    const Result &alignment = carried[0], &flagsOut = carried[1], &tabs = carried[2];
    // Stops here on failure, since the lines below dereference the returned objects.
    ASSERT_TRUE(alignment.hr == S_OK && flagsOut.hr == S_OK && tabs.hr == S_OK);
    EXPECT_EQ(*As<Qt::Alignment>(alignment.Dispatch()), Qt::Alignment(centre));
    EXPECT_EQ(*As<QTextOption::Flags>(flagsOut.Dispatch()), QTextOption::Flags(flags));
    EXPECT_EQ(*As<QList<qreal>>(tabs.Dispatch()), (QList<qreal>{10, 25.5}));

    // The tab array handed out goes into another option; nothing else is known to be one.
    QTextOption other;
    CComPtr<IDispatch> t = Make(u"QTextOption", &other);
    QList<qreal> mine{3};
    EXPECT_EQ(Call(t, "QTextOption_setTabArray", {Obj(nullptr)}).hr, E_POINTER);
    // The list is real but wrapped under the name QString, so the refusal rests on the wrapper's
    // declared type, not on what the memory holds.
    EXPECT_EQ(Call(t, "QTextOption_setTabArray", {Obj(Make(u"QString", &mine))}).hr, E_INVALIDARG);
    // Neither refused call may have changed the target.
    EXPECT_TRUE(other.tabArray().isEmpty());
    ASSERT_EQ(Call(t, "QTextOption_setTabArray", {Obj(tabs.Dispatch())}).hr, S_OK);
    EXPECT_EQ(other.tabArray(), (QList<qreal>{10, 25.5}));
}

TEST(TextOptionMembers, AssignmentAndTheCopiesLife)
{
    QTextOption option(Qt::AlignRight), source;
    source.setWrapMode(QTextOption::NoWrap);
    source.setTabArray({7});
    CComPtr<IDispatch> o = Make(u"QTextOption", &option);
    // Assignment changes the wrapped option and returns a separate copy, not a reference to the
    // option, hence the pointer comparison below.
    Result copy = Call(o, "QTextOption_operator_ASSIGMENT", {Obj(Make(u"QTextOption", &source))});
    QTextOption* made = Out<QTextOption>(copy);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &option);
    EXPECT_EQ(option.wrapMode(), QTextOption::NoWrap);
    EXPECT_EQ(option.tabArray(), QList<qreal>{7});
    EXPECT_EQ(made->tabArray(), QList<qreal>{7});
    // Only the plug-in's own copy is destroyed, once.
    EXPECT_EQ(Call(o, "QTextOption_DTOR_QTextOption").hr, E_ACCESSDENIED);
    // This ends the life of the object behind "made", which must not be dereferenced afterwards.
    // The wrapper itself lives on and answers further calls with E_UNEXPECTED.
    EXPECT_EQ(Call(copy.Dispatch(), "QTextOption_DTOR_QTextOption").hr, S_OK);
    EXPECT_EQ(Call(copy.Dispatch(), "QTextOption_wrapMode").hr, E_UNEXPECTED);
    EXPECT_EQ(Call(copy.Dispatch(), "QTextOption_DTOR_QTextOption").hr, E_UNEXPECTED);
    EXPECT_EQ(Num(Call(o, "QTextOption_wrapMode")), QTextOption::NoWrap);
}

// Every inline-object member that reads the layout's items, with arguments.
const std::vector<std::pair<const char*, std::vector<VARIANT>>> kObjectReaders = {
    {"QTextInlineObject_ascent", {}},       {"QTextInlineObject_descent", {}},
    {"QTextInlineObject_format", {}},       {"QTextInlineObject_formatIndex", {}},
    {"QTextInlineObject_height", {}},       {"QTextInlineObject_rect", {}},
    {"QTextInlineObject_setAscent", {R8(1)}}, {"QTextInlineObject_setDescent", {R8(1)}},
    {"QTextInlineObject_setWidth", {R8(1)}}, {"QTextInlineObject_textDirection", {}},
    {"QTextInlineObject_textPosition", {}}, {"QTextInlineObject_width", {}},
};

TEST(TextInlineObjectMembers, ItemsOfTheLayoutDataOnly)
{
    // "ab", the object, "cd": the object is the layout's second item.
    Laid t(QStringLiteral("ab") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("cd"));
    // Without caching, Qt frees the layout data when the layout ends, and there would be no items
    // left for the inline object to read.
    t.layout.setCacheEnabled(true);
    t.LayOut(1000);
    // Items count from 0: "ab" is 0, the object 1 and "cd" 2. Its text position is 2 because two
    // characters precede it.
    QTextInlineObject object(1, t.layout.engine());
    CComPtr<IDispatch> d = Make(u"QTextInlineObject", &object);
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_isValid")), 1);
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_textPosition")), 2);
    ASSERT_EQ(Call(d, "QTextInlineObject_setWidth", {R8(20)}).hr, S_OK);
    ASSERT_EQ(Call(d, "QTextInlineObject_setAscent", {R8(8)}).hr, S_OK);
    ASSERT_EQ(Call(d, "QTextInlineObject_setDescent", {R8(3)}).hr, S_OK);
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_width")), 20);
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_ascent")), 8);
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_descent")), 3);
    // Compared with Qt's own answer instead of a literal, which also shows that the values set
    // through the wrapper reached the item that "object" reads.
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_height")), object.height());
    QRectF* rect = Out<QRectF>(Call(d, "QTextInlineObject_rect"));
    ASSERT_NE(rect, nullptr);
    // The rectangle is relative to the baseline at y = 0, so an ascent of 8 puts its top at -8.
    EXPECT_EQ(*rect, QRectF(0, -8, 20, object.height()));
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_textDirection")), Qt::LeftToRight);
    // The text was given no formats, so the index is -1, yet asking for the format still yields a
    // QTextFormat object.
    EXPECT_EQ(Num(Call(d, "QTextInlineObject_formatIndex")), -1);
    EXPECT_NE(Out<QTextFormat>(Call(d, "QTextInlineObject_format")), nullptr);

    // No engine, an index outside the items, or items Qt has dropped since.
    QTextInlineObject none, beyond(1000, t.layout.engine()), before(-1, t.layout.engine()), kept(1, t.layout.engine());
    CComPtr<IDispatch> n = Make(u"QTextInlineObject", &none), b = Make(u"QTextInlineObject", &beyond),
                       f = Make(u"QTextInlineObject", &before), k = Make(u"QTextInlineObject", &kept);
    EXPECT_EQ(Num(Call(n, "QTextInlineObject_isValid")), 0);
    // Validity only means that an engine is present, so even index 1000 counts as valid. That is
    // why isValid cannot guard the readers, and why it is not in the table of readers.
    EXPECT_EQ(Num(Call(b, "QTextInlineObject_isValid")), 1);
    t.layout.setText(QStringLiteral("x"));  // Qt frees the layout data
    for (IDispatch* x : {n.p, b.p, f.p, k.p}) {
        // "kept" has the index that worked above and fails now only because its item is gone. The
        // setters get well-typed arguments, so E_INVALIDARG comes from the missing item and not
        // from the argument.
        for (const auto& m : kObjectReaders) EXPECT_EQ(CallArgs(x, m.first, m.second).hr, E_INVALIDARG) << m.first;
    }
}

}  // namespace
