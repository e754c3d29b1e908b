// QFont, QFontInfo, QFontDatabase, QFontMetrics and QFontMetricsF through the loaded plug-in;
// every measure is compared with Qt's own answer in this process.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/private/qfont_p.h>

#include "gui_test_support.h"
#include "painting_support.h"

// Qt 5 keeps the integer width() members the plug-in calls, deprecated.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace painting_test;

namespace {

// Drives Qt's font classes by name through COM dispatch and compares what comes back with Qt's own
// result for the same object. Make builds an exposer on the address of a local Qt object, Call
// runs a member on it, and Value, IntOf or DoubleOf unpack the answer. Setters called through the
// exposer therefore show on the C++ variable and the other way round, and the wrapped object must
// outlive its exposer. The later tests watch shared state instead of values: Qt's private font
// cache and a font's engine data, before and after calls that partly run on a host thread.
const QString kFamily = QStringLiteral("DejaVu Sans");

// Takes a modifiable reference because the exposer is built on the address of the caller's string,
// which has to stay alive while the exposer is in use. A const string such as kFamily does not
// bind to it, so tests copy it into a local first.
CComPtr<IDispatch> Str(QString& s) { return Make(u"QString", &s); }

}  // namespace

TEST(FontMembers, FamilySizeWeightAndStyleRoundTrip)
{
    QFont font;
    CComPtr<IDispatch> d = Make(u"QFont", &font);
    QString family = kFamily;
    ASSERT_EQ(Call(d, "QFont_setFamily", {Obj(Str(family))}).hr, S_OK);
    EXPECT_EQ(Value<QString>(Call(d, "QFont_family")), kFamily);
    struct Setting {
        const char* set;
        const char* get;
        int value;
    };
    // Each value is read back before the next setter runs. Qt keeps a font's size either in points
    // or in pixels, so once the pixel size is 21, pointSize() answers -1 and a check of 13 made
    // after the loop would fail.
    for (const Setting& s : {Setting{"QFont_setPointSize", "QFont_pointSize", 13},
                             Setting{"QFont_setPixelSize", "QFont_pixelSize", 21},
                             Setting{"QFont_setWeight", "QFont_weight", 63},
                             Setting{"QFont_setStretch", "QFont_stretch", 120}}) {
        ASSERT_EQ(Call(d, s.set, {Int(s.value)}).hr, S_OK) << s.set;
        EXPECT_EQ(IntOf(Call(d, s.get)), s.value) << s.get;
    }
    // Brings the font back from pixels to points, with a fraction that the integer point size
    // could not carry.
    ASSERT_EQ(Call(d, "QFont_setPointSizeF", {R8(11.5)}).hr, S_OK);
    EXPECT_DOUBLE_EQ(DoubleOf(Call(d, "QFont_pointSizeF")), 11.5);
    for (const char* flag : {"Underline", "Overline", "StrikeOut", "FixedPitch", "Kerning"}) {
        std::string set = std::string("QFont_set") + flag, get = std::string("QFont_") + flag;
        // "QFont_" is six characters long, so index 6 is the first letter of the flag:
        // "QFont_setStrikeOut" is paired with "QFont_strikeOut".
        get[6] = char(tolower(get[6]));
        // Going to 1 and then to 0 forces at least one real change whatever the flag starts as:
        // kerning is on by default, underline is off.
        for (LONG on : {1L, 0L}) {
            ASSERT_EQ(Call(d, set.c_str(), {I4(on)}).hr, S_OK) << set;
            EXPECT_EQ(Call(d, get.c_str()).value.lVal, on) << get;
        }
    }
    // Qt asserts a weight of 0 to 99.
    for (int bad : {-1, 100, 1000}) EXPECT_EQ(Call(d, "QFont_setWeight", {Int(bad)}).hr, E_INVALIDARG) << bad;
    // A refused weight must not reach the font, so the 63 stored by the loop at the top is still
    // there.
    EXPECT_EQ(font.weight(), 63);

    QFont parsed;
    CComPtr<IDispatch> p = Make(u"QFont", &parsed);
    QString text = Value<QString>(Call(d, "QFont_toString"));
    EXPECT_EQ(Call(p, "QFont_fromString", {Obj(Str(text))}).value.lVal, 1);
    EXPECT_EQ(parsed.toString(), text);
    LONG equal = Call(p, "QFont_operator_EQUAL", {Obj(d)}).value.lVal;
    // Equality is not taken for granted after the round trip: Qt 5's text form has no field for
    // the stretch or the kerning set above, yet the operator compares them. Qt's operator supplies
    // the expected answer, and NOTEQUAL must be its exact opposite.
    EXPECT_EQ(equal, parsed == font ? 1 : 0);
    EXPECT_EQ(Call(p, "QFont_operator_NOTEQUAL", {Obj(d)}).value.lVal, 1 - equal);
}

