// URL, file information, date and time, variant and meta-type members: values
// on the caller's thread.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryFile>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// A string argument that lives as long as the test.
CComPtr<IDispatch> Str(QString& s) { return Make(u"QString", &s); }

TEST(UrlMembers, ComponentsOfAParsedUrl)
{
    QUrl url;
    CComPtr<IDispatch> u = Make(u"QUrl", &url);
    QString text("http://anna@example.org:8080/docs/page.html#part2");
    ASSERT_EQ(Call(u, "QUrl_setUrl", {Obj(Str(text))}).hr, S_OK);
    EXPECT_EQ(Num(Call(u, "QUrl_port")), 8080);
    const struct {
        const char* member;
        const char* expected;
    } parts[] = {
        {"QUrl_scheme", "http"},           {"QUrl_userName", "anna"},   {"QUrl_host", "example.org"},
        {"QUrl_path", "/docs/page.html"}, {"QUrl_fragment", "part2"}, {"QUrl_authority", "anna@example.org:8080"},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.member);
        EXPECT_EQ(TextOf(Call(u, p.member).Dispatch()), p.expected);
    }
    EXPECT_EQ(Num(Call(u, "QUrl_hasFragment")), 1);
    // The text has no question mark, so there is no query to report.
    EXPECT_EQ(Num(Call(u, "QUrl_hasQuery")), 0);

    QUrl bare("http://example.org/");
    CComPtr<IDispatch> b = Make(u"QUrl", &bare);
    // -1 means that the URL names no port. The form with an argument returns that argument
    // instead, here 80.
    EXPECT_EQ(Num(Call(b, "QUrl_port")), -1);
    EXPECT_EQ(Num(Call(b, "QUrl_port_2", {Int(80)})), 80);
    // Qt reports a port out of range as an error and keeps none.
    EXPECT_EQ(Call(b, "QUrl_setPort", {Int(70000)}).hr, S_OK);
    // 70000 lies above 65535, the highest port, so the URL again reads as having none. The call
    // itself still succeeded, as setPort returns nothing.
    EXPECT_EQ(Num(Call(b, "QUrl_port")), -1);
}

TEST(UrlMembers, PercentEncodingAndStatics)
{
    QUrl any;
    CComPtr<IDispatch> u = Make(u"QUrl", &any);
    QString text("a b");
    QByteArray none1, none2;
    QByteArray* enc = Out<QByteArray>(Call(u, "QUrl_toPercentEncoding",
                                           {Obj(Str(text)), Obj(Make(u"QByteArray", &none1)), Obj(Make(u"QByteArray", &none2))}));
    ASSERT_TRUE(enc);
    EXPECT_EQ(*enc, QByteArray("a%20b"));
    // Feeds the encoded bytes from the previous call back in, so a%20b must turn into the text it
    // came from.
    EXPECT_EQ(TextOf(Call(u, "QUrl_fromPercentEncoding", {Obj(Make(u"QByteArray", enc))}).Dispatch()), "a b");

    // A static member: the instance plays no part.
    QUrl other("ftp://elsewhere/");
    QByteArray encoded("http://example.org/x%20y");
    QUrl* one = Out<QUrl>(Call(u, "QUrl_fromEncoded_2", {Obj(Make(u"QByteArray", &encoded))}));
    // The same bytes go through a second, unrelated URL object; if the instance mattered, the two
    // results would differ.
    QUrl* two = Out<QUrl>(Call(Make(u"QUrl", &other), "QUrl_fromEncoded_2", {Obj(Make(u"QByteArray", &encoded))}));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(*one, *two);
    // path() returns the decoded form, so the %20 of the input reads as a space.
    EXPECT_EQ(one->path(), "/x y");

    QStringList list{"org"};
    // The whitelist belongs to the whole process, not to one QUrl. It is saved here and put back
    // at the end so that tests run later find it unchanged.
    QStringList saved = QUrl::idnWhitelist();
    ASSERT_EQ(Call(u, "QUrl_setIdnWhitelist", {Obj(Make(u"QStringList", &list))}).hr, S_OK);
    // Read through a different object from the one used to set it, which shows that the list is
    // shared by all.
    QStringList* got = Out<QStringList>(Call(Make(u"QUrl", &other), "QUrl_idnWhitelist"));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, list);
    QUrl::setIdnWhitelist(saved);
}

