// The debug stream through the loaded plug-in: what reaches Qt's message
// handler, and when.
#include <gtest/gtest.h>

#include <QtCore/QDebug>
#include <QtCore/QLatin1String>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "member_fixture.h"

using namespace members_test;

namespace {

// Writes values into a QDebug through late-bound member calls and compares the delivered text with
// fixed strings or with Qt's own output. Messages arrive through one process-wide handler into
// g_messages, which the fixture empties and hooks up before each test. Written runs a set of calls
// on a stream held by the test and ends its holders one by one, while QtWrites produces the
// expected text from a plain QDebug. The order of endings matters: the text may appear only when
// the last holder of a stream is gone.
QStringList g_messages;

// Drops the message type, so a debug and a warning stream look alike here. It is a free function
// writing to a global because qInstallMessageHandler takes a plain function pointer.
void Collect(QtMsgType, const QMessageLogContext&, const QString& message) { g_messages << message; }

class DebugStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_messages.clear();
        m_previous = qInstallMessageHandler(Collect);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }

    // A stream the application holds, written by `write` through the plug-in;
    // every copy a member handed out is destroyed by the destructor member,
    // then the application ends its own. The text must reach the handler
    // only with the last of these.
    QString Written(const std::function<void(IDispatch*, std::vector<Result>&)>& write)
    {
        // Held in an optional so that reset() can end the application's stream at a chosen moment
        // instead of at the end of the scope.
        std::optional<QDebug> stream(QtDebugMsg);
        CComPtr<IDispatch> d = Make(u"QDebug", &*stream);
        std::vector<Result> copies;
        write(d, copies);
        // With the test's own stream still open, ending these copies must deliver nothing, which
        // is checked before each one is ended.
        for (Result& copy : copies) {
            EXPECT_EQ(copy.hr, S_OK);
            EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join("|").toStdString();
            if (copy.Dispatch()) EXPECT_EQ(Call(copy.Dispatch(), "QDebug_DTOR_QDebug").hr, S_OK);
        }
        // Not the plug-in's to end.
        EXPECT_EQ(Call(d, "QDebug_DTOR_QDebug").hr, E_ACCESSDENIED);
        EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join("|").toStdString();
        // The exposer points at the QDebug inside the optional, so it goes before the stream does.
        d.Release();
        stream.reset();
        EXPECT_EQ(g_messages.size(), 1);
        // Taking the message out leaves g_messages empty for the next Written call in the same
        // test. The marker keeps "no message came" apart from a message with empty text.
        return g_messages.isEmpty() ? QString("<nothing>") : g_messages.takeFirst();
    }

    QtMessageHandler m_previous = nullptr;
};

// What Qt's own stream makes of the same writes.
template <class F>
QString QtWrites(F&& write)
{
    QString text;
    {
        // The inner scope ends this stream before the text is read. Writing 1 and 2 leaves "1 2 ",
        // which becomes "1 2" below.
        QDebug d(&text);
        write(d);
    }
    // A stream into a string keeps its trailing space; the message handler gets none.
    if (text.endsWith(' ')) text.chop(1);
    return text;
}

}  // namespace