TEST(FontMembers, BoldAndItalic)
{
    QFont font(kFamily);
    CComPtr<IDispatch> d = Make(u"QFont", &font);
    // Qt 5 counts a font bold above Medium.
    for (int weight : {50, 51, 57, 58, 75}) {
        // The weight is changed in C++ and read through the exposer, so an exposer working on a
        // copy would give a stale answer. Medium is 57, which makes 57 the last weight that is not
        // bold and 58 the first that is.
        font.setWeight(weight);
        EXPECT_EQ(Call(d, "QFont_bold").value.lVal, font.bold() ? 1 : 0) << weight;
    }
    // The loop ended on 75, so a fixed answer is known here; it does not depend on Qt's bold() for
    // comparison.
    EXPECT_EQ(Call(d, "QFont_bold").value.lVal, 1);
    // The argument is a flag, not a number to store: -1, COM's VARIANT_TRUE, and 7 both select
    // Bold, and 0 selects Normal.
    for (auto [arg, weight] : std::vector<std::pair<LONG, int>>{{-1, QFont::Bold}, {0, QFont::Normal}, {7, QFont::Bold}}) {
        ASSERT_EQ(Call(d, "QFont_setBold", {I4(arg)}).hr, S_OK);
        EXPECT_EQ(IntOf(Call(d, "QFont_weight")), weight) << arg;
    }
    // Oblique also counts as italic, since Qt's italic() asks only whether the style differs from
    // normal. Setting italic afterwards replaces the oblique style with StyleItalic, and clearing
    // it leaves StyleNormal.
    ASSERT_EQ(Call(d, "QFont_setStyle", {I4(QFont::StyleOblique)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QFont_italic").value.lVal, 1);
    ASSERT_EQ(Call(d, "QFont_setItalic", {I4(5)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QFont_style").value.lVal, LONG(QFont::StyleItalic));
    ASSERT_EQ(Call(d, "QFont_setItalic", {I4(0)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QFont_style").value.lVal, LONG(QFont::StyleNormal));
    // One call sets both the hint and the strategy; two getters read them back, so a lost or
    // swapped second argument shows up.
    ASSERT_EQ(Call(d, "QFont_setStyleHint", {I4(QFont::Monospace), I4(QFont::PreferAntialias)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QFont_styleHint").value.lVal, LONG(QFont::Monospace));
    EXPECT_EQ(Call(d, "QFont_styleStrategy").value.lVal, LONG(QFont::PreferAntialias));
}

TEST(FontMembers, ResolveMaskAndAssignment)
{
    QFont font(kFamily, 10);
    CComPtr<IDispatch> d = Make(u"QFont", &font);
    // Here resolve_3 writes the mask and resolve_2 reads it. The mixed bits of 0x15 (binary 10101)
    // tell a stored mask from an empty or a full one.
    ASSERT_EQ(Call(d, "QFont_resolve_3", {UInt(0x15u)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QFont_resolve_2").value.uintVal, 0x15u);

    QFont other(QStringLiteral("DejaVu Serif"), 14);
    CComPtr<IDispatch> o = Make(u"QFont", &other);
    // The assignment has two results to tell apart: font itself takes over family and size from
    // other, and the call returns a further font. Writing 30 to the returned one while font stays
    // at 14 shows that they share no state.
    Result copy = Call(d, "QFont_operator_ASSIGMENT", {Obj(o)});
    ASSERT_EQ(copy.hr, S_OK);
    EXPECT_EQ(Value<QString>(Call(d, "QFont_family")), QString("DejaVu Serif"));
    ASSERT_EQ(Call(copy.Dispatch(), "QFont_setPointSize", {Int(30)}).hr, S_OK);
    EXPECT_EQ(font.pointSize(), 14) << "the returned exposer is a separate font";
    EXPECT_NE(InstanceOf(copy.Dispatch()), static_cast<void*>(&font));
}

TEST(FontMembers, FontInfoIsQtsMatch)
{
    QFont font(kFamily, 12);
    font.setItalic(true);
    // Built after setItalic because a QFontInfo describes the font as it was at construction and
    // does not follow later changes. The expected values come from info, not from the request, as
    // the matched font depends on what is installed.
    QFontInfo info(font);
    CComPtr<IDispatch> d = Make(u"QFontInfo", &info);
    EXPECT_EQ(Value<QString>(Call(d, "QFontInfo_family")), info.family());
    EXPECT_EQ(IntOf(Call(d, "QFontInfo_pointSize")), info.pointSize());
    EXPECT_EQ(IntOf(Call(d, "QFontInfo_pixelSize")), info.pixelSize());
    EXPECT_EQ(IntOf(Call(d, "QFontInfo_weight")), info.weight());
    EXPECT_EQ(Call(d, "QFontInfo_italic").value.lVal, info.italic() ? 1 : 0);
    EXPECT_EQ(Call(d, "QFontInfo_bold").value.lVal, info.bold() ? 1 : 0);
    EXPECT_EQ(Call(d, "QFontInfo_fixedPitch").value.lVal, info.fixedPitch() ? 1 : 0);
}

TEST(FontDatabaseMembers, FamiliesAndStyles)
{
    QFontDatabase db;
    CComPtr<IDispatch> d = Make(u"QFontDatabase", &db);
    QStringList families = Value<QStringList>(Call(d, "QFontDatabase_families", {I4(QFontDatabase::Any)}));
    EXPECT_EQ(families, db.families());
    ASSERT_TRUE(families.contains(kFamily)) << "fonts-dejavu-core is needed";
    EXPECT_EQ(Value<QStringList>(Call(d, "QFontDatabase_families", {I4(QFontDatabase::Latin)})),
              db.families(QFontDatabase::Latin));
    // Qt reads the writing system's entry of per-family arrays.
    for (LONG bad : {-1, int(QFontDatabase::WritingSystemsCount), 5000}) {
        // The three values surround the valid range: -1 lies just below Any, which is 0,
        // WritingSystemsCount is the first value past the last system, and 5000 is far outside.
        EXPECT_EQ(Call(d, "QFontDatabase_families", {I4(bad)}).hr, E_INVALIDARG) << bad;
        EXPECT_EQ(Call(d, "QFontDatabase_writingSystemName", {I4(bad)}).hr, E_INVALIDARG) << bad;
        EXPECT_EQ(Call(d, "QFontDatabase_writingSystemSample", {I4(bad)}).hr, E_INVALIDARG) << bad;
    }

    QString family = kFamily;
    QStringList styles = Value<QStringList>(Call(d, "QFontDatabase_styles", {Obj(Str(family))}));
    EXPECT_EQ(styles, db.styles(kFamily));
    ASSERT_FALSE(styles.isEmpty());
    // The style is copied for each round because Str needs a modifiable string whose address holds
    // until the end of the round.
    for (QString style : styles) {
        CComPtr<IDispatch> f = Str(family), s = Str(style);
        EXPECT_EQ(Call(d, "QFontDatabase_bold", {Obj(f), Obj(s)}).value.lVal, db.bold(kFamily, style) ? 1 : 0);
        EXPECT_EQ(Call(d, "QFontDatabase_italic", {Obj(f), Obj(s)}).value.lVal, db.italic(kFamily, style) ? 1 : 0);
        EXPECT_EQ(IntOf(Call(d, "QFontDatabase_weight", {Obj(f), Obj(s)})), db.weight(kFamily, style)) << style.toStdString();
        EXPECT_EQ(Call(d, "QFontDatabase_isScalable", {Obj(f), Obj(s)}).value.lVal, db.isScalable(kFamily, style) ? 1 : 0);
        EXPECT_EQ(Value<QFont>(Call(d, "QFontDatabase_font", {Obj(f), Obj(s), Int(12)})), db.font(kFamily, style, 12));
        // Kept in a named local because the exposer passed to styleString needs an address; the
        // comparison with Qt then uses the same font.
        QFont font = db.font(kFamily, style, 12);
        EXPECT_EQ(Value<QString>(Call(d, "QFontDatabase_styleString", {Obj(Make(u"QFont", &font))})), db.styleString(font));
    }
    EXPECT_EQ(Value<QString>(Call(d, "QFontDatabase_writingSystemName", {I4(QFontDatabase::Greek)})),
              QFontDatabase::writingSystemName(QFontDatabase::Greek));
    EXPECT_EQ(Call(d, "QFontDatabase_writingSystems").hr, E_NOINTERFACE);

    // The statics answer on an exposer over nothing.
    CComPtr<IDispatch> none = Make(u"QFontDatabase", nullptr);
    EXPECT_EQ(Value<QList<int>>(Call(none, "QFontDatabase_standardSizes")), QFontDatabase::standardSizes());
}

TEST(FontMetricsMembers, MeasuresEqualQts)
{
    const QFont font(kFamily, 11);
    QFontMetrics fm(font);
    QFontMetricsF fmf(font);
    CComPtr<IDispatch> d = Make(u"QFontMetrics", &fm), df = Make(u"QFontMetricsF", &fmf);
    // Pairs a member name with Qt's answer, worked out in this process from the same metrics
    // object, so no pixel value is written down that would change with the font version or screen
    // resolution.
    struct IntMeasure {
        const char* name;
        int expected;
    };
    for (const IntMeasure& m : {IntMeasure{"QFontMetrics_height", fm.height()}, IntMeasure{"QFontMetrics_ascent", fm.ascent()},
                                IntMeasure{"QFontMetrics_descent", fm.descent()}, IntMeasure{"QFontMetrics_leading", fm.leading()},
                                IntMeasure{"QFontMetrics_lineSpacing", fm.lineSpacing()}, IntMeasure{"QFontMetrics_xHeight", fm.xHeight()},
                                IntMeasure{"QFontMetrics_maxWidth", fm.maxWidth()},
                                IntMeasure{"QFontMetrics_averageCharWidth", fm.averageCharWidth()}})
        EXPECT_EQ(IntOf(Call(d, m.name)), m.expected) << m.name;
    EXPECT_DOUBLE_EQ(DoubleOf(Call(df, "QFontMetricsF_height")), fmf.height());
    EXPECT_DOUBLE_EQ(DoubleOf(Call(df, "QFontMetricsF_ascent")), fmf.ascent());

    // The null string is the edge case: its size is 0, so the lengths tried below are -1, 0 and 1,
    // and only the 1 is refused. For "W" they are -1, 1 and 2, with 2 refused.
    for (QString text : {QString(), QString("W"), QString("Hello, metrics"), QString("tab\tand\nline")}) {
        CComPtr<IDispatch> t = Str(text);
        // A length of -1 is Qt's default and means the whole text, hence the comparison with the
        // call that passes no length.
        EXPECT_EQ(IntOf(Call(d, "QFontMetrics_width", {Obj(t), Int(-1)})), fm.width(text));
        EXPECT_EQ(IntOf(Call(d, "QFontMetrics_width", {Obj(t), Int(text.size())})), fm.width(text, text.size()));
        EXPECT_EQ(Value<QRect>(Call(d, "QFontMetrics_boundingRect_5", {Obj(t)})), fm.boundingRect(text));
        EXPECT_EQ(Value<QRect>(Call(d, "QFontMetrics_tightBoundingRect", {Obj(t)})), fm.tightBoundingRect(text));
        EXPECT_DOUBLE_EQ(DoubleOf(Call(df, "QFontMetricsF_width", {Obj(t)})), fmf.width(text));
        EXPECT_EQ(Value<QRectF>(Call(df, "QFontMetricsF_boundingRect", {Obj(t)})), fmf.boundingRect(text));
        // Qt lays out len characters: no more than the text has.
        EXPECT_EQ(Call(d, "QFontMetrics_width", {Obj(t), Int(text.size() + 1)}).hr, E_INVALIDARG);
    }
    QChar w('W');
    CComPtr<IDispatch> c = Make(u"QChar", &w);
    EXPECT_EQ(IntOf(Call(d, "QFontMetrics_width_2", {Obj(c)})), fm.width(w));
    EXPECT_EQ(Value<QRect>(Call(d, "QFontMetrics_boundingRect_4", {Obj(c)})), fm.boundingRect(w));
    EXPECT_EQ(Call(d, "QFontMetrics_inFont", {Obj(c)}).value.lVal, 1);

    QString long_text = QStringLiteral("a rather long line of text to elide");
    // The final 0 is Qt's default for the flags, so Qt's call with three arguments asks for the
    // same elision.
    EXPECT_EQ(Value<QString>(Call(d, "QFontMetrics_elidedText", {Obj(Str(long_text)), I4(Qt::ElideRight), Int(60), Int(0)})),
              fm.elidedText(long_text, Qt::ElideRight, 60));
}

TEST(FontMetricsMembers, TabStopsReadFromOneVariable)
{
    const QFont font(kFamily, 11);
    QFontMetrics fm(font);
    QFontMetricsF fmf(font);
    CComPtr<IDispatch> d = Make(u"QFontMetrics", &fm), df = Make(u"QFontMetricsF", &fmf);
    QString text = QStringLiteral("a\tb\tc");
    CComPtr<IDispatch> t = Str(text);
    // The caller's tab array is the one variable it passes: its stop, then the end.
    for (int tab : {0, 40}) {
        // Kept apart from the array given to Qt, so that the check at the end of the loop can show
        // that the plug-in left the caller's variable as it was.
        int variable = tab;
        // Qt reads tab stops up to a terminating 0. For 40 the array holds one stop at 40 and then
        // the end; for 0 the list ends at once, and Qt falls back to its default tab spacing.
        int stops[] = {tab, 0};
        EXPECT_EQ(Value<QSize>(Call(d, "QFontMetrics_size_2", {Int(Qt::TextExpandTabs), Obj(t), Int(0), RefInt(&variable)})),
                  fm.size(Qt::TextExpandTabs, text, 0, stops)) << tab;
        EXPECT_EQ(Value<QRect>(Call(d, "QFontMetrics_boundingRect_6", {Int(0), Int(0), Int(300), Int(50), Int(Qt::TextExpandTabs),
                                                                       Obj(t), Int(0), RefInt(&variable)})),
                  fm.boundingRect(0, 0, 300, 50, Qt::TextExpandTabs, text, 0, stops)) << tab;
        EXPECT_EQ(Value<QSizeF>(Call(df, "QFontMetricsF_size", {Int(Qt::TextExpandTabs), Obj(t), Int(0), RefInt(&variable)})),
                  fmf.size(Qt::TextExpandTabs, text, 0, stops)) << tab;
        EXPECT_EQ(variable, tab);
    }
}

// Qt clears a thread's font cache at the application's end. Cleared while the
// application's fonts were in use (after application fonts came and went), a
// text laid out later read a font engine's freed face: the plug-in leaves the
// cache to the application's end.
TEST(FontMembers, CleanupLeavesTheFontCacheToTheApplication)
{
    QFont font(kFamily, 10);
    QPainterPath path;
    // Laying out text loads a font engine into this thread's cache. Without it the cache could be
    // empty from the start and the last check would show nothing.
    path.addText(1, 2, font, QStringLiteral("text"));
    QFontCache* cache = QFontCache::instance();
    ASSERT_FALSE(cache->engineCache.isEmpty());
    EXPECT_EQ(Call(Make(u"QFont", &font), "QFont_cleanup").hr, S_OK);
    // QFontCache::instance() creates a cache when the thread has none, so a non-null answer alone
    // would not show that the old one survived. The same address together with entries still in it
    // does.
    EXPECT_EQ(QFontCache::instance(), cache);
    EXPECT_FALSE(QFontCache::instance()->engineCache.isEmpty());
}

// A font's engines come from the font cache of the thread that resolves it.
// Resolved again from a host thread, a font the application had resolved
// dropped the application's engines there, and the GUI thread's next text
// read a freed face: what resolves a font runs on the application's thread,
// where the application's resolution stays.
TEST(FontMembers, HostThreadsLeaveTheApplicationsFontsResolved)
{
    QFont font(kFamily, 17);
    QFontInfo info(font);
    QFontMetrics fm(font);
    QFontMetricsF fmf(font);
    QPainterPath path;
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(font);
    QString text = QStringLiteral("text");
    CComPtr<IDispatch> f = Make(u"QFont", &font), t = Str(text);
    // One member that resolves a font, the exposer it runs on, its arguments and the font to
    // inspect. The painter's row uses painter.font(), since a painter keeps a font of its own. The
    // arguments are plain VARIANTs that release nothing themselves; f and t are declared before
    // the rows and so outlive them.
    struct Row {
        const char* member;
        CComPtr<IDispatch> target;
        std::vector<VARIANT> args;
        QFont resolved;  // shares the data the member resolves
    };
    const Row rows[] = {
        {"QFont_exactMatch", f, {}, font},
        {"QFontInfo_pixelSize", Make(u"QFontInfo", &info), {}, font},
        {"QFontMetrics_height", Make(u"QFontMetrics", &fm), {}, font},
        {"QFontMetricsF_width", Make(u"QFontMetricsF", &fmf), {Obj(t)}, font},
        {"QPainterPath_addText", Make(u"QPainterPath", &path), {R8(1), R8(20), Obj(f), Obj(t)}, font},
        {"QPainter_drawText_13", Make(u"QPainter", &painter), {Int(1), Int(20), Obj(t)}, painter.font()},
    };
    for (const Row& row : rows) {
        const QFontPrivate* d = QFontPrivate::get(row.resolved);
        // Resolves the font on this thread first, which fills engineData. The pointer saved next
        // is then a real one, and not a null that would compare equal without any resolution.
        ASSERT_NE(d->engineForScript(QChar::Script_Common), nullptr) << row.member;
        QFontEngineData* resolved = d->engineData;
        HRESULT hr = E_FAIL;
        // hr starts as E_FAIL, so a lambda that did not run cannot pass as a success. The lambda
        // captures locals by reference, so OnHostThread must not return before it has finished.
        gui_test::OnHostThread([&] { hr = Call(row.target, row.member, row.args).hr; });
        EXPECT_EQ(hr, S_OK) << row.member;
        // The same pointer means the application's resolution was kept. Resolving on a thread with
        // another font cache would make Qt drop this data and load a new set.
        EXPECT_EQ(d->engineData, resolved) << row.member;
    }
    // Ends painting while the image, the painter's device, still exists.
    painter.end();
}

// Adding and removing application fonts clears the font cache of the thread
// that calls: from a host thread, the application's cache is the one cleared.
TEST(FontMembers, ApplicationFontsChangeTheApplicationsFontCache)
{
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QFontDatabase database;
    CComPtr<IDispatch> db = Make(u"QFontDatabase", &database), data = Make(u"QByteArray", &bytes);
    int id = -1;
    // Qt returns -1 when it cannot load a font, the value id also starts with, so the check for 0
    // or more covers both a failed load and a call that did not run.
    gui_test::OnHostThread([&] { id = IntOf(Call(db, "QFontDatabase_addApplicationFontFromData", {Obj(data)})); });
    ASSERT_GE(id, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList(QStringLiteral("DejaVu Sans Mono")));
    // Loads an engine on this thread after the font was added, so the cache is known to hold
    // something and its emptiness at the end can be put down to the removal. The temporary font
    // may go at once, as the cache keeps the engine.
    QFontPrivate::get(QFont(kFamily, 9))->engineForScript(QChar::Script_Common);
    ASSERT_FALSE(QFontCache::instance()->engineCache.isEmpty());
    HRESULT hr = E_FAIL;
    gui_test::OnHostThread([&] { hr = Call(db, "QFontDatabase_removeApplicationFont", {Int(id)}).hr; });
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
    EXPECT_TRUE(QFontCache::instance()->engineCache.isEmpty());
}