TEST(UrlMembers, AssignmentSharesUntilAChange)
{
    QUrl url("http://a/");
    QUrl source("http://b/path");
    CComPtr<IDispatch> u = Make(u"QUrl", &url);
    CComPtr<IDispatch> s = Make(u"QUrl", &source);
    QUrl* copy = Out<QUrl>(Call(u, "QUrl_operator_ASSIGMENT_2", {Obj(s)}));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Num(Call(u, "QUrl_operator_EQUAL", {Obj(s)})), 1);
    // After the assignment url and source use the same data block, so neither counts as detached.
    EXPECT_EQ(Num(Call(u, "QUrl_isDetached")), 0);
    QString path("/other");
    ASSERT_EQ(Call(u, "QUrl_setPath", {Obj(Str(path))}).hr, S_OK);
    // setPath gave url its own data before changing it, so source keeps the old path and the two
    // now differ.
    EXPECT_EQ(Num(Call(u, "QUrl_isDetached")), 1);
    EXPECT_EQ(Num(Call(u, "QUrl_operator_NOTEQUAL", {Obj(s)})), 1);
    // The assignment's result is an object of its own: it keeps the assigned value although url
    // has changed since.
    EXPECT_EQ(*copy, QUrl("http://b/path"));
}

TEST(FileInfoMembers, TemporaryFile)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("hello");
    // Pushes the buffered bytes out to the file; otherwise QFileInfo, which asks the file system,
    // could report fewer than the 5 bytes of "hello".
    file.flush();
    QFileInfo info;
    CComPtr<IDispatch> f = Make(u"QFileInfo", &info);
    QString name = file.fileName();
    ASSERT_EQ(Call(f, "QFileInfo_setFile", {Obj(Str(name))}).hr, S_OK);
    EXPECT_EQ(Num(Call(f, "QFileInfo_exists")), 1);
    EXPECT_EQ(Num(Call(f, "QFileInfo_isFile")), 1);
    EXPECT_EQ(Num(Call(f, "QFileInfo_size")), 5);
    EXPECT_EQ(TextOf(Call(f, "QFileInfo_fileName").Dispatch()), QFileInfo(name).fileName().toStdString());
    // A path is either absolute or relative, so one answer must be 1 and the other 0.
    EXPECT_EQ(Num(Call(f, "QFileInfo_isAbsolute")), 1 - Num(Call(f, "QFileInfo_isRelative")));

    // The permissions handed back test true on the same file.
    Result perms = Call(f, "QFileInfo_permissions");
    ASSERT_EQ(perms.hr, S_OK);
    // permission() is true only if every flag asked for is set, so the full set just read must
    // pass.
    EXPECT_EQ(Num(Call(f, "QFileInfo_permission", {Obj(perms.Dispatch())})), 1);

    // Any nonzero argument switches caching on and reads back as plain 1: 2 gives 1, 0 gives 0,
    // and -1, the value of VARIANT_TRUE, gives 1.
    const struct {
        LONG arg;
        int caching;
    } caching[] = {{2, 1}, {0, 0}, {-1, 1}};
    for (const auto& c : caching) {
        ASSERT_EQ(Call(f, "QFileInfo_setCaching", {I4(c.arg)}).hr, S_OK);
        EXPECT_EQ(Num(Call(f, "QFileInfo_caching")), c.caching);
    }

    // Equality members agree, inequality members give the opposite.
    QFileInfo same(name), other("/");
    for (QFileInfo* arg : {&same, &other}) {
        CComPtr<IDispatch> a = Make(u"QFileInfo", arg);
        // The first member's answer serves as the reference for the other three, once with an info
        // for the same file and once with one for the root directory.
        const double eq = Num(Call(f, "QFileInfo_operator_EQUAL", {Obj(a)}));
        EXPECT_EQ(Num(Call(f, "QFileInfo_operator_EQUAL_2", {Obj(a)})), eq);
        EXPECT_EQ(Num(Call(f, "QFileInfo_operator_NOTEQUAL", {Obj(a)})), 1 - eq);
        EXPECT_EQ(Num(Call(f, "QFileInfo_operator_NOTEQUAL_2", {Obj(a)})), 1 - eq);
    }
}

TEST(FileInfoMembers, SizeAboveFourGiB)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // 5 GiB + 3 is 5368709123. Cut to 32 bits it would come out as 1073741827, so a narrowed
    // result cannot pass.
    const qint64 big = (qint64(5) << 30) + 3;
    // resize() only sets the length and writes no data, which is cheap where sparse files exist.
    // Where it fails, the test is skipped rather than failed.
    if (!file.resize(big)) GTEST_SKIP() << "the file system makes no sparse file of 5 GiB";
    QFileInfo info(file.fileName());
    // Reads the 64-bit field of the result directly, since that width is what is being tested.
    EXPECT_EQ(Call(Make(u"QFileInfo", &info), "QFileInfo_size").value.llVal, big);
}