TEST_F(DebugStream, SpacesBetweenValuesUntilNospace)
{
    EXPECT_EQ(Written([](IDispatch* d, std::vector<Result>& copies) {
                  // The second value goes through the copy returned by the first call, so "1 2" in
                  // one message shows that the copy shares the original's text.
                  copies.push_back(Call(d, "QDebug_operator_LESS_LESS_6", {Int(1)}));
                  copies.push_back(Call(copies.back().Dispatch(), "QDebug_operator_LESS_LESS_6", {Int(2)}));
              }),
              "1 2");
    EXPECT_EQ(Written([](IDispatch* d, std::vector<Result>& copies) {
                  copies.push_back(Call(d, "QDebug_nospace"));
                  copies.push_back(Call(copies.back().Dispatch(), "QDebug_operator_LESS_LESS_6", {Int(1)}));
                  copies.push_back(Call(copies.back().Dispatch(), "QDebug_operator_LESS_LESS_6", {Int(2)}));
              }),
              "12");
    // nospace writes nothing; space and maybeSpace bring the separator back.
    EXPECT_EQ(Written([](IDispatch* d, std::vector<Result>& copies) {
                  // The calls go to d itself, so the spacing mode must stick to the stream and not
                  // just to the returned copy. Traced: 1 gives "1", maybeSpace adds nothing while
                  // spacing is off, 2 gives "12", space adds a blank, then 3 and 4 give "12 3 4".
                  copies.push_back(Call(d, "QDebug_nospace"));
                  copies.push_back(Call(d, "QDebug_operator_LESS_LESS_6", {Int(1)}));
                  copies.push_back(Call(d, "QDebug_maybeSpace"));
                  copies.push_back(Call(d, "QDebug_operator_LESS_LESS_6", {Int(2)}));
                  copies.push_back(Call(d, "QDebug_space"));
                  copies.push_back(Call(d, "QDebug_operator_LESS_LESS_6", {Int(3)}));
                  copies.push_back(Call(d, "QDebug_operator_LESS_LESS_6", {Int(4)}));
              }),
              "12 3 4");
    // The expected "" means that a message with no text still arrives; no message would read
    // "<nothing>".
    EXPECT_EQ(Written([](IDispatch* d, std::vector<Result>& copies) { copies.push_back(Call(d, "QDebug_nospace")); }), "");
}

TEST_F(DebugStream, EachValueFormAsQtWritesIt)
{
    QChar ch('q');
    QLatin1String latin("latin");
    // Exposers get names here because copying a VARIANT takes no reference of its own, and the
    // table below is used until the loop ends.
    QTextStreamManipulator width = qSetFieldWidth(6);
    CComPtr<IDispatch> chExposer = Make(u"QChar", &ch), latinExposer = Make(u"QLatin1String", &latin),
                       widthExposer = Make(u"QTextStreamManipulator", &width);
    // Pairs one numbered overload and its argument with the same write done in C++. The 7 passed
    // to the second overload must come out as true, so a nonzero value other than 1 counts too.
    struct Case {
        const char* member;
        VARIANT arg;
        std::function<void(QDebug&)> qt;
    } cases[] = {
        {"QDebug_operator_LESS_LESS", Obj(chExposer), [&](QDebug& d) { d << ch; }},
        {"QDebug_operator_LESS_LESS_2", I4(7), [](QDebug& d) { d << true; }},
        {"QDebug_operator_LESS_LESS_2", I4(0), [](QDebug& d) { d << false; }},
        {"QDebug_operator_LESS_LESS_3", UI1('x'), [](QDebug& d) { d << 'x'; }},
        {"QDebug_operator_LESS_LESS_4", I2(-32768), [](QDebug& d) { d << short(-32768); }},
        {"QDebug_operator_LESS_LESS_5", UI2(65535), [](QDebug& d) { d << ushort(65535); }},
        {"QDebug_operator_LESS_LESS_6", Int(INT_MIN), [](QDebug& d) { d << INT_MIN; }},
        {"QDebug_operator_LESS_LESS_7", UInt(4000000000u), [](QDebug& d) { d << 4000000000u; }},
        {"QDebug_operator_LESS_LESS_8", I4(-5), [](QDebug& d) { d << -5; }},
        {"QDebug_operator_LESS_LESS_9", UI4(4000000001u), [](QDebug& d) { d << 4000000001u; }},
        {"QDebug_operator_LESS_LESS_10", I8(-9000000000LL), [](QDebug& d) { d << qint64(-9000000000LL); }},
        {"QDebug_operator_LESS_LESS_11", I8(9000000000LL), [](QDebug& d) { d << quint64(9000000000ULL); }},
        {"QDebug_operator_LESS_LESS_12", R4(0.25f), [](QDebug& d) { d << 0.25f; }},
        {"QDebug_operator_LESS_LESS_13", R8(2.5), [](QDebug& d) { d << 2.5; }},
        {"QDebug_operator_LESS_LESS_14", Text("plain text"), [](QDebug& d) { d << "plain text"; }},
        {"QDebug_operator_LESS_LESS_16", Obj(latinExposer), [&](QDebug& d) { d << latin; }},
        {"QDebug_operator_LESS_LESS_19", Obj(widthExposer), [&](QDebug& d) { d << width; }},
    };
    for (Case& c : cases) {
        const QString expected = QtWrites([&](QDebug& d) {
            c.qt(d);
            // The 42 makes effects on later output visible: the separator after the value, and the
            // field width of 6, which prints nothing by itself.
            d << 42;
        });
        EXPECT_EQ(Written([&](IDispatch* d, std::vector<Result>& copies) {
                      copies.push_back(Call(d, c.member, {c.arg}));
                      copies.push_back(Call(copies.back().Dispatch(), "QDebug_operator_LESS_LESS_6", {Int(42)}));
                  }).toStdString(),
                  expected.toStdString())
            << c.member;
    }
}

