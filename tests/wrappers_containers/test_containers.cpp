// List, vector, stack and list iterator members as a host reaches them:
// exposers made by type name, members called by name through Invoke.
#include <gtest/gtest.h>

#include <cstring>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QModelIndex>
#include <QtCore/QMutableListIterator>
#include <QtCore/QPair>
#include <QtCore/QPointF>
#include <QtGui/QPolygon>
#include <QtCore/QStack>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <functional>
#include <string>
#include <vector>

#include "member_fixture.h"

using namespace members_test;

namespace {

// A raw or widened result: the 64 bits the member wrote.
LONGLONG Raw(const Result& r) { return r.value.vt & VT_BYREF ? LONGLONG(r.value.byref) : r.value.llVal; }

std::string Str(IDispatch* d) { return TextOf(d); }

// ---- limits: each refused before Qt runs, the instance unchanged -------------

struct Scene {
    // Two elements, so index 2 equals the size and is the first one refused, while -1 and INT_MIN
    // cover the negative side.
    QList<int> ints{7, 8};
    QList<QString> strings{"a", "b"};
    QList<QString> noStrings;
    QList<QByteArray> noBytes;
    QList<QVariant> variants{QVariant(1)};
    // One element keeps the boundaries apart: index 1 is already out of range for at, replace and
    // remove, whereas an insert may still go to 1 (the end) and is first refused at 2.
    QVector<QPointF> points{QPointF(1, 2)};
    QVector<QPointF> noPoints;
    QVector<int> numbers{-1, 2};
    QStack<QList<int>> noLists;
    // Stays empty, so a mutable iterator built over it stands at its end from the start and has no
    // next element to give.
    QList<QString> forIterator;
    // The value argument for the replace, insert and fill cases. It is a valid point, so a refusal
    // there can only come from the index or the count.
    QPointF point{5, 6};
    // Filled only by the cases that need them: one more than a list of large
    // elements is made of at once (each its own block).
    QVector<QPointF> manyPoints;
    // A QPoint is two ints and fits in a pointer-sized list slot, so a list keeps it in place; a
    // QPointF is two doubles and needs a block per element. That is why toList of 2^20 + 1
    // elements is expected to succeed from this vector and to be refused from manyPoints.
    QVector<QPoint> manySmallPoints;
};

// One row of the limits table: a single member call on a fresh Scene, the HRESULT it must give,
// and a check of the container afterwards.
struct LimitCase {
    const char* name;
    // Builds its exposer from the Scene it is handed and captures no Scene itself, so the same row
    // can run against a new instance.
    std::function<HRESULT(Scene&)> call;
    // E_INVALIDARG for the refusals. A few rows expect S_OK to pin the accepted side:
    // removeAt(-1), whose range check is Qt's own, a join that stays within the element limit, and
    // a list of small elements.
    HRESULT expected;
    // May be null where a row has nothing to compare. In the accepted join it checks the growth
    // instead: 2^20 points joined with themselves must leave 2^21.
    std::function<bool(Scene&)> unchanged;
};

// Reduces a call to its HRESULT, which is what the table compares; the returned value, if there is
// one, goes away with the Result.
HRESULT Hr(Result r) { return r.hr; }

// Builds the table of refused and accepted calls. The rows are returned and run after this
// function has ended, so they capture the small helpers by value; a capture by reference would
// dangle. For the self-joins the limit works on the joined size: 2^21 + 1 points with themselves
// make 4194306, two more than the 2^22 = 4194304 allowed.
std::vector<LimitCase> Limits()
{
    // Like the makers after it, this wraps the Scene's own member by address. The member call
    // therefore acts on the list that the row's check looks at afterwards, not on a copy.
    auto ints = [](Scene& s) { return Make(u"QList<int>", &s.ints); };
    auto strings = [](Scene& s) { return Make(u"QList<QString>", &s.strings); };
    auto noStrings = [](Scene& s) { return Make(u"QList<QString>", &s.noStrings); };
    auto points = [](Scene& s) { return Make(u"QVector<QPointF>", &s.points); };
    auto noPoints = [](Scene& s) { return Make(u"QVector<QPointF>", &s.noPoints); };
    // Compares contents and not just the size, so a takeAt that reported a refusal but had already
    // removed or moved an element would be noticed.
    auto intsKept = [](Scene& s) { return s.ints == QList<int>{7, 8}; };
    auto pointsKept = [](Scene& s) { return s.points == QVector<QPointF>{QPointF(1, 2)}; };
    auto noPointsKept = [](Scene& s) { return s.noPoints.isEmpty(); };
    return {
        {"list at(size)", [=](Scene& s) { return Hr(Call(ints(s), "QList_int__at", {Int(2)})); }, E_INVALIDARG, intsKept},
        {"list at(-1)", [=](Scene& s) { return Hr(Call(ints(s), "QList_int__at", {Int(-1)})); }, E_INVALIDARG, intsKept},
        {"list operator[](size)", [=](Scene& s) { return Hr(Call(ints(s), "QList_int__operator_INDEXING", {Int(2)})); }, E_INVALIDARG, intsKept},
        {"list takeAt(size)", [=](Scene& s) { return Hr(Call(ints(s), "QList_int__takeAt", {Int(2)})); }, E_INVALIDARG, intsKept},
        {"list takeAt(INT_MIN)", [=](Scene& s) { return Hr(Call(ints(s), "QList_int__takeAt", {Int(INT_MIN)})); }, E_INVALIDARG, intsKept},
        {"string list at(size)", [=](Scene& s) { return Hr(Call(strings(s), "QList_QString__at", {Int(2)})); }, E_INVALIDARG, nullptr},
        {"string list operator[] (2nd form) at -1", [=](Scene& s) { return Hr(Call(strings(s), "QList_QString__operator_INDEXING_2", {Int(-1)})); }, E_INVALIDARG, nullptr},
        {"first of an empty list", [=](Scene& s) { return Hr(Call(noStrings(s), "QList_QString__first")); }, E_INVALIDARG, nullptr},
        {"last of an empty list", [=](Scene& s) { return Hr(Call(noStrings(s), "QList_QString__last")); }, E_INVALIDARG, nullptr},
        {"removeFirst of an empty list", [=](Scene& s) { return Hr(Call(noStrings(s), "QList_QString__removeFirst")); }, E_INVALIDARG,
         [](Scene& s) { return s.noStrings.isEmpty(); }},
        {"first of an empty byte array list", [](Scene& s) { return Hr(Call(Make(u"QList<QByteArray>", &s.noBytes), "QList_QByteArray__first")); }, E_INVALIDARG, nullptr},
        {"removeAt(-1) checks itself", [](Scene& s) { return Hr(Call(Make(u"QList<QByteArray>", &s.noBytes), "QList_QByteArray__removeAt", {Int(-1)})); }, S_OK, nullptr},
        {"variant list at(size)", [](Scene& s) { return Hr(Call(Make(u"QList<QVariant>", &s.variants), "QList_QVariant__at", {Int(1)})); }, E_INVALIDARG, nullptr},
        {"vector at(size)", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__at", {Int(1)})); }, E_INVALIDARG, pointsKept},
        {"vector operator[](-1)", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__operator_INDEXING_2", {Int(-1)})); }, E_INVALIDARG, pointsKept},
        {"vector remove(size)", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__remove_2", {Int(1)})); }, E_INVALIDARG, pointsKept},
        {"vector remove(0, 2) past the end", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__remove", {Int(0), Int(2)})); }, E_INVALIDARG, pointsKept},
        {"vector remove(0, -1)", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__remove", {Int(0), Int(-1)})); }, E_INVALIDARG, pointsKept},
        {"vector replace(size)", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__replace", {Int(1), Obj(Make(u"QPointF", &s.point))})); }, E_INVALIDARG, pointsKept},
        {"vector insert(size + 1)", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__insert_2", {Int(2), Obj(Make(u"QPointF", &s.point))})); }, E_INVALIDARG, pointsKept},
        {"vector insert of -1 elements", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__insert", {Int(0), Int(-1), Obj(Make(u"QPointF", &s.point))})); }, E_INVALIDARG, pointsKept},
        {"vector resize(-1)", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__resize", {Int(-1)})); }, E_INVALIDARG, pointsKept},
        {"vector of int resize(-1)", [](Scene& s) { return Hr(Call(Make(u"QVector<int>", &s.numbers), "QVector_int__resize", {Int(-1)})); }, E_INVALIDARG,
         [](Scene& s) { return s.numbers.size() == 2; }},
        // Elements made one at a time: at most 2^22 in a call; a list of large elements at most 2^20 blocks.
        {"vector fill past the elements made at once", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__fill", {Obj(Make(u"QPointF", &s.point)), Int((1 << 22) + 1)})); }, E_INVALIDARG, pointsKept},
        {"vector resize past the elements made at once", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__resize", {Int((1 << 22) + 1)})); }, E_INVALIDARG, pointsKept},
        {"vector insert of more copies than made at once", [=](Scene& s) { return Hr(Call(points(s), "QVector_QPointF__insert", {Int(0), Int((1 << 22) + 1), Obj(Make(u"QPointF", &s.point))})); }, E_INVALIDARG, pointsKept},
        {"vector of int fill past the elements made at once", [](Scene& s) { return Hr(Call(Make(u"QVector<int>", &s.numbers), "QVector_int__fill", {Int(3), Int((1 << 22) + 1)})); }, E_INVALIDARG,
         [](Scene& s) { return s.numbers == QVector<int>{-1, 2}; }},
        // A point vector joined with itself: the joined points within those made at once (drawing millions stalls a painter).
        {"point vector += itself past the elements made at once", [](Scene& s) { s.manySmallPoints.resize((1 << 21) + 1); auto v = Make(u"QVector<QPoint>", &s.manySmallPoints); return Hr(Call(v, "QVector_QPoint__operator_PLUS_ASSIGMENT_2", {Obj(v)})); }, E_INVALIDARG,
         [](Scene& s) { return s.manySmallPoints.size() == (1 << 21) + 1; }},
        {"point vector << itself past the elements made at once", [](Scene& s) { s.manySmallPoints.resize((1 << 21) + 1); auto v = Make(u"QVector<QPoint>", &s.manySmallPoints); return Hr(Call(v, "QVector_QPoint__operator_LESS_LESS_2", {Obj(v)})); }, E_INVALIDARG,
         [](Scene& s) { return s.manySmallPoints.size() == (1 << 21) + 1; }},
        {"point vector + itself past the elements made at once", [](Scene& s) { s.manyPoints.resize((1 << 21) + 1); auto v = Make(u"QVector<QPointF>", &s.manyPoints); return Hr(Call(v, "QVector_QPointF__operator_PLUS", {Obj(v)})); }, E_INVALIDARG,
         [](Scene& s) { return s.manyPoints.size() == (1 << 21) + 1; }},
        {"point vector += itself within them", [](Scene& s) { s.manySmallPoints.resize(1 << 20); auto v = Make(u"QVector<QPoint>", &s.manySmallPoints); return Hr(Call(v, "QVector_QPoint__operator_PLUS_ASSIGMENT_2", {Obj(v)})); }, S_OK,
         [](Scene& s) { return s.manySmallPoints.size() == 1 << 21; }},
        {"list of more large elements than blocks made at once", [](Scene& s) { s.manyPoints.resize((1 << 20) + 1); return Hr(Call(Make(u"QVector<QPointF>", &s.manyPoints), "QVector_QPointF__toList")); }, E_INVALIDARG,
         [](Scene& s) { return s.manyPoints.size() == (1 << 20) + 1; }},
        {"list of as many small elements, kept in place", [](Scene& s) { s.manySmallPoints.resize((1 << 20) + 1); return Hr(Call(Make(u"QVector<QPoint>", &s.manySmallPoints), "QVector_QPoint__toList")); }, S_OK, nullptr},
        {"vector of int at(size)", [](Scene& s) { return Hr(Call(Make(u"QVector<int>", &s.numbers), "QVector_int__at", {Int(2)})); }, E_INVALIDARG, nullptr},
        {"first of an empty vector", [=](Scene& s) { return Hr(Call(noPoints(s), "QVector_QPointF__first")); }, E_INVALIDARG, noPointsKept},
        {"back of an empty vector", [=](Scene& s) { return Hr(Call(noPoints(s), "QVector_QPointF__back_2")); }, E_INVALIDARG, noPointsKept},
        {"pop_back of an empty vector", [=](Scene& s) { return Hr(Call(noPoints(s), "QVector_QPointF__pop_back")); }, E_INVALIDARG, noPointsKept},
        {"pop_front of an empty vector", [=](Scene& s) { return Hr(Call(noPoints(s), "QVector_QPointF__pop_front")); }, E_INVALIDARG, noPointsKept},
        {"pop of an empty stack", [](Scene& s) { return Hr(Call(Make(u"QStack<QList<int> >", &s.noLists), "QStack_QList_int____pop")); }, E_INVALIDARG,
         [](Scene& s) { return s.noLists.isEmpty(); }},
        {"next of a mutable iterator at the end", [](Scene& s) { QMutableListIterator<QString> it(s.forIterator); return Hr(Call(Make(u"QMutableListIterator<QString>", &it), "QMutableListIterator_QString__next")); }, E_INVALIDARG, nullptr},
        {"dereference of a null position", [](Scene&) { QList<QString>::iterator it; return Hr(Call(Make(u"QList<QString>::iterator", &it), "QList_QString__iterator_operator_ASTERIX")); }, E_INVALIDARG, nullptr},
    };
}

// Runs each row by itself and checks both halves of a refusal: the error code, and that the
// container is as it was before the call.
TEST(ContainerLimits, EachLimitIsRefusedAndChangesNothing)
{
    for (const LimitCase& c : Limits()) {
        // Puts the row's name into a failure message; without it, failures would all point at the
        // same lines of the loop.
        SCOPED_TRACE(c.name);
        // A new Scene per row, because some rows resize or join its vectors and the next row
        // relies on the starting contents.
        Scene scene;
        EXPECT_EQ(c.call(scene), c.expected);
        // The call above must have run first, as this looks at what it left behind. The test for
        // null is needed: invoking an empty std::function throws.
        if (c.unchanged) EXPECT_TRUE(c.unchanged(scene));
    }
}

// On a refusal the error code is the only output: the result stays VT_EMPTY, so a caller that
// looks at the value anyway finds no half-made element.
TEST(ContainerLimits, TheResultSlotIsUntouchedOnARefusal)
{
    QList<QString> empty;
    Result r = Call(Make(u"QList<QString>", &empty), "QList_QString__at", {Int(0)});
    EXPECT_EQ(r.hr, E_INVALIDARG);
    EXPECT_EQ(r.value.vt, VT_EMPTY);
}

// ---- each operation kind per element kind ------------------------------------

TEST(ContainerElements, IntegersAndEnumerations)
{
    QList<int> list{7, 8};
    CComPtr<IDispatch> l = Make(u"QList<int>", &list);
    EXPECT_EQ(Call(l, "QList_int__at", {Int(0)}).value.intVal, 7);
    EXPECT_EQ(Call(l, "QList_int__operator_INDEXING", {Int(1)}).value.intVal, 8);
    // This operator takes its int by reference, so the argument is the address of a local variable
    // that has to live through the call.
    int nine = 9;
    Result appended = Call(l, "QList_int__operator_LESS_LESS", {RefInt(&nine)});
    ASSERT_EQ(appended.hr, S_OK);
    // The operator works on the instance itself, and its result is an object of its own that holds
    // the same three numbers.
    EXPECT_EQ(list, (QList<int>{7, 8, 9}));
    EXPECT_EQ(*As<QList<int>>(appended.Dispatch()), (QList<int>{7, 8, 9}));
    // takeAt both returns and removes: 7 comes back and the list shrinks from 7, 8, 9 to 8, 9.
    EXPECT_EQ(Call(l, "QList_int__takeAt", {Int(0)}).value.intVal, 7);
    EXPECT_EQ(list, (QList<int>{8, 9}));

    QList<QLocale::Country> countries;
    // The enumeration value travels as a LONG passed by address, and the member has to turn it
    // back into a QLocale::Country before appending.
    LONG france = QLocale::France;
    ASSERT_EQ(Call(Make(u"QList<enum QLocale::Country>", &countries), "QList_enum_QLocale_Country__append", {RefI4(&france)}).hr, S_OK);
    EXPECT_EQ(countries, (QList<QLocale::Country>{QLocale::France}));
}

// An element that is a class object comes back as an exposer over a copy. Writing to that copy
// must leave the container as it was, which the string case proves by overwriting the result and
// reading the list again.
TEST(ContainerElements, ClassElementsComeBackAsCopies)
{
    QList<QString> strings{"a", "b"};
    Result at = Call(Make(u"QList<QString>", &strings), "QList_QString__at", {Int(1)});
    ASSERT_EQ(at.hr, S_OK);
    EXPECT_EQ(Str(at.Dispatch()), "b");
    *As<QString>(at.Dispatch()) = "changed";
    // The returned string was just overwritten with "changed", so finding "b" here shows that the
    // list's element was not aliased.
    EXPECT_EQ(strings.at(1), "b");
    // Index 5 is outside the two elements, yet this is not a refusal: QList::value is defined to
    // give a default-constructed element when out of range, here an empty string. The at member
    // refuses such an index.
    EXPECT_EQ(Str(Call(Make(u"QList<QString>", &strings), "QList_QString__value", {Int(5)}).Dispatch()), "");

    QList<QByteArray> bytes{"x"};
    Result first = Call(Make(u"QList<QByteArray>", &bytes), "QList_QByteArray__first");
    ASSERT_EQ(first.hr, S_OK);
    EXPECT_EQ(*As<QByteArray>(first.Dispatch()), "x");

    QList<QVariant> variants{QVariant(42)};
    // The element arrives as a QVariant object and is not unpacked into a plain number, hence the
    // toInt on the object below.
    Result v = Call(Make(u"QList<QVariant>", &variants), "QList_QVariant__at", {Int(0)});
    ASSERT_EQ(v.hr, S_OK);
    EXPECT_EQ(As<QVariant>(v.Dispatch())->toInt(), 42);

    QVector<QPointF> points{QPointF(1, 2)};
    Result p = Call(Make(u"QVector<QPointF>", &points), "QVector_QPointF__last_2");
    ASSERT_EQ(p.hr, S_OK);
    EXPECT_EQ(*As<QPointF>(p.Dispatch()), QPointF(1, 2));

    // The registered type name is spelled with a space between the closing brackets and none after
    // the comma; the string given to Make has to match that spelling.
    QList<QPair<QString, QString>> pairs{{"k", "v"}};
    EXPECT_EQ(Call(Make(u"QList<QPair<QString,QString> >", &pairs), "QList_QPair_QString_QString____size").value.intVal, 1);
}

// Scalar elements come back in a 64-bit slot, and the widening has to follow the element's
// signedness. An int of -1 must fill all 64 bits, while an unsigned long of 0xFFFFFFFF must read
// as 4294967295 and not as -1.
TEST(ContainerElements, ScalarElementsAreWidenedIntoPointerSlots)
{
    QVector<int> ints{-1};
    EXPECT_EQ(Raw(Call(Make(u"QVector<int>", &ints), "QVector_int__at", {Int(0)})), LONGLONG(-1));
    // The indexing operator has to deliver the element's value as at does, and not the address of
    // the slot it refers to.
    EXPECT_EQ(Raw(Call(Make(u"QVector<int>", &ints), "QVector_int__operator_INDEXING_2", {Int(0)})), LONGLONG(-1));
    QVector<unsigned long> longs{0xFFFFFFFFul};
    EXPECT_EQ(Raw(Call(Make(u"QVector<unsigned long>", &longs), "QVector_unsigned_long__operator_INDEXING", {Int(0)})),
              LONGLONG(0xFFFFFFFFll));
}

// For vectors and lists of void*, the argument is the address of a variable holding the pointer.
// The member reads one level through it and stores what it finds there.
TEST(ContainerElements, PointersAreReadThroughTheirArgument)
{
    QVector<void*> vector;
    CComPtr<IDispatch> v = Make(u"QVector<void *>", &vector);
    int target = 0;
    // Two levels are in play: value holds the address of target, and the calls pass the address of
    // value. The container must end up with the address of target.
    void* value = &target;
    ASSERT_EQ(Call(v, "QVector_void____append", {RefAddress(&value)}).hr, S_OK);
    EXPECT_EQ(vector, QVector<void*>{&target});
    EXPECT_EQ(Call(v, "QVector_void____contains", {RefAddress(&value)}).value.lVal, 1);
    EXPECT_EQ(Call(v, "QVector_void____indexOf", {RefAddress(&value), Int(0)}).value.intVal, 0);
    // Reading goes the other way without the extra level: the 64 bits returned are the stored
    // pointer itself.
    EXPECT_EQ(Raw(Call(v, "QVector_void____at", {Int(0)})), LONGLONG(&target));
    // With no variable to read the pointer from, the call fails with E_POINTER, a different code
    // from the E_INVALIDARG used for bad indexes. A null pointer stored in a variable would be
    // another matter.
    EXPECT_EQ(Call(v, "QVector_void____append", {RefAddress(nullptr)}).hr, E_POINTER);

    QList<void*> list;
    ASSERT_EQ(Call(Make(u"QList<void *>", &list), "QList_void____append", {RefAddress(&value)}).hr, S_OK);
    EXPECT_EQ(list, QList<void*>{&target});
}

// ---- implicit sharing ---------------------------------------------------------

TEST(ContainerSharing, CopiesHandedOutAreIndependent)
{
    QList<QString> list;
    QString one("one");
    // The operator returns a reference to the list in C++. The host gets a list object of its own
    // instead, taken after "one" was added.
    Result copy = Call(Make(u"QList<QString>", &list), "QList_QString__operator_PLUS_ASSIGMENT_2", {Obj(Make(u"QString", &one))});
    ASSERT_EQ(copy.hr, S_OK);
    QString two("two");
    // Appending to the returned list must detach it from the block it may share with the instance;
    // otherwise "two" would turn up in the instance as well.
    ASSERT_EQ(Call(copy.Dispatch(), "QList_QString__append", {Obj(Make(u"QString", &two))}).hr, S_OK);
    EXPECT_EQ(list, QStringList{"one"});
    EXPECT_EQ(*As<QList<QString>>(copy.Dispatch()), (QStringList{"one", "two"}));

    QList<int> shared{7, 8};
    // A plain copy shares the block until one side is about to be changed.
    QList<int> other = shared;
    EXPECT_EQ(Call(Make(u"QList<int>", &shared), "QList_int__operator_INDEXING", {Int(1)}).value.intVal, 8);
    // The non-const indexing operator detaches before it hands out a reference, even when the
    // caller only reads. So the call that just returned 8 has also given this list a block of its
    // own.
    EXPECT_FALSE(shared.isSharedWith(other));

    QVector<QPointF> points{QPointF(1, 1)};
    QPointF p(2, 2);
    // Same pattern for a vector: the instance grows to two points, and the result is a copy of
    // that state. The append below takes the copy to three and must leave the instance at two.
    Result grown = Call(Make(u"QVector<QPointF>", &points), "QVector_QPointF__operator_PLUS_ASSIGMENT", {Obj(Make(u"QPointF", &p))});
    ASSERT_EQ(grown.hr, S_OK);
    EXPECT_EQ(points.size(), 2);
    ASSERT_EQ(Call(grown.Dispatch(), "QVector_QPointF__append", {Obj(Make(u"QPointF", &p))}).hr, S_OK);
    EXPECT_EQ(points.size(), 2);
    EXPECT_EQ(As<QVector<QPointF>>(grown.Dispatch())->size(), 3);
}

// Two ways to reach the first element, told apart by writing through each: the object from at is a
// copy, so x stays 1, while the object from data is the element in the buffer, so x becomes 9.
TEST(ContainerSharing, DataAliasesTheBufferAndAtCopies)
{
    QVector<QPointF> points{QPointF(1, 2)};
    CComPtr<IDispatch> v = Make(u"QVector<QPointF>", &points);
    Result at = Call(v, "QVector_QPointF__at", {Int(0)});
    ASSERT_EQ(Call(at.Dispatch(), "QPointF_setX", {R8(9)}).hr, S_OK);
    EXPECT_EQ(points[0].x(), 1);
    // The exposer made here refers to memory the vector owns, so it is of use only as long as the
    // vector keeps that element there.
    Result data = Call(v, "QVector_QPointF__data_2");
    ASSERT_EQ(Call(data.Dispatch(), "QPointF_setX", {R8(9)}).hr, S_OK);
    EXPECT_EQ(points[0].x(), 9);
}

// ---- positions ----------------------------------------------------------------

TEST(ContainerPositions, AWalkOverThreeStringsEndsAtTheEnd)
{
    QList<QString> list{"a", "b", "c"};
    CComPtr<IDispatch> l = Make(u"QList<QString>", &list);
    // The const forms do not detach, so both positions lie in the same block and can be compared
    // with each other throughout the walk.
    Result it = Call(l, "QList_QString__constBegin");
    Result end = Call(l, "QList_QString__constEnd");
    ASSERT_EQ(it.hr, S_OK);
    ASSERT_EQ(end.hr, S_OK);
    std::string seen;
    // The bound of 10 keeps a broken comparison or step from looping forever; three elements need
    // three rounds. The walk reads a, b and c, and after the third step the position equals the
    // end and the comparison gives 0.
    for (int guard = 0; guard < 10 && Call(it.Dispatch(), "QList_QString__const_iterator_operator_NOTEQUAL", {Obj(end.Dispatch())}).value.lVal; ++guard) {
        seen += Str(Call(it.Dispatch(), "QList_QString__const_iterator_operator_ASTERIX").Dispatch());
        // Called without an argument this is the prefix form, which moves the position held by the
        // exposer itself; the loop relies on that, as it never replaces the exposer.
        ASSERT_EQ(Call(it.Dispatch(), "QList_QString__const_iterator_operator_PLUS_PLUS_2").hr, S_OK);
    }
    EXPECT_EQ(seen, "abc");

    // The detaching forms: begin() and end() hand out positions of one block.
    Result b = Call(l, "QList_QString__begin_2");
    Result e = Call(l, "QList_QString__end");
    // The distance between the two is counted in elements, 3 for this list. It has a meaning only
    // because both positions belong to one block.
    EXPECT_EQ(Call(e.Dispatch(), "QList_QString__iterator_operator_MINUS_2", {Obj(b.Dispatch())}).value.intVal, 3);
    EXPECT_EQ(Call(b.Dispatch(), "QList_QString__iterator_operator_LESS", {Obj(e.Dispatch())}).value.lVal, 1);
    // The int argument selects the postfix form, and its value is ignored: the position moves by
    // one and not by 99. The result is the position before the step, so it still reads "a" while
    // the moved one reads "b".
    Result before = Call(b.Dispatch(), "QList_QString__iterator_operator_PLUS_PLUS", {Int(99)});
    EXPECT_EQ(Str(Call(before.Dispatch(), "QList_QString__iterator_operator_ASTERIX").Dispatch()), "a");
    EXPECT_EQ(Str(Call(b.Dispatch(), "QList_QString__iterator_operator_ASTERIX").Dispatch()), "b");

    QList<QString> empty;
    CComPtr<IDispatch> el = Make(u"QList<QString>", &empty);
    Result eb = Call(el, "QList_QString__begin");
    // In an empty list the first position and the end coincide, so a host's loop of the kind above
    // does not run at all.
    EXPECT_EQ(Call(eb.Dispatch(), "QList_QString__const_iterator_operator_NOTEQUAL", {Obj(Call(el, "QList_QString__end_2").Dispatch())}).value.lVal, 0);
}

// Vector positions are plain addresses. For int the host gets the address as 64 bits and walks the
// memory itself; for a class element it gets an exposer over the element in place.
TEST(ContainerPositions, AWalkOverAThreeElementVector)
{
    QVector<int> ints{1, 2, 3};
    CComPtr<IDispatch> v = Make(u"QVector<int>", &ints);
    // begin is asked for before end, and the vector is not shared, so neither call moves the
    // buffer between the two and the addresses bound one range.
    auto* p = reinterpret_cast<const int*>(Raw(Call(v, "QVector_int__begin")));
    auto* end = reinterpret_cast<const int*>(Raw(Call(v, "QVector_int__end")));
    std::vector<int> seen;
    for (int guard = 0; guard < 10 && p != end; ++guard) seen.push_back(*p++);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    QVector<QPointF> points{QPointF(1, 1), QPointF(2, 2), QPointF(3, 3)};
    CComPtr<IDispatch> pv = Make(u"QVector<QPointF>", &points);
    auto* first = As<QPointF>(Call(pv, "QVector_QPointF__begin").Dispatch());
    // The end lies one past the third point. Its address is used for the distance alone and is not
    // read through.
    auto* last = As<QPointF>(Call(pv, "QVector_QPointF__end").Dispatch());
    EXPECT_EQ(last - first, 3);
    // Being equal to constData shows that begin hands out the vector's own first element and not a
    // copy of it.
    EXPECT_EQ(first, points.constData());
}

// Erasing through a position that is not at one of the list's own elements would corrupt memory in
// Qt, so erase has to tell such positions apart: one from another list, the end, an object of the
// wrong class, and one from a block the list has left.
TEST(ContainerPositions, EraseRefusesForeignStaleAndEndPositions)
{
    QList<QString> list{"x", "y"};
    QList<QString> other{"z"};
    CComPtr<IDispatch> l = Make(u"QList<QString>", &list);
    Result foreign = Call(Make(u"QList<QString>", &other), "QList_QString__begin_2");
    EXPECT_EQ(Call(l, "QList_QString__erase", {Obj(foreign.Dispatch())}).hr, E_INVALIDARG);
    // This position does lie in the list's own block, but there is no element at it to remove.
    Result end = Call(l, "QList_QString__end");
    EXPECT_EQ(Call(l, "QList_QString__erase", {Obj(end.Dispatch())}).hr, E_INVALIDARG);
    QString wrongClass("x");
    EXPECT_EQ(Call(l, "QList_QString__erase", {Obj(Make(u"QString", &wrongClass))}).hr, E_INVALIDARG);

    // Taken while the list still has its block to itself. The copy and the append below are what
    // make it stale, so the order of these steps matters.
    Result stale = Call(l, "QList_QString__begin_2");
    QList<QString> keep = list;      // shares the block the position lies in
    QString w("w");
    ASSERT_EQ(Call(l, "QList_QString__append", {Obj(Make(u"QString", &w))}).hr, S_OK);  // the list moves to a block of its own
    // The old block is still alive, held by keep, so the position points at a real "x". It is
    // refused because that block is no longer this list's.
    EXPECT_EQ(Call(l, "QList_QString__erase", {Obj(stale.Dispatch())}).hr, E_INVALIDARG);
    EXPECT_EQ(list, (QStringList{"x", "y", "w"}));
    EXPECT_EQ(keep, (QStringList{"x", "y"}));

    // A position taken from the present block is accepted, and the result is the position after
    // the removed element: with "x" gone it reads "y".
    Result fresh = Call(l, "QList_QString__begin_2");
    Result next = Call(l, "QList_QString__erase", {Obj(fresh.Dispatch())});
    ASSERT_EQ(next.hr, S_OK);
    EXPECT_EQ(list, (QStringList{"y", "w"}));
    EXPECT_EQ(Str(Call(next.Dispatch(), "QList_QString__iterator_operator_ASTERIX").Dispatch()), "y");
}

// Vector positions arrive as exposers over points, and any QPointF object can be passed where one
// is expected. The members must therefore work out from the address whether it lies within their
// own elements.
TEST(ContainerPositions, VectorEraseAndInsertTakeOnlyTheirOwnElements)
{
    QVector<QPointF> points{QPointF(1, 1), QPointF(2, 2)};
    QVector<QPointF> other{QPointF(3, 3)};
    QPointF loose(4, 4);
    CComPtr<IDispatch> v = Make(u"QVector<QPointF>", &points);
    // An ordinary point outside any vector: right class, but its address is not in the buffer.
    EXPECT_EQ(Call(v, "QVector_QPointF__erase", {Obj(Make(u"QPointF", &loose))}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(v, "QVector_QPointF__erase", {Obj(Call(Make(u"QVector<QPointF>", &other), "QVector_QPointF__data").Dispatch())}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(v, "QVector_QPointF__erase", {Obj(Call(v, "QVector_QPointF__end").Dispatch())}).hr, E_INVALIDARG);
    Result first = Call(v, "QVector_QPointF__begin");
    Result end = Call(v, "QVector_QPointF__end");
    // Both ends belong to the vector, but in reversed order, so they describe no range.
    EXPECT_EQ(Call(v, "QVector_QPointF__erase_2", {Obj(end.Dispatch()), Obj(first.Dispatch())}).hr, E_INVALIDARG);
    // The first argument is the position and the second the value. A loose point is fine as a
    // value but not as a place to insert at.
    EXPECT_EQ(Call(v, "QVector_QPointF__insert_4", {Obj(Make(u"QPointF", &loose)), Obj(Make(u"QPointF", &loose))}).hr, E_INVALIDARG);
    EXPECT_EQ(points.size(), 2);

    // The end is refused for erase but is a legitimate place to insert. The position taken earlier
    // still holds, because the refused calls in between changed nothing.
    ASSERT_EQ(Call(v, "QVector_QPointF__insert_4", {Obj(end.Dispatch()), Obj(Make(u"QPointF", &loose))}).hr, S_OK);
    EXPECT_EQ(points, (QVector<QPointF>{QPointF(1, 1), QPointF(2, 2), QPointF(4, 4)}));
    // The address is asked for again, since the insert may have moved the buffer. Erasing the
    // first point brings (2, 2) to the front, which is where the returned position stands.
    Result after = Call(v, "QVector_QPointF__erase", {Obj(Call(v, "QVector_QPointF__data").Dispatch())});
    ASSERT_EQ(after.hr, S_OK);
    EXPECT_EQ(*As<QPointF>(after.Dispatch()), QPointF(2, 2));
    EXPECT_EQ(points.size(), 2);

    QVector<void*> cells{nullptr, nullptr};
    QVector<void*> otherCells{nullptr};
    CComPtr<IDispatch> sv = Make(u"QVector<void *>", &cells);
    void** foreignSlot = otherCells.data();
    // A well-formed range of one element, but of the other vector; both addresses have to be
    // checked against this vector's own buffer.
    EXPECT_EQ(Call(sv, "QVector_void____erase", {RefAddress(foreignSlot), RefAddress(foreignSlot + 1)}).hr, E_INVALIDARG);
    void** own = cells.data();
    // The range is half open: from own up to but not including own + 1 is one cell, so one of the
    // two remains.
    ASSERT_EQ(Call(sv, "QVector_void____erase", {RefAddress(own), RefAddress(own + 1)}).hr, S_OK);
    EXPECT_EQ(cells.size(), 1);
}

// ---- element addresses ---------------------------------------------------------

// A vector's or string's begin(), data() and end() hand out the element's own
// address: as a value it is served while the container holds it there, and
// refused once the container reallocated, shrank or was cleared, at its end,
// and in a block nothing may write. A list's positions (begin(), end(), the
// steps from them) are read through only while the list holds an element at
// their slot.
struct ElementScene {
    // Two points, so that an address can be at an element, or at the end, without the vector being
    // empty.
    QVector<QPointF> points{QPointF(1, 1), QPointF(2, 2)};
    QVector<QPoint> corners{QPoint(0, 0), QPoint(4, 0), QPoint(4, 4)};
    // Never filled. A default-constructed QVector owns no storage and refers to a static empty
    // block, so an address obtained from it has no element behind it.
    QVector<QPoint> noCorners;
    QVector<QPointF> noPoints;
    // Built from a char array, so its characters are in a block of its own and may be written, in
    // contrast to the literal below.
    QString text{"abc"};
    QString literal = QStringLiteral("xyz");  // its characters lie in read-only memory
    QPointF loose{7, 7};
    // The receiver for the case that passes a vanished element as an argument; the polygon itself
    // stays valid, so the refusal is due to the argument.
    QPolygon triangle{QVector<QPoint>{QPoint(0, 0), QPoint(8, 0), QPoint(0, 8)}};
    QList<QString> names{"p", "q"};
    QList<QString> noNames;
    QList<QVariant> values{QVariant(1)};
    QList<QString> shared;  // a copy sharing names' block, where a case needs one
    QList<QModelIndex> indexes{QModelIndex(), QModelIndex()};  // elements held each in a block of its own
    alignas(QVector<QPoint>) unsigned char place[sizeof(QVector<QPoint>)] = {};  // a vector's place, other bytes later
    CComPtr<IDispatch> Points() { return Make(u"QVector<QPointF>", &points); }
    CComPtr<IDispatch> Names() { return Make(u"QList<QString>", &names); }
    CComPtr<IDispatch> Corners() { return Make(u"QVector<QPoint>", &corners); }
};

// One row: a sequence of calls whose last HRESULT is compared, and the state the containers must
// have afterwards.
struct ElementCase {
    const char* name;
    // Returns E_FAIL when a preparing step goes wrong. That differs from the E_INVALIDARG most
    // rows expect, so a broken preparation cannot pass for the refusal under test.
    std::function<HRESULT(ElementScene&)> call;
    HRESULT expected;
    std::function<bool(ElementScene&)> after;  // what the container must hold afterwards
};

// Each row follows the same course: obtain an address or position, do something to the container,
// then use what was obtained. The rows that expect S_OK guard the other side, so that a check
// refusing everything would fail too.
std::vector<ElementCase> ElementCases()
{
    // Calls a member without arguments and keeps the object it returns. The Result is a temporary,
    // so the CComPtr takes a reference of its own before that is destroyed.
    auto elem = [](IDispatch* c, const char* member) { return CComPtr<IDispatch>(Call(c, member).Dispatch()); };
    return {
        {"an element its vector still holds", [elem](ElementScene& s) { return Call(elem(s.Points(), "QVector_QPointF__begin"), "QPointF_setX", {R8(9)}).hr; }, S_OK,
         [](ElementScene& s) { return s.points[0] == QPointF(9, 1); }},
        {"an element the vector moved away from", [elem](ElementScene& s) {
             CComPtr<IDispatch> v = s.Points(), first = elem(v, "QVector_QPointF__data");
             // Room for 1000 points cannot be had in a block made for two, so the vector moves its
             // elements and the first address is left pointing at the old place.
             if (Call(v, "QVector_QPointF__reserve", {Int(1000)}).hr != S_OK) return E_FAIL;
             return Call(first, "QPointF_setX", {R8(9)}).hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.points[0] == QPointF(1, 1); }},
        {"an element of a vector cleared since", [elem](ElementScene& s) {
             CComPtr<IDispatch> v = s.Corners(), first = elem(v, "QVector_QPoint__begin");
             // The size is 0 after this. Whether or not the vector keeps its memory, there is no
             // element at the address any more.
             if (Call(v, "QVector_QPoint__clear").hr != S_OK) return E_FAIL;
             return Call(first, "QPoint_setY", {Int(5)}).hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.corners.isEmpty(); }},
        {"an element past where the vector shrank to", [elem](ElementScene& s) {
             CComPtr<IDispatch> v = s.Corners();
             // Takes away two of the three corners. The address is fetched only afterwards, so
             // that it is the pop_back, and not this removal, that makes it invalid.
             if (Call(v, "QVector_QPoint__remove", {Int(0), Int(2)}).hr != S_OK) return E_FAIL;
             CComPtr<IDispatch> only = elem(v, "QVector_QPoint__data");
             if (Call(v, "QVector_QPoint__pop_back").hr != S_OK) return E_FAIL;
             // A mere read is refused as well: the address is past the vector's size, even if the
             // memory behind it has not been given back.
             return Call(only, "QPoint_x").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.corners.isEmpty(); }},
        {"the end taken for a value", [elem](ElementScene& s) {
             CComPtr<IDispatch> v = s.Points();
             // As a position the end is valid, but here it is passed as the point to copy, which
             // would read one past the last element.
             return Call(v, "QVector_QPointF__push_front", {Obj(elem(v, "QVector_QPointF__end"))}).hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.points.size() == 2; }},
        {"the first element of an empty vector (the shared empty block)", [elem](ElementScene& s) {
             // The vector has no element, yet begin still yields an address. Writing x there would
             // land in memory that belongs to no point.
             return Call(elem(Make(u"QVector<QPoint>", &s.noCorners), "QVector_QPoint__begin_2"), "QPoint_setX", {Int(5)}).hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.noCorners.isEmpty(); }},
        {"the shared empty block, met as two element types", [elem](ElementScene& s) {
             CComPtr<IDispatch> first = elem(Make(u"QVector<QPointF>", &s.noPoints), "QVector_QPointF__begin_2");
             // Not used again: it is here so that an address from an empty vector of another
             // element type is also handed out before the first one is tried.
             CComPtr<IDispatch> other = elem(Make(u"QVector<QPoint>", &s.noCorners), "QVector_QPoint__begin_2");
             return Call(first, "QPointF_setX", {R8(2)}).hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.noPoints.isEmpty(); }},
        {"an element gone, as an argument", [elem](ElementScene& s) {
             CComPtr<IDispatch> v = s.Corners(), first = elem(v, "QVector_QPoint__begin");
             // squeeze cuts the capacity down to the three corners, so the append has to
             // reallocate. The append accepts the element as its argument, since the vector still
             // holds it when the call begins; after it, the address is out of date.
             if (Call(v, "QVector_QPoint__squeeze").hr != S_OK || Call(v, "QVector_QPoint__append", {Obj(first)}).hr != S_OK) return E_FAIL;
             return Call(Make(u"QPolygon", &s.triangle), "QPolygon_containsPoint", {Obj(first), I4(0)}).hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.corners.size() == 4; }},
        {"an element of a vector whose place holds other bytes since", [elem](ElementScene& s) {
             // Constructed by hand in the scene's raw bytes, so that it can be destroyed while its
             // place stays readable memory.
             auto* v = new (s.place) QVector<QPoint>{QPoint(1, 2)};
             CComPtr<IDispatch> first = elem(Make(u"QVector<QPoint>", v), "QVector_QPoint__begin");
             // Frees the block the element lay in; the exposer obtained above still refers to it.
             v->~QVector<QPoint>();
             // Readable, but no block header's alignment.
             const uintptr_t odd = reinterpret_cast<uintptr_t>(&s.loose) + 1;
             // Overwrites the pointer that a QVector consists of. Whoever looks in this place for
             // the vector's block now finds an odd address inside loose.
             std::memcpy(s.place, &odd, sizeof odd);
             // The expected outcome is an orderly refusal: finding the element's vector must not
             // depend on the bytes in its old place still being a vector.
             return Call(first, "QPoint_x").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.loose == QPointF(7, 7); }},
        {"an element held, as an argument", [elem](ElementScene& s) {
             CComPtr<IDispatch> v = s.Points(), first = elem(v, "QVector_QPointF__constBegin");
             // An element still held is read in place as an argument: (7, 7) plus the first point
             // (1, 1) gives (8, 8).
             return Call(Make(u"QPointF", &s.loose), "QPointF_operator_PLUS_ASSIGMENT", {Obj(first)}).hr; }, S_OK,
         [](ElementScene& s) { return s.loose == QPointF(8, 8); }},
        {"a character of a string grown since", [elem](ElementScene& s) {
             CComPtr<IDispatch> t = Make(u"QString", &s.text), c = elem(t, "QString_data");
             // Growing to room for 1000 characters moves the text to another block, and the
             // character's address stays behind in the old one.
             if (Call(t, "QString_reserve", {Int(1000)}).hr != S_OK) return E_FAIL;
             return Call(c, "QChar_isDigit").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.text == "abc"; }},
        {"a character of a literal's text", [elem](ElementScene& s) {
             // The address is current, since the string still holds this character, but setCell
             // would write into read-only memory. So being held is not enough; the block must also
             // be writable.
             return Call(elem(Make(u"QString", &s.literal), "QString_constData"), "QChar_setCell", {UI1('q')}).hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.literal == "xyz"; }},
        {"a character its string still holds", [elem](ElementScene& s) {
             // The cell is the low byte of a UTF-16 unit, so replacing it in the first character
             // turns "abc" into "qbc" in the string itself.
             return Call(elem(Make(u"QString", &s.text), "QString_begin"), "QChar_setCell", {UI1('q')}).hr; }, S_OK,
         [](ElementScene& s) { return s.text == "qbc"; }},
        {"a list position at an element, stepped and read", [elem](ElementScene& s) {
             CComPtr<IDispatch> it = elem(s.Names(), "QList_QString__begin_2");
             Result next = Call(it, "QList_QString__iterator_operator_PLUS_PLUS_2");
             Result read = Call(next.Dispatch(), "QList_QString__iterator_operator_ASTERIX");
             // Folds the two conditions into one code: the read has to succeed and give the second
             // name.
             return read.hr == S_OK && TextOf(read.Dispatch()) == "q" ? S_OK : E_FAIL; }, S_OK,
         [](ElementScene& s) { return s.names == QStringList{"p", "q"}; }},
        {"a list's end read through", [elem](ElementScene& s) {
             return Call(elem(s.Names(), "QList_QString__constEnd"), "QList_QString__const_iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.names.size() == 2; }},
        {"the first position of an empty list read through", [elem](ElementScene& s) {
             return Call(elem(Make(u"QList<QString>", &s.noNames), "QList_QString__begin_2"), "QList_QString__iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.noNames.isEmpty(); }},
        {"a list position stepped past the end", [elem](ElementScene& s) {
             // Five steps from the start of a two-element list. It is the read through the
             // resulting position that has to be refused.
             Result past = Call(elem(s.Names(), "QList_QString__begin_2"), "QList_QString__iterator_operator_PLUS", {Int(5)});
             return Call(past.Dispatch(), "QList_QString__iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.names.size() == 2; }},
        // begin() and end() typed as const positions hand out a copy made from
        // the detaching ones; an exposer of either kind meets one record.
        {"a list's end handed out as a const position, read through", [elem](ElementScene& s) {
             CComPtr<IDispatch> end = elem(Make(u"QList<QModelIndex>", &s.indexes), "QList_QModelIndex__end");
             return Call(end, "QList_QModelIndex__const_iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.indexes.size() == 2; }},
        {"a const position at an element, stepped and read", [elem](ElementScene& s) {
             CComPtr<IDispatch> it = elem(Make(u"QList<QModelIndex>", &s.indexes), "QList_QModelIndex__begin");
             Result next = Call(it, "QList_QModelIndex__const_iterator_operator_PLUS_PLUS");
             Result read = Call(next.Dispatch(), "QList_QModelIndex__const_iterator_operator_ASTERIX");
             if (read.hr != S_OK) return read.hr;
             // A default-constructed QModelIndex is invalid and has row -1, so this value shows
             // that the element was really read.
             return Call(read.Dispatch(), "QModelIndex_row").value.intVal == -1 ? S_OK : E_FAIL; }, S_OK,
         [](ElementScene& s) { return s.indexes.size() == 2; }},
        {"a const position stepped to the end, read through", [elem](ElementScene& s) {
             CComPtr<IDispatch> it = elem(Make(u"QList<QModelIndex>", &s.indexes), "QList_QModelIndex__begin");
             // Two steps over two elements end exactly at the end. Assigning to the CComPtr takes
             // a reference to the new position before the temporary Result lets go of it.
             for (int k = 0; k < 2; ++k) it = Call(it, "QList_QModelIndex__const_iterator_operator_PLUS_PLUS").Dispatch();
             return Call(it, "QList_QModelIndex__const_iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.indexes.size() == 2; }},
        {"a position set from a const one at the end, read through", [elem](ElementScene& s) {
             CComPtr<IDispatch> l = s.Names(), it = elem(l, "QList_QString__begin_2");
             // Calls the converting constructor as a member on an existing position, which resets
             // it. It stood at "p" and stands at the end afterwards, so the read below must be
             // judged by the new position and not by the one first handed out.
             if (Call(it, "QList_QString__iterator_iterator_2", {Obj(elem(l, "QList_QString__end_2"))}).hr != S_OK) return E_FAIL;
             return Call(it, "QList_QString__iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.names.size() == 2; }},
        {"a list position after its list moved to a block of its own", [elem](ElementScene& s) {
             CComPtr<IDispatch> l = s.Names(), it = elem(l, "QList_QString__begin_2");
             s.shared = s.names;  // shares the block the position lies in
             QString w("w");
             // Because the block is shared, the append gives the list a new one and the old one
             // stays with the copy. The position still points at a living "p", but not at an
             // element of its list.
             if (Call(l, "QList_QString__append", {Obj(Make(u"QString", &w))}).hr != S_OK) return E_FAIL;
             return Call(it, "QList_QString__iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.names.size() == 3 && s.shared.size() == 2; }},
        {"a list position after its list was cleared", [elem](ElementScene& s) {
             CComPtr<IDispatch> l = Make(u"QList<QVariant>", &s.values), it = elem(l, "QList_QVariant__constBegin");
             // With the list emptied, the position taken before has no element at its slot, so
             // reading through it is refused.
             if (Call(l, "QList_QVariant__clear").hr != S_OK) return E_FAIL;
             return Call(it, "QList_QVariant__const_iterator_operator_ASTERIX").hr; }, E_INVALIDARG,
         [](ElementScene& s) { return s.values.isEmpty(); }},
        {"a list position set from a stale one, then from a held one", [elem](ElementScene& s) {
             CComPtr<IDispatch> l = s.Names(), stale = elem(l, "QList_QString__begin_2");
             s.shared = s.names;  // keeps the stale position's block where it is
             if (Call(l, "QList_QString__clear").hr != S_OK) return E_FAIL;
             QString w("w");
             // The list was cleared above while the copy kept the old block, so this append puts
             // "w" into a new block. From here on stale lies in the copy's block and the next
             // position in the list's own.
             if (Call(l, "QList_QString__append", {Obj(Make(u"QString", &w))}).hr != S_OK) return E_FAIL;
             CComPtr<IDispatch> held = elem(l, "QList_QString__begin_2"), it = elem(l, "QList_QString__end");
             // Setting a position from a stale one succeeds; what it takes over is the staleness,
             // which shows at the read that follows.
             if (Call(it, "QList_QString__iterator_iterator_2", {Obj(stale)}).hr != S_OK) return E_FAIL;
             if (Call(it, "QList_QString__iterator_operator_ASTERIX").hr != E_INVALIDARG) return E_FAIL;
             // The same exposer, set from a position that is held, must become readable again: an
             // earlier refusal must not stick to it.
             if (Call(it, "QList_QString__iterator_iterator_2", {Obj(held)}).hr != S_OK) return E_FAIL;
             return Call(it, "QList_QString__iterator_operator_ASTERIX").hr; }, S_OK,
         [](ElementScene& s) { return s.names == QStringList{"w"} && s.shared == QStringList{"p", "q"}; }},
    };
}

// Runs each row on a scene of its own, since the rows move, clear or overwrite its containers, and
// then checks the contents as well as the code.
TEST(ContainerPositions, ElementAddressesServeOnlyWhileTheirContainerHoldsThem)
{
    for (const ElementCase& c : ElementCases()) {
        SCOPED_TRACE(c.name);
        ElementScene scene;
        EXPECT_EQ(c.call(scene), c.expected);
        EXPECT_TRUE(c.after(scene));
    }
}

// ---- the raw list block ---------------------------------------------------------

TEST(ContainerListData, MutatorsOnlyOnABlockOfItsOwnAndInRange)
{
    QListData empty{};
    // The static block that empty lists share. It is const in Qt while the member is not, hence
    // the cast; nothing may write to it, which is why append is refused below although reading the
    // size works.
    empty.d = const_cast<QListData::Data*>(&QListData::shared_null);
    CComPtr<IDispatch> e = Make(u"QListData", &empty);
    EXPECT_EQ(Call(e, "QListData_append").hr, E_INVALIDARG);
    EXPECT_EQ(Call(e, "QListData_size").value.intVal, 0);

    QList<int> list{1, 2, 3};
    QList<int> sharer = list;
    // A QList keeps its QListData at its start, so the list's address can be exposed as the raw
    // block and the effects read back through the typed list.
    CComPtr<IDispatch> l = Make(u"QListData", &list);
    EXPECT_EQ(Call(l, "QListData_remove", {Int(0)}).hr, E_INVALIDARG);  // shared
    // Drops the second reference to the block. From here on it belongs to the list alone, so the
    // refusals that follow come from the arguments and not from sharing.
    sharer.clear();
    EXPECT_EQ(Call(l, "QListData_remove", {Int(3)}).hr, E_INVALIDARG);
    // The start at 1 is fine, but 1 + 5 = 6 goes past the three elements, so the start and the
    // count have to be judged together.
    EXPECT_EQ(Call(l, "QListData_remove_2", {Int(1), Int(5)}).hr, E_INVALIDARG);
    EXPECT_EQ(Call(l, "QListData_move", {Int(0), Int(3)}).hr, E_INVALIDARG);
    // Room for one element is less than the three in use.
    EXPECT_EQ(Call(l, "QListData_realloc", {Int(1)}).hr, E_INVALIDARG);
    int outside = 0;
    EXPECT_EQ(Call(l, "QListData_erase", {RefAddress(&outside)}).hr, E_INVALIDARG);
    EXPECT_EQ(list, (QList<int>{1, 2, 3}));
    // Both indexes are within 0 to 2 and the block is unshared, so this one goes through: the 1 is
    // taken from the front and put at index 2, giving 2, 3, 1.
    ASSERT_EQ(Call(l, "QListData_move", {Int(0), Int(2)}).hr, S_OK);
    EXPECT_EQ(list, (QList<int>{2, 3, 1}));
}

// ---- destructor members -------------------------------------------------------

TEST(ContainerDestructors, TwiceOnACopyLeavesAnEmptyUsableContainer)
{
    QList<QString> list{"a"};
    QString b("b");
    // The result is a list held for the host, separate from the instance, and that is the kind of
    // object on which a destructor member is allowed to act.
    Result copy = Call(Make(u"QList<QString>", &list), "QList_QString__operator_PLUS_ASSIGMENT_2", {Obj(Make(u"QString", &b))});
    ASSERT_EQ(copy.hr, S_OK);
    EXPECT_EQ(Call(copy.Dispatch(), "QList_QString__DTOR_QList_QString_").hr, S_OK);
    // The second call must find a valid container and not one already destroyed, so the first has
    // to leave an empty list in place.
    EXPECT_EQ(Call(copy.Dispatch(), "QList_QString__DTOR_QList_QString_").hr, S_OK);
    EXPECT_EQ(Call(copy.Dispatch(), "QList_QString__size").value.intVal, 0);
    EXPECT_EQ(list, (QStringList{"a", "b"}));  // the instance shared the block: only the count dropped

    QVector<QPointF> points{QPointF(1, 1)};
    // A length of -1 means everything from the start index on, so this is a copy of the whole
    // vector.
    Result vcopy = Call(Make(u"QVector<QPointF>", &points), "QVector_QPointF__mid", {Int(0), Int(-1)});
    ASSERT_EQ(vcopy.hr, S_OK);
    EXPECT_EQ(Call(vcopy.Dispatch(), "QVector_QPointF__DTOR_QVector_QPointF_").hr, S_OK);
    EXPECT_EQ(Call(vcopy.Dispatch(), "QVector_QPointF__DTOR_QVector_QPointF_").hr, S_OK);
    EXPECT_EQ(Call(vcopy.Dispatch(), "QVector_QPointF__isEmpty").value.lVal, 1);
}

// Here the exposer refers to a list that lives in the application, which will destroy it itself.
// Destroying it from the host as well would free the block twice, so the member answers
// E_ACCESSDENIED and the contents stay.
TEST(ContainerDestructors, AContainerTheApplicationOwnsIsLeftAlone)
{
    QList<int> list{1};
    EXPECT_EQ(Call(Make(u"QList<int>", &list), "QList_int__DTOR_QList_int_").hr, E_ACCESSDENIED);
    EXPECT_EQ(list, QList<int>{1});
}

// ---- the foreach object ---------------------------------------------------------

TEST(ContainerForeach, ConditionHoldsOnceForANonEmptyVector)
{
    // One element that happens to be a null pointer: the vector is not empty, and that is what the
    // condition looks at, not the element's value.
    QtPrivate::QForeachContainer<QVector<void*>> loop(QVector<void*>{nullptr});
    CComPtr<IDispatch> f = Make(u"QForeachContainer<QVector<void *> >", &loop);
    EXPECT_EQ(Call(f, "QForeachContainer_QVector_void______condition").value.lVal, 1);
    // Asking is not a plain read: the first call changes the loop object, so a second one without
    // a step in between gives 0 although the element has not been passed.
    EXPECT_EQ(Call(f, "QForeachContainer_QVector_void______condition").value.lVal, 0);
}

}  // namespace