TEST(DateTimeMembers, NullDatesAndTimesCompareLowest)
{
    QDate null, valid(2020, 2, 29);
    CComPtr<IDispatch> n = Make(u"QDate", &null);
    CComPtr<IDispatch> v = Make(u"QDate", &valid);
    const struct {
        const char* member;
        // Plain pointers borrowed from n and v, which must outlive the table. self is the left
        // operand and arg the right one, so the first row asks whether the null date is less than
        // the valid one.
        IDispatch* self;
        IDispatch* arg;
        int expected;
    } dates[] = {
        {"QDate_operator_LESS", n, v, 1},         {"QDate_operator_GREATER", n, v, 0},
        {"QDate_operator_LESS_ASSIGMENT", v, n, 0}, {"QDate_operator_GREATER_ASSIGMENT", v, n, 1},
        {"QDate_operator_EQUAL", n, n, 1},        {"QDate_operator_NOTEQUAL", n, v, 1},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(Num(Call(c.self, c.member, {Obj(c.arg)})), c.expected);
    }
    // A default QTime is null, which is not the same as midnight, QTime(0, 0). It sorts before
    // noon just as the null date sorts before a valid one.
    QTime nullTime, noon(12, 0);
    CComPtr<IDispatch> nt = Make(u"QTime", &nullTime);
    CComPtr<IDispatch> vt = Make(u"QTime", &noon);
    EXPECT_EQ(Num(Call(nt, "QTime_operator_LESS", {Obj(vt)})), 1);
    EXPECT_EQ(Num(Call(vt, "QTime_operator_GREATER_ASSIGMENT", {Obj(nt)})), 1);
    EXPECT_EQ(Num(Call(nt, "QTime_isNull")), 1);
    EXPECT_EQ(Num(Call(vt, "QTime_isNull")), 0);
}