TEST_F(DebugStream, AddressesOfInstancesNotTheirContents)
{
    QString text("contents");
    CComPtr<IDispatch> t = Make(u"QString", &text);
    // Must take the address of the very object behind the exposer, since the address is the
    // expected text.
    const QString expected = QtWrites([&](QDebug& d) { d << static_cast<const void*>(&text); });
    for (const char* member : {"QDebug_operator_LESS_LESS_15", "QDebug_operator_LESS_LESS_17"}) {
        const QString written = Written([&](IDispatch* d, std::vector<Result>& copies) { copies.push_back(Call(d, member, {Obj(t)})); });
        EXPECT_EQ(written, expected) << member;
        EXPECT_FALSE(written.contains("contents"));
    }
    // An exposer over nothing writes a null address; no exposer at all is refused.
    EXPECT_EQ(Written([&](IDispatch* d, std::vector<Result>& copies) {
                  copies.push_back(Call(d, "QDebug_operator_LESS_LESS_15", {Obj(Make(u"QString", nullptr))}));
              }),
              QtWrites([](QDebug& d) { d << static_cast<const void*>(nullptr); }));
    EXPECT_EQ(Written([&](IDispatch* d, std::vector<Result>&) {
                  // Checked on the spot and kept out of copies, because Written expects S_OK from
                  // what it finds there. The stream still ends with an empty message.
                  EXPECT_EQ(Call(d, "QDebug_operator_LESS_LESS_17", {Obj(nullptr)}).hr, E_POINTER);
              }),
              "");
}

TEST_F(DebugStream, AssignmentSharesTheOtherStream)
{
    std::optional<QDebug> first(QtDebugMsg), second(QtWarningMsg);
    CComPtr<IDispatch> a = Make(u"QDebug", &*first);
    CComPtr<IDispatch> b = Make(u"QDebug", &*second);
    // Leaves the first stream's text with two holders, first and this returned copy.
    Result one = Call(a, "QDebug_operator_LESS_LESS_6", {Int(1)});
    // The instance now writes into the other stream; its own text waits for its last copy.
    Result assigned = Call(a, "QDebug_operator_ASSIGMENT", {Obj(b)});
    Result two = Call(a, "QDebug_operator_LESS_LESS_6", {Int(2)});
    ASSERT_EQ(assigned.hr, S_OK);
    // Assignment took first off its old stream, but the copy in one still holds it, so "1" is not
    // delivered yet.
    EXPECT_TRUE(g_messages.isEmpty());
    EXPECT_EQ(Call(one.Dispatch(), "QDebug_DTOR_QDebug").hr, S_OK);
    EXPECT_EQ(g_messages, QStringList{"1"});
    // Ending both copies delivers nothing, as first and second now share the stream that holds
    // "2".
    for (IDispatch* d : {assigned.Dispatch(), two.Dispatch()}) EXPECT_EQ(Call(d, "QDebug_DTOR_QDebug").hr, S_OK);
    // A copy already ended refuses.
    EXPECT_EQ(Call(two.Dispatch(), "QDebug_DTOR_QDebug").hr, E_UNEXPECTED);
    EXPECT_EQ(Call(two.Dispatch(), "QDebug_space").hr, E_UNEXPECTED);
    // Both exposers point into the optionals, so they are released before the streams are reset.
    a.Release();
    b.Release();
    // Only one of the two remaining holders goes, so "2" has to wait for second.
    first.reset();
    EXPECT_EQ(g_messages, QStringList{"1"});
    second.reset();
    EXPECT_EQ(g_messages, (QStringList{"1", "2"}));
}