TEST(DateTimeMembers, JulianDayRoundTripsAndNarrowing)
{
    QDate any;
    CComPtr<IDispatch> d = Make(u"QDate", &any);
    // Day 0 stands for the null date in both directions: it creates a null date, and a null date
    // reads back as 0. INT_MAX is the largest day number the 32-bit result can carry.
    for (int day : {0, 1, 2451545, 2459000, INT_MAX}) {
        SCOPED_TRACE(day);
        Result made = Call(d, "QDate_fromJulianDay", {Int(day)});
        ASSERT_EQ(made.hr, S_OK);
        EXPECT_EQ(Num(Call(made.Dispatch(), "QDate_isNull")), day == 0 ? 1 : 0);
        EXPECT_EQ(Num(Call(made.Dispatch(), "QDate_toJulianDay")), day);
    }
    // Qt 5's days between these no longer fit the 32-bit result.
    QDate early = QDate::fromJulianDay(-(qint64(3) << 30)), late = QDate::fromJulianDay(qint64(3) << 30);
    // The distance is 6442450944 days, far above the limit of 2147483647. The call reports the
    // overflow instead of returning a cut-off number.
    EXPECT_EQ(Call(Make(u"QDate", &early), "QDate_daysTo", {Obj(Make(u"QDate", &late))}).hr, DISP_E_OVERFLOW);
    // The day number of late alone, 3221225472, is already too large.
    EXPECT_EQ(Call(Make(u"QDate", &late), "QDate_toJulianDay").hr, DISP_E_OVERFLOW);
    QDate a(2000, 1, 1), b(2000, 3, 1);
    // 2000 was a leap year: 31 days of January plus 29 of February make 60.
    EXPECT_EQ(Num(Call(Make(u"QDate", &a), "QDate_daysTo", {Obj(Make(u"QDate", &b))})), 60);

    QDateTime t0(a, QTime(0, 0), Qt::UTC), t1(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
    CComPtr<IDispatch> dt0 = Make(u"QDateTime", &t0);
    // The century has 36525 days, or 3155760000 seconds, which is too many for 32 bits. The day
    // count of the same span fits, so daysTo succeeds on the next line.
    EXPECT_EQ(Call(dt0, "QDateTime_secsTo", {Obj(Make(u"QDateTime", &t1))}).hr, DISP_E_OVERFLOW);
    EXPECT_EQ(Num(Call(dt0, "QDateTime_daysTo", {Obj(Make(u"QDateTime", &t1))})), a.daysTo(QDate(2100, 1, 1)));

    int year = 0;
    QDate newYear(2021, 1, 1);  // belongs to week 53 of 2020
    // The week's year comes back through the reference argument, because it can differ from the
    // date's own year, as it does here.
    EXPECT_EQ(Num(Call(Make(u"QDate", &newYear), "QDate_weekNumber", {RefInt(&year)})), 53);
    EXPECT_EQ(year, 2020);
}

TEST(DateTimeMembers, ComparisonsAssignmentAndTimeSpec)
{
    QDateTime x(QDate(2010, 5, 6), QTime(7, 8, 9), Qt::UTC), y = x;
    CComPtr<IDispatch> dx = Make(u"QDateTime", &x);
    CComPtr<IDispatch> dy = Make(u"QDateTime", &y);
    // x and y are equal, so both comparisons that include equality hold and the inequality does
    // not.
    EXPECT_EQ(Num(Call(dx, "QDateTime_operator_LESS_ASSIGMENT", {Obj(dy)})), 1);
    EXPECT_EQ(Num(Call(dx, "QDateTime_operator_GREATER_ASSIGMENT", {Obj(dy)})), 1);
    EXPECT_EQ(Num(Call(dx, "QDateTime_operator_NOTEQUAL", {Obj(dy)})), 0);

    QDateTime target;
    CComPtr<IDispatch> dt = Make(u"QDateTime", &target);
    QDateTime* copy = Out<QDateTime>(Call(dt, "QDateTime_operator_ASSIGMENT", {Obj(dx)}));
    ASSERT_TRUE(copy);
    EXPECT_EQ(target, x);
    QTime later(23, 0);
    ASSERT_EQ(Call(dt, "QDateTime_setTime", {Obj(Make(u"QTime", &later))}).hr, S_OK);
    EXPECT_EQ(target.time(), later);
    // The assignment's result is separate from target: setting target to 23:00 leaves 7:08:09 in
    // the copy.
    EXPECT_EQ(copy->time(), QTime(7, 8, 9));

    // Qt::TimeSpec runs from 0 to 3, so -1 and 4 lie just outside the range and 1000 far beyond
    // it.
    for (LONG timeSpec : {-1L, 4L, 1000L}) {
        SCOPED_TRACE(timeSpec);
        EXPECT_EQ(Call(dx, "QDateTime_setTimeSpec", {I4(timeSpec)}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(dx, "QDateTime_toTimeSpec", {I4(timeSpec)}).hr, E_INVALIDARG);
    }
    // The refused calls must have left the value as it was.
    EXPECT_EQ(x.timeSpec(), Qt::UTC);
    EXPECT_EQ(Call(dx, "QDateTime_setTimeSpec", {I4(Qt::LocalTime)}).hr, S_OK);
    EXPECT_EQ(Num(Call(dx, "QDateTime_timeSpec")), Qt::LocalTime);
}

TEST(VariantMembers, ValiditySharingAndDetaching)
{
    QVariant invalid;
    CComPtr<IDispatch> i = Make(u"QVariant", &invalid);
    EXPECT_EQ(Num(Call(i, "QVariant_isValid")), 0);
    EXPECT_EQ(Num(Call(i, "QVariant_type")), 0);
    // An invalid variant holds no shared data, so it counts as detached.
    EXPECT_EQ(Num(Call(i, "QVariant_isDetached")), 1);

    // A rectangle does not fit the data field: copies share it.
    QVariant rect(QRect(1, 2, 3, 4));
    QVariant sharer = rect;
    CComPtr<IDispatch> r = Make(u"QVariant", &rect);
    EXPECT_EQ(Num(Call(r, "QVariant_isDetached")), 0);
    // Read-only access must not copy, so the rectangle is still shared with sharer afterwards.
    EXPECT_EQ(Call(r, "QVariant_constData").hr, S_OK);
    EXPECT_EQ(Num(Call(r, "QVariant_isDetached")), 0);
    EXPECT_EQ(Call(r, "QVariant_detach").hr, S_OK);
    EXPECT_EQ(Num(Call(r, "QVariant_isDetached")), 1);
    // Shares the data once more after the detach above; without this new copy, the detaching done
    // by data() below could not be seen.
    QVariant again = rect;
    EXPECT_EQ(Num(Call(r, "QVariant_isDetached")), 0);
    Result data = Call(r, "QVariant_data");
    EXPECT_EQ(data.hr, S_OK);
    // data() hands out a pointer for writing, so the variant must first get a block of its own.
    EXPECT_EQ(Num(Call(r, "QVariant_isDetached")), 1);
    // Equality looks at the contents: both still hold the same rectangle, though in separate
    // blocks.
    EXPECT_EQ(Num(Call(r, "QVariant_operator_EQUAL", {Obj(Make(u"QVariant", &sharer))})), 1);
    EXPECT_EQ(Num(Call(r, "QVariant_operator_NOTEQUAL", {Obj(Make(u"QVariant", &sharer))})), 0);
}

TEST(VariantMembers, ConversionsWriteTheWholeFlag)
{
    // The flag is what tells a failed conversion from a real zero: "forty-two" gives 0 with flag
    // 0, while "42" gives 42 with flag 1.
    const struct {
        const char* text;
        int value;
        LONG flag;
    } cases[] = {{"forty-two", 0, 0}, {"42", 42, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QVariant v{QString(c.text)};
        // Every byte starts out nonzero. If only a one-byte bool were written, "42" would leave
        // 0x5A5A5A01 here instead of 1.
        LONG ok = 0x5A5A5A77;
        EXPECT_EQ(Num(Call(Make(u"QVariant", &v), "QVariant_toInt", {RefI4(&ok)})), c.value);
        // All 32 bits of the caller's variable: 0 or 1, nothing left of what it held.
        EXPECT_EQ(ok, c.flag);
    }
}

TEST(VariantMembers, PrivateRecordsAndMetaTypeDestroy)
{
    // Each field gets a value that differs from the expected one, so the checks below prove that
    // the constructor member reset it in the existing record.
    QVariant::Private rec;
    rec.type = 7;
    rec.is_shared = true;
    rec.is_null = false;
    rec.data.ll = 0x1234;
    ASSERT_EQ(Call(Make(u"QVariant::Private", &rec), "QVariant_Private_Private").hr, S_OK);
    EXPECT_EQ(rec.type, 0u);
    EXPECT_FALSE(rec.is_shared);
    EXPECT_TRUE(rec.is_null);
    EXPECT_EQ(rec.data.ll, 0);

    int payload = 0;
    QVariant::PrivateShared shared(nullptr);
    // Starts from 9 so that the later 1 can only come from the constructor member, which begins
    // with a single reference.
    shared.ref.storeRelaxed(9);
    ASSERT_EQ(Call(Make(u"QVariant::PrivateShared", &shared), "QVariant_PrivateShared_PrivateShared", {RefAddress(&payload)}).hr,
              S_OK);
    EXPECT_EQ(shared.ptr, &payload);
    EXPECT_EQ(shared.ref.loadRelaxed(), 1);

    // Qt frees what destroy is given: only a heap copy of the plug-in of the type named.
    QMetaType none;
    CComPtr<IDispatch> mt = Make(u"QMetaType", &none);
    QString local("mine");
    // The type matches, but local lives on the stack, where a delete would be invalid. The call is
    // refused and the string keeps its text.
    EXPECT_EQ(Call(mt, "QMetaType_destroy", {Int(QMetaType::QString), RefAddress(&local)}).hr, E_INVALIDARG);
    EXPECT_EQ(local, "mine");
    // Calls a member whose result is a new QString on the heap, the kind of object that destroy
    // accepts.
    Result copy = Call(Str(local), "QString_toUpper");
    ASSERT_EQ(copy.hr, S_OK);
    void* heap = InstanceOf(copy.Dispatch());
    // A heap object under the wrong type name is refused and left alone, so the next call can
    // still destroy it properly.
    EXPECT_EQ(Call(mt, "QMetaType_destroy", {Int(QMetaType::QByteArray), RefAddress(heap)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(mt, "QMetaType_destroy", {Int(QMetaType::QString), RefAddress(heap)}).hr, S_OK);
    // Its exposer refuses later calls, and a second destroy is refused.
    EXPECT_EQ(Call(copy.Dispatch(), "QString_size").hr, E_UNEXPECTED);
    // heap no longer points to an object here; it serves only as an address to be recognised and
    // refused.
    EXPECT_EQ(Call(mt, "QMetaType_destroy", {Int(QMetaType::QString), RefAddress(heap)}).hr, E_INVALIDARG);

    EXPECT_EQ(Num(Call(mt, "QMetaType_isRegistered", {Int(QMetaType::QString)})), 1);
    // This and the next check look up the type table in opposite directions, from id to name and
    // from name to id.
    EXPECT_STREQ(Call(mt, "QMetaType_typeName", {Int(QMetaType::QString)}).Bytes(), "QString");
    EXPECT_EQ(Num(Call(mt, "QMetaType_type", {Text("QRect")})), QMetaType::QRect);
}

}  // namespace
