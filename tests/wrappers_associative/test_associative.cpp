// Hash, set, map, flags, pointer, pair, variable-length array and
// standard-library members as a host reaches them: exposers made by type
// name, members called by name through Invoke.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariant>
#include <QtCore/QVector>
#include <QtCore/private/qsettings_p.h>

#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "member_fixture.h"

using namespace members_test;

namespace {

// A 32-bit result (int, enumeration or 0/1), read from the shared slot of the variant.
LONG Num(const Result& r) { return r.value.lVal; }

// The 64 bits a member wrote into a pointer-typed result slot.
LONGLONG Bits(const Result& r) { return r.value.vt & VT_BYREF ? LONGLONG(r.value.byref) : r.value.llVal; }

// The node a hash or map position stands at.
template <class It>
void* NodeOf(const It& it)
{
    // Reads the first word of the iterator object itself. This holds only while the iterator
    // consists of a single node pointer, as the QHash and QMap iterators of Qt 5 do; the iterator
    // must be an lvalue whose type the caller knows.
    return *reinterpret_cast<void* const*>(&it);
}

// ---- keys and values of each kind: insert, find, count, remove ------------------

TEST(AssociativeElements, IntegerKeysWithPointerValues)
{
    // The exposer is made over the address of this local, so what a call changes can be checked
    // directly on hash. The local is declared before the smart pointer and therefore outlives it;
    // the other tests keep the same order.
    QHash<int, void*> hash;
    CComPtr<IDispatch> h = Make(u"QHash<int,void *>", &hash);
    int key = 5, other = 6;
    // The values are merely addresses of locals, used as distinct numbers and not followed.
    // RefAddress gets the address of the pointer variable, because insert takes the stored pointer
    // by reference.
    void* p = &key;
    void* q = &other;
    ASSERT_EQ(Call(h, "QHash_int_void____insert", {RefInt(&key), RefAddress(&p)}).hr, S_OK);
    ASSERT_EQ(Call(h, "QHash_int_void____insert", {RefInt(&other), RefAddress(&q)}).hr, S_OK);
    EXPECT_EQ(hash.size(), 2);
    EXPECT_EQ(hash.value(5), p);

    // find hands back a position as an object of its own, so key and value are asked of found and
    // not of the hash.
    Result found = Call(h, "QHash_int_void____find", {RefInt(&key)});
    ASSERT_EQ(found.hr, S_OK);
    EXPECT_EQ(Num(Call(found.Dispatch(), "QHash_int_void____iterator_key")), 5);
    EXPECT_EQ(Bits(Call(found.Dispatch(), "QHash_int_void____iterator_value")), LONGLONG(p));

    // Key 7 was not inserted, so find answers with the end position. Comparing it with the hash's
    // own end must give 0 for "not equal"; the hash is not changed between the two calls, which
    // keeps both positions comparable.
    int absent = 7;
    Result missing = Call(h, "QHash_int_void____find", {RefInt(&absent)});
    Result end = Call(h, "QHash_int_void____end");
    EXPECT_EQ(Num(Call(missing.Dispatch(), "QHash_int_void____iterator_operator_NOTEQUAL", {Obj(end.Dispatch())})), 0);
    EXPECT_EQ(Num(Call(h, "QHash_int_void____isEmpty")), 0);
    ASSERT_EQ(Call(h, "QHash_int_void____clear").hr, S_OK);
    EXPECT_TRUE(hash.isEmpty());
}

TEST(AssociativeElements, StringAndPointerKeys)
{
    QString name = "name", gone = "gone";
    void* p = &name;
    // An address different from p, so the lookups below can tell a stored value from the default
    // that was passed in.
    void* fallback = &gone;

    QHash<QString, void*> byName;
    CComPtr<IDispatch> named = Make(u"QHash<QString,void *>", &byName);
    ASSERT_EQ(Call(named, "QHash_QString_void____insert", {Obj(Make(u"QString", &name)), RefAddress(&p)}).hr, S_OK);
    EXPECT_EQ(Bits(Call(named, "QHash_QString_void____value", {Obj(Make(u"QString", &name)), RefAddress(&fallback)})), LONGLONG(p));
    EXPECT_EQ(Bits(Call(named, "QHash_QString_void____value", {Obj(Make(u"QString", &gone)), RefAddress(&fallback)})), LONGLONG(fallback));
    // remove returns how many entries went: 0 for the key that was not inserted, then 1 for the
    // real one. Removing the absent key first also shows that it leaves the real entry in place.
    EXPECT_EQ(Num(Call(named, "QHash_QString_void____remove", {Obj(Make(u"QString", &gone))})), 0);
    EXPECT_EQ(Num(Call(named, "QHash_QString_void____remove", {Obj(Make(u"QString", &name))})), 1);
    EXPECT_EQ(Num(Call(named, "QHash_QString_void____isEmpty")), 1);

    QHash<void*, QByteArray> byAddress;
    QByteArray bytes("abc");
    CComPtr<IDispatch> addressed = Make(u"QHash<void *,QByteArray>", &byAddress);
    ASSERT_EQ(Call(addressed, "QHash_void___QByteArray__insert", {RefAddress(&p), Obj(Make(u"QByteArray", &bytes))}).hr, S_OK);
    Result value = Call(addressed, "QHash_void___QByteArray__value", {RefAddress(&p)});
    ASSERT_EQ(value.hr, S_OK);
    EXPECT_EQ(*As<QByteArray>(value.Dispatch()), QByteArray("abc"));
    // fallback holds the address of gone, which is not a key here. The one-argument value then
    // gives a default-built QByteArray, so the call succeeds with an empty object and not with an
    // error.
    EXPECT_TRUE(As<QByteArray>(Call(addressed, "QHash_void___QByteArray__value", {RefAddress(&fallback)}).Dispatch())->isEmpty());
    EXPECT_EQ(Num(Call(addressed, "QHash_void___QByteArray__remove", {RefAddress(&p)})), 1);
    EXPECT_TRUE(byAddress.isEmpty());

    QHash<int, QString> byNumber;
    CComPtr<IDispatch> numbered = Make(u"QHash<int,QString>", &byNumber);
    int three = 3;
    ASSERT_EQ(Call(numbered, "QHash_int_QString__insert", {RefInt(&three), Obj(Make(u"QString", &name))}).hr, S_OK);
    EXPECT_EQ(Num(Call(numbered, "QHash_int_QString__contains", {RefInt(&three)})), 1);
    EXPECT_EQ(TextOf(Call(numbered, "QHash_int_QString__value", {RefInt(&three)}).Dispatch()), "name");
}

TEST(AssociativeElements, SetsOfIntegersPointersAndStrings)
{
    QSet<int> ints;
    CComPtr<IDispatch> i = Make(u"QSet<int>", &ints);
    // The reference points at the loop variable, which is gone after each pass, so the set has to
    // keep its own copy of the integer.
    for (int v : {3, 1, 2}) ASSERT_EQ(Call(i, "QSet_int__insert", {RefInt(&v)}).hr, S_OK);
    Result list = Call(i, "QSet_int__toList");
    ASSERT_EQ(list.hr, S_OK);
    // The order of the list follows the hash and is not something to rely on. Turning it back into
    // a set compares the contents only.
    EXPECT_EQ(QSet<int>::fromList(*As<QList<int>>(list.Dispatch())), (QSet<int>{1, 2, 3}));

    // operator+ is tried before unite because unite changes the instance. From {1, 2, 3} and {4},
    // the first returns {1, 2, 3, 4} and leaves ints alone; the second stores that union in ints
    // and returns an equal set.
    QSet<int> more{4};
    Result sum = Call(i, "QSet_int__operator_PLUS", {Obj(Make(u"QSet<int>", &more))});
    EXPECT_EQ(*As<QSet<int>>(sum.Dispatch()), (QSet<int>{1, 2, 3, 4}));
    EXPECT_EQ(ints, (QSet<int>{1, 2, 3})) << "operator+ leaves the instance";
    Result united = Call(i, "QSet_int__unite", {Obj(Make(u"QSet<int>", &more))});
    EXPECT_EQ(ints, (QSet<int>{1, 2, 3, 4}));
    EXPECT_EQ(*As<QSet<int>>(united.Dispatch()), ints);

    QSet<int*> pointers;
    int a = 0, b = 0;
    // Pointer elements are compared by address. a and b both hold 0, so only their addresses can
    // make contains answer 1 for pa and 0 for pb.
    int* pa = &a;
    int* pb = &b;
    CComPtr<IDispatch> p = Make(u"QSet<int *>", &pointers);
    ASSERT_EQ(Call(p, "QSet_int____insert", {RefAddress(&pa)}).hr, S_OK);
    EXPECT_EQ(Num(Call(p, "QSet_int____contains", {RefAddress(&pa)})), 1);
    EXPECT_EQ(Num(Call(p, "QSet_int____contains", {RefAddress(&pb)})), 0);
    // Here the reference itself is null, which differs from a reference to a null pointer: there
    // is no element to read, so the call fails with E_POINTER and does not answer 0.
    EXPECT_EQ(Call(p, "QSet_int____contains", {RefAddress(nullptr)}).hr, E_POINTER);

    QSet<QString> strings;
    QString word = "word";
    CComPtr<IDispatch> s = Make(u"QSet<QString>", &strings);
    ASSERT_EQ(Call(s, "QSet_QString__operator_LESS_LESS", {Obj(Make(u"QString", &word))}).hr, S_OK);
    EXPECT_EQ(Num(Call(s, "QSet_QString__contains", {Obj(Make(u"QString", &word))})), 1);
}

TEST(AssociativeElements, MapsInsertFindAndRemove)
{
    QMap<int, int> map;
    CComPtr<IDispatch> m = Make(u"QMap<int,int>", &map);
    int five = 5, one = 1, two = 2, absent = 9, fallback = -4;
    // Key 5 goes through three states: value 1, then value 2 because insert overwrites, then two
    // entries once insertMulti adds 1 beside the 2. That is why count(5) and size() are both 2
    // afterwards.
    ASSERT_EQ(Call(m, "QMap_int_int__insert", {RefInt(&five), RefInt(&one)}).hr, S_OK);
    ASSERT_EQ(Call(m, "QMap_int_int__insert", {RefInt(&five), RefInt(&two)}).hr, S_OK);
    EXPECT_EQ(map, (QMap<int, int>{{5, 2}})) << "insert replaces the value of a key";
    ASSERT_EQ(Call(m, "QMap_int_int__insertMulti", {RefInt(&five), RefInt(&one)}).hr, S_OK);
    EXPECT_EQ(map.count(5), 2);
    // value takes the caller's default and value_2 has none, so the absent key 9 gives -4 from the
    // first and a default-built int, 0, from the second.
    EXPECT_EQ(Num(Call(m, "QMap_int_int__value", {RefInt(&absent), RefInt(&fallback)})), -4);
    EXPECT_EQ(Num(Call(m, "QMap_int_int__value_2", {RefInt(&absent)})), 0);
    EXPECT_EQ(Num(Call(m, "QMap_int_int__contains", {RefInt(&absent)})), 0);
    EXPECT_EQ(map.size(), 2) << "value() adds no entry";

    QMap<QString, QVariant> settings;
    QString key = "key";
    CComPtr<IDispatch> s = Make(u"QMap<QString,QVariant>", &settings);
    // Unlike value(), indexing creates the missing entry. The result is therefore an invalid
    // QVariant, and the size goes from 0 to 1 although nothing was inserted explicitly.
    Result added = Call(s, "QMap_QString_QVariant__operator_INDEXING", {Obj(Make(u"QString", &key))});
    ASSERT_EQ(added.hr, S_OK);
    EXPECT_FALSE(As<QVariant>(added.Dispatch())->isValid());
    EXPECT_EQ(Num(Call(s, "QMap_QString_QVariant__size")), 1);

    QMap<QString, QStringList> lists;
    QStringList words{"a", "b"};
    CComPtr<IDispatch> l = Make(u"QMap<QString,QStringList>", &lists);
    ASSERT_EQ(Call(l, "QMap_QString_QStringList__insert", {Obj(Make(u"QString", &key)), Obj(Make(u"QStringList", &words))}).hr, S_OK);
    EXPECT_EQ(*As<QStringList>(Call(l, "QMap_QString_QStringList__value", {Obj(Make(u"QString", &key))}).Dispatch()), words);
    EXPECT_EQ(Num(Call(l, "QMap_QString_QStringList__remove", {Obj(Make(u"QString", &key))})), 1);

    QMap<QString, QString> empty;
    // An empty map is no error: keys succeeds and hands out an empty list. The map's exposer is a
    // temporary, and the result is used after it has been released.
    Result keys = Call(Make(u"QMap<QString,QString>", &empty), "QMap_QString_QString__keys");
    ASSERT_EQ(keys.hr, S_OK);
    EXPECT_TRUE(As<QList<QString>>(keys.Dispatch())->isEmpty());
}

// ---- walking a 3-entry hash and map in Qt's own order ---------------------------

TEST(AssociativeWalks, AHashInQtsOrder)
{
    QHash<int, void*> hash;
    int values[3] = {};
    // The index stays within the three slots: 30 % 3 is 0, 7 % 3 is 1, and the negative key takes
    // 0 outright, since -1 % 3 would be -1. Keys 30 and -1 therefore share an address and are told
    // apart by the key.
    for (int k : {30, -1, 7}) hash.insert(k, &values[k > 0 ? k % 3 : 0]);
    // The order of a hash cannot be written down in advance, so the expected sequence is read from
    // the same hash with Qt's own iterators. No entry is added or removed before the walk through
    // Invoke.
    std::vector<std::pair<int, LONGLONG>> expected;
    for (auto it = hash.constBegin(); it != hash.constEnd(); ++it) expected.emplace_back(it.key(), LONGLONG(it.value()));

    CComPtr<IDispatch> h = Make(u"QHash<int,void *>", &hash);
    Result it = Call(h, "QHash_int_void____begin");
    Result end = Call(h, "QHash_int_void____end");
    std::vector<std::pair<int, LONGLONG>> walked;
    // The limit is one more than the number of entries. If the end were not recognised, the loop
    // would stop after a fourth entry and the comparison below would fail, where an unlimited loop
    // would hang.
    while (walked.size() < 4 && Num(Call(it.Dispatch(), "QHash_int_void____iterator_operator_NOTEQUAL", {Obj(end.Dispatch())})) == 1) {
        walked.emplace_back(int(Num(Call(it.Dispatch(), "QHash_int_void____iterator_key"))),
                            Bits(Call(it.Dispatch(), "QHash_int_void____iterator_value")));
        // The step moves the position inside the exposer, so the same it is used on each pass.
        // ASSERT ends the test when a step fails, because the position would then still be at the
        // old entry.
        ASSERT_EQ(Call(it.Dispatch(), "QHash_int_void____iterator_operator_PLUS_PLUS").hr, S_OK);
    }
    EXPECT_EQ(walked, expected);
}

TEST(AssociativeWalks, AMapInAscendingKeysBothWays)
{
    // The entries are given out of order on purpose: ascending keys in the walk can then come only
    // from the map's sorting, not from the order of insertion.
    QMap<int, int> map{{30, 3}, {-1, -10}, {7, 70}};
    CComPtr<IDispatch> m = Make(u"QMap<int,int>", &map);
    Result it = Call(m, "QMap_int_int__constBegin");
    Result end = Call(m, "QMap_int_int__constEnd");
    std::vector<std::pair<LONGLONG, LONGLONG>> walked;
    // The same limit of one entry too many as in the hash walk. When the loop ends normally, it
    // stands at the end position, and the backward walk below starts from there.
    while (walked.size() < 4 && Num(Call(it.Dispatch(), "QMap_int_int__const_iterator_operator_NOTEQUAL", {Obj(end.Dispatch())})) == 1) {
        walked.emplace_back(Bits(Call(it.Dispatch(), "QMap_int_int__const_iterator_key")),
                            Bits(Call(it.Dispatch(), "QMap_int_int__const_iterator_value")));
        ASSERT_EQ(Call(it.Dispatch(), "QMap_int_int__const_iterator_operator_PLUS_PLUS").hr, S_OK);
    }
    // Keys and values widened as values: -1 has every bit set.
    EXPECT_EQ(walked, (std::vector<std::pair<LONGLONG, LONGLONG>>{{-1, -10}, {7, 70}, {30, 3}}));

    std::vector<LONGLONG> back;
    // From the end, three steps back reach the keys 30, 7 and -1, with the values 3, 70 and -10.
    // The fourth step is asked for at the first entry and must fail, which ends the loop; the size
    // limit matters only if that step succeeds.
    while (Call(it.Dispatch(), "QMap_int_int__const_iterator_operator_MINUS_MINUS").hr == S_OK && back.size() < 4)
        back.push_back(Bits(Call(it.Dispatch(), "QMap_int_int__const_iterator_operator_ASTERIX")));
    EXPECT_EQ(back, (std::vector<LONGLONG>{3, 70, -10})) << "-- walks back to the first entry and no further";
}

TEST(AssociativeWalks, NestedAndStringMaps)
{
    QMap<QString, QMap<QString, QVariant>> nested;
    // "b" is filled before "a", so finding "a" at the first position shows the key order of the
    // map.
    nested["b"]["x"] = 1;
    nested["a"]["y"] = 2;
    CComPtr<IDispatch> n = Make(u"QMap<QString,QMap<QString,QVariant> >", &nested);
    Result it = Call(n, "QMap_QString_QMap_QString_QVariant____constBegin");
    EXPECT_EQ(TextOf(Call(it.Dispatch(), "QMap_QString_QMap_QString_QVariant____const_iterator_key").Dispatch()), "a");
    // The value of the outer entry is itself a map and comes out as an object of its own, here
    // read directly as the Qt type.
    Result inner = Call(it.Dispatch(), "QMap_QString_QMap_QString_QVariant____const_iterator_value");
    ASSERT_EQ(inner.hr, S_OK);
    // The extra parentheses are needed: without them the preprocessor would take the comma between
    // the template arguments as a separator of macro arguments.
    EXPECT_EQ((As<QMap<QString, QVariant>>(inner.Dispatch())->value("y")), QVariant(2));
    Call(it.Dispatch(), "QMap_QString_QMap_QString_QVariant____const_iterator_operator_PLUS_PLUS");
    EXPECT_EQ(TextOf(Call(it.Dispatch(), "QMap_QString_QMap_QString_QVariant____const_iterator_key").Dispatch()), "b");
}

// ---- erase: the instance's entries only; copies keep theirs ------------------------

TEST(AssociativeErase, ErasingThroughACopyLeavesTheOtherCopyWhole)
{
    // The objects serve only as three distinct addresses for the keys.
    QObject a, b, c;
    QHash<const QObject*, int> original{{&a, 1}, {&b, 2}, {&c, 3}};
    // Until one of them is changed, copy and original share the same nodes. This is the case under
    // test: the position given to erase points at a node that both containers still use.
    QHash<const QObject*, int> copy = original;
    // The node is taken through constBegin because a non-const begin() would detach copy and end
    // the sharing before erase is called. The iterator is then built from the bare node.
    QHash<const QObject*, int>::iterator position(NodeOf(copy.constBegin()));
    // Noted before the erase, since the order of the hash decides which of the three keys comes
    // first and the entry is gone from copy afterwards.
    const QObject* erasedKey = copy.constBegin().key();

    Result next = Call(Make(u"QHash<QObject const *,int>", &copy), "QHash_QObject_const___int__erase",
                       {Obj(Make(u"QHash<QObject const *,int>::iterator", &position))});
    ASSERT_EQ(next.hr, S_OK);
    // The two sizes together show the detach: 2 entries in the copy that was erased from, 3 in the
    // original, which still has the erased key.
    EXPECT_EQ(copy.size(), 2);
    EXPECT_FALSE(copy.contains(erasedKey));
    EXPECT_EQ(original.size(), 3);
    EXPECT_TRUE(original.contains(erasedKey));

    QMap<int, int> map{{1, 10}, {2, 20}, {3, 30}};
    // The map repeats the case of the hash: mapCopy shares its data with map when the position is
    // taken. Here the position comes from the exposed constBegin and goes straight back into
    // erase.
    QMap<int, int> mapCopy = map;
    CComPtr<IDispatch> m = Make(u"QMap<int,int>", &mapCopy);
    Result first = Call(m, "QMap_int_int__constBegin");
    Result after = Call(m, "QMap_int_int__erase", {Obj(first.Dispatch())});
    // The returned position has to belong to the data mapCopy holds after the erase. It stands at
    // key 2, the successor of the erased key 1.
    ASSERT_EQ(after.hr, S_OK);
    EXPECT_EQ(mapCopy, (QMap<int, int>{{2, 20}, {3, 30}}));
    EXPECT_EQ(map, (QMap<int, int>{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(Bits(Call(after.Dispatch(), "QMap_int_int__iterator_key")), 2) << "the entry that followed";
}

TEST(AssociativeErase, ForeignStaleAndEndPositionsAreRefused)
{
    QObject a, b;
    // Both hashes contain the key &a with the same value, so a position in other looks like a
    // valid one by its contents. Only the identity of the node shows that it is not an entry of
    // hash.
    QHash<QObject*, QObject**> hash{{&a, nullptr}, {&b, nullptr}};
    QHash<QObject*, QObject**> other{{&a, nullptr}};
    CComPtr<IDispatch> h = Make(u"QHash<QObject *,QObject * *>", &hash);
    QHash<QObject*, QObject**>::iterator foreign(NodeOf(other.constBegin()));
    Result end = Call(h, "QHash_QObject___QObject______end");
    // A default-built iterator holds a null node, which has to be caught before anything is read
    // through it.
    QHash<QObject*, QObject**>::iterator null;

    QHash<const QObject*, int> shared{{&a, 1}};
    QHash<const QObject*, int> detaching = shared;
    // Taken while detaching and shared still use the same node. After detach() that node lives on
    // in shared, so its memory is still valid, but it is no longer an entry of detaching and erase
    // must refuse it.
    QHash<const QObject*, int>::iterator stale(NodeOf(detaching.constBegin()));
    detaching.detach();  // the position now belongs to the other copy only

    QMap<int, int> map{{1, 1}};
    QMap<int, int> otherMap{{1, 1}};
    // The map iterator's constructor takes a typed node, unlike the one of the hash, which takes a
    // void pointer; hence the cast. Key and value again equal those of map, so only the node
    // differs.
    QMap<int, int>::iterator mapForeign(static_cast<QMapNode<int, int>*>(NodeOf(otherMap.constBegin())));
    CComPtr<IDispatch> m = Make(u"QMap<int,int>", &map);

    // The calls are wrapped in functions so that each one runs inside the loop, under the trace
    // that names its case. They capture the locals by reference and are used only within this
    // test.
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    const Case cases[] = {
        {"another hash's node", [&] { return Call(h, "QHash_QObject___QObject______erase", {Obj(Make(u"QHash<QObject *,QObject * *>::iterator", &foreign))}).hr; }, E_INVALIDARG},
        {"the end position", [&] { return Call(h, "QHash_QObject___QObject______erase", {Obj(end.Dispatch())}).hr; }, E_INVALIDARG},
        {"a null position", [&] { return Call(h, "QHash_QObject___QObject______erase", {Obj(Make(u"QHash<QObject *,QObject * *>::iterator", &null))}).hr; }, E_INVALIDARG},
        {"a position from before a detach", [&] { return Call(Make(u"QHash<QObject const *,int>", &detaching), "QHash_QObject_const___int__erase", {Obj(Make(u"QHash<QObject const *,int>::iterator", &stale))}).hr; }, E_INVALIDARG},
        {"a position of another class", [&] { return Call(h, "QHash_QObject___QObject______erase", {Obj(Make(u"QString", &foreign))}).hr; }, E_INVALIDARG},
        {"a map's end", [&] { return Call(m, "QMap_int_int__erase", {Obj(Call(m, "QMap_int_int__constEnd").Dispatch())}).hr; }, E_INVALIDARG},
        {"another map's node", [&] { return Call(m, "QMap_int_int__erase", {Obj(Make(u"QMap<int,int>::iterator", &mapForeign))}).hr; }, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
    }
    // A refusal must have no side effect, so the containers are counted afterwards: neither the
    // one that was addressed nor the one that really owns the node may have lost an entry.
    EXPECT_EQ(hash.size(), 2);
    EXPECT_EQ(other.size(), 1);
    EXPECT_EQ(shared.size(), 1);
    EXPECT_EQ(detaching.size(), 1);
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(otherMap.size(), 1);
}

// ---- positions are read only at entries ---------------------------------------------

TEST(AssociativePositions, NullAndEndPositionsAreNeverRead)
{
    // The positions at the end come from empty containers, where begin and end coincide and there
    // is no entry at all behind them. The default-built hash iterator adds the case of a null
    // node.
    QHash<int, void*> emptyHash;
    QHash<int, void*>::iterator hashEnd = emptyHash.end();
    QHash<int, void*>::iterator hashNull;
    QMap<int, int> emptyMap;
    QMap<int, int>::const_iterator mapEnd = emptyMap.constEnd();
    QMap<int, int> oneEntry{{1, 1}};
    // A valid first entry, used for the step backwards: the position itself is readable, but there
    // is nothing in front of it.
    QMap<int, int>::const_iterator mapFirst = oneEntry.constBegin();
    QSet<int> emptySet;
    QSet<int>::const_iterator setEnd = emptySet.constEnd();

    // One table serves several iterator types, so the position is kept as an untyped address. The
    // type text must name the real type of the object behind it, because the exposer is made from
    // that text alone.
    struct Case {
        const char* name;
        const char16_t* type;
        void* position;
        const char* member;
    };
    const Case cases[] = {
        {"hash key at the end", u"QHash<int,void *>::iterator", &hashEnd, "QHash_int_void____iterator_key"},
        {"hash value at the end", u"QHash<int,void *>::iterator", &hashEnd, "QHash_int_void____iterator_value"},
        {"hash ++ at the end", u"QHash<int,void *>::iterator", &hashEnd, "QHash_int_void____iterator_operator_PLUS_PLUS"},
        {"hash key at null", u"QHash<int,void *>::iterator", &hashNull, "QHash_int_void____iterator_key"},
        {"hash ++ at null", u"QHash<int,void *>::iterator", &hashNull, "QHash_int_void____iterator_operator_PLUS_PLUS"},
        {"set * at the end", u"QSet<int>::const_iterator", &setEnd, "QSet_int__const_iterator_operator_ASTERIX"},
        {"map key at the end", u"QMap<int,int>::const_iterator", &mapEnd, "QMap_int_int__const_iterator_key"},
        {"map * at the end", u"QMap<int,int>::const_iterator", &mapEnd, "QMap_int_int__const_iterator_operator_ASTERIX"},
        {"map ++ at the end", u"QMap<int,int>::const_iterator", &mapEnd, "QMap_int_int__const_iterator_operator_PLUS_PLUS"},
        {"map -- before the first entry", u"QMap<int,int>::const_iterator", &mapFirst, "QMap_int_int__const_iterator_operator_MINUS_MINUS"},
        {"map -- at an empty map's end", u"QMap<int,int>::const_iterator", &mapEnd, "QMap_int_int__const_iterator_operator_MINUS_MINUS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Call(Make(c.type, c.position), c.member);
        EXPECT_EQ(r.hr, E_INVALIDARG);
        // Besides the error code, the result must be left empty, so that a caller who overlooks
        // the failure finds no stale or half-written value.
        EXPECT_EQ(r.value.vt, VT_EMPTY);
    }
    // The exposer worked on mapFirst itself, not on a copy, so a step taken before the refusal
    // would show here.
    EXPECT_EQ(mapFirst, oneEntry.constBegin()) << "a refused step leaves the position";
}

TEST(AssociativePositions, ConstructedComparedAndCopied)
{
    // This is the hash type on which Qt builds QSet<int>; its values carry no data and only the
    // keys count.
    QHash<int, QHashDummyValue> hash;
    hash.insert(4, QHashDummyValue());
    QHash<int, QHashDummyValue>::const_iterator made;
    CComPtr<IDispatch> m = Make(u"QHash<int,QHashDummyValue>::const_iterator", &made);
    void* node = NodeOf(hash.constBegin());
    // This constructor takes the node as a plain 64-bit number and writes the position over made,
    // which was null until then. Afterwards it equals the first position of the hash and reads key
    // 4.
    ASSERT_EQ(Call(m, "QHash_int_QHashDummyValue__const_iterator_const_iterator_2", {I8(LONGLONG(node))}).hr, S_OK);
    EXPECT_EQ(made, hash.constBegin());
    EXPECT_EQ(Num(Call(m, "QHash_int_QHashDummyValue__const_iterator_key")), 4);

    // A set's positions are its hash's: either kind is taken.
    QSet<int> set{8};
    QSet<int>::const_iterator setPosition;
    CComPtr<IDispatch> s = Make(u"QSet<int>::const_iterator", &setPosition);
    QSet<int>::const_iterator first = set.constBegin();
    // The constructor runs on an iterator that already exists and overwrites it with the position
    // passed in. The set has the single element 8, so that is what the copied position reads, and
    // it differs from the end.
    ASSERT_EQ(Call(s, "QSet_int__const_iterator_const_iterator", {Obj(Make(u"QSet<int>::const_iterator", &first))}).hr, S_OK);
    EXPECT_EQ(Num(Call(s, "QSet_int__const_iterator_operator_ASTERIX")), 8);
    QSet<int>::const_iterator end = set.constEnd();
    EXPECT_EQ(Num(Call(s, "QSet_int__const_iterator_operator_NOTEQUAL", {Obj(Make(u"QSet<int>::const_iterator", &end))})), 1);
    // The memory is the same set position that was accepted one line above; only the class name
    // given to the exposer differs. The argument is thus judged by its declared class.
    EXPECT_EQ(Call(s, "QSet_int__const_iterator_const_iterator", {Obj(Make(u"QMap<int,int>::const_iterator", &end))}).hr, E_INVALIDARG);

    // The position starts as the begin of an empty map, which is not null. Only so can the last
    // check show that the constructor without arguments has really reset it.
    QMap<int, int>::const_iterator mapPosition = QMap<int, int>().constBegin();
    ASSERT_EQ(Call(Make(u"QMap<int,int>::const_iterator", &mapPosition), "QMap_int_int__const_iterator_const_iterator").hr, S_OK);
    EXPECT_EQ(NodeOf(mapPosition), nullptr);
}

// ---- flags ------------------------------------------------------------------------

TEST(AssociativeFlags, OperatorsOnTheFlagWord)
{
    // The flags start with one bit, Dirs. Files is a different bit, so or-ing gives both bits,
    // while and-ing the two gives 0.
    QDir::Filters bits(QDir::Dirs);
    CComPtr<IDispatch> f = Make(u"QFlags<enum QDir::Filter>", &bits);
    const int dirs = QDir::Dirs, files = QDir::Files;

    Result both = Call(f, "QFlags_enum_QDir_Filter__operator_OR", {I4(QDir::Files)});
    EXPECT_EQ(int(*As<QDir::Filters>(both.Dispatch())), dirs | files);
    EXPECT_EQ(int(bits), dirs) << "| leaves the instance";
    EXPECT_EQ(int(*As<QDir::Filters>(Call(f, "QFlags_enum_QDir_Filter__operator_AND_2", {I4(QDir::Files)}).Dispatch())), 0);
    // The plain integer form of the mask is a member of its own. -1 has all bits set, so the and
    // returns the flags unchanged.
    EXPECT_EQ(int(*As<QDir::Filters>(Call(f, "QFlags_enum_QDir_Filter__operator_AND", {Int(-1)}).Dispatch())), dirs);
    // operator! answers whether no bit is set: 0 for this word, and 1 for the empty flags further
    // down.
    EXPECT_EQ(Num(Call(f, "QFlags_enum_QDir_Filter__operator_NOT")), 0);

    // The compound operator changes the instance and returns flags as well. Overwriting the
    // returned object with NoFilter and looking at bits again shows that the two do not share
    // memory.
    Result ored = Call(f, "QFlags_enum_QDir_Filter__operator_OR_ASSIGMENT", {I4(QDir::Files)});
    EXPECT_EQ(int(bits), dirs | files);
    *As<QDir::Filters>(ored.Dispatch()) = QDir::NoFilter;
    EXPECT_EQ(int(bits), dirs | files) << "the returned copy is separate";

    // Assignment replaces the word and does not merge it: the bits Dirs and Files set before are
    // gone, and exactly 0x10 is left.
    QDir::Filters sixteen(0x10);
    Result assigned = Call(f, "QFlags_enum_QDir_Filter__operator_ASSIGMENT", {Obj(Make(u"QFlags<enum QDir::Filter>", &sixteen))});
    EXPECT_EQ(int(bits), 0x10);
    EXPECT_NE(As<QDir::Filters>(assigned.Dispatch()), &bits);
    QDir::Filters none;
    EXPECT_EQ(Num(Call(Make(u"QFlags<enum QDir::Filter>", &none), "QFlags_enum_QDir_Filter__operator_NOT")), 1);

    // ReadWrite consists of the read and the write bit. Masking with -1 keeps both; masking with
    // ReadOnly then drops the write bit. The second step relies on the first having left the mode
    // whole.
    QIODevice::OpenMode mode(QIODevice::ReadWrite);
    CComPtr<IDispatch> o = Make(u"QFlags<enum QIODevice::OpenModeFlag>", &mode);
    ASSERT_EQ(Call(o, "QFlags_enum_QIODevice_OpenModeFlag__operator_AND_ASSIGMENT", {Int(-1)}).hr, S_OK);
    EXPECT_EQ(mode, QIODevice::ReadWrite);
    ASSERT_EQ(Call(o, "QFlags_enum_QIODevice_OpenModeFlag__operator_AND_ASSIGMENT", {Int(QIODevice::ReadOnly)}).hr, S_OK);
    EXPECT_EQ(mode, QIODevice::ReadOnly);

    QFile::Permissions permissions(QFile::ReadOwner), more(QFile::WriteOwner);
    ASSERT_EQ(Call(Make(u"QFlags<enum QFile::Permission>", &permissions), "QFlags_enum_QFile_Permission__operator_OR_ASSIGMENT", {Obj(Make(u"QFlags<enum QFile::Permission>", &more))}).hr, S_OK);
    EXPECT_EQ(permissions, QFile::ReadOwner | QFile::WriteOwner);
    // The argument is the same flags object as above under the name of another class, and it is
    // refused by that name although its memory would fit.
    EXPECT_EQ(Call(Make(u"QFlags<enum QFile::Permission>", &permissions), "QFlags_enum_QFile_Permission__operator_OR_ASSIGMENT", {Obj(Make(u"QString", &more))}).hr, E_INVALIDARG);
}

// ---- pointers, pairs, meta-type numbers --------------------------------------------

TEST(AssociativeTemplates, AGuardedPointerIsNullAfterItsObjectIsDeleted)
{
    // Allocated on the heap because the test deletes it in the middle, while the guards that watch
    // it are still alive.
    auto* object = new QObject;
    QPointer<QObject> guard;
    QPointer<QObject> source(object);
    Result copy = Call(Make(u"QPointer<QObject>", &guard), "QPointer_QObject__operator_ASSIGMENT", {Obj(Make(u"QPointer<QObject>", &source))});
    ASSERT_EQ(copy.hr, S_OK);
    EXPECT_EQ(guard.data(), object);
    // This points into the object held by copy, so it is valid only as long as copy is. There are
    // now three guards on one object: source, guard and the returned copy.
    QPointer<QObject>* copied = As<QPointer<QObject>>(copy.Dispatch());
    EXPECT_EQ(copied->data(), object);
    // Deleting the object clears the guards that are registered with it. That the returned copy
    // becomes null too shows that it is a real QPointer and not merely a copied address.
    delete object;
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(copied->isNull());
    // The destructor call is accepted here because the guard was made by the call that returned
    // it. The next test shows the opposite case, where the instance is a local of the application.
    EXPECT_EQ(Call(copy.Dispatch(), "QPointer_QObject__DTOR_QPointer_QObject_").hr, S_OK);
}

TEST(AssociativeTemplates, PairsAndMetaTypeNumbers)
{
    QPair<QString, QString> pair("a", "b");
    // Destroying this pair through the exposer would have its strings destroyed a second time when
    // the local goes out of scope; the call must fail with E_ACCESSDENIED.
    EXPECT_EQ(Call(Make(u"QPair<QString,QString>", &pair), "QPair_QString_QString__DTOR_QPair_QString_QString_").hr, E_ACCESSDENIED)
        << "a pair the application owns is not destroyed";

    struct Case {
        const char16_t* type;
        const char* member;
        int number;
    };
    // The exposers are made with a null instance: the number of a meta type comes from a static
    // function, so no object is needed to ask for it.
    for (const Case& c : {Case{u"QMetaTypeId2<QRect>", "QMetaTypeId2_QRect__qt_metatype_id", QMetaType::QRect},
                          Case{u"QMetaTypeId2<QSize>", "QMetaTypeId2_QSize__qt_metatype_id", QMetaType::QSize},
                          Case{u"QMetaTypeId2<QPoint>", "QMetaTypeId2_QPoint__qt_metatype_id", QMetaType::QPoint}}) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(Num(Call(Make(c.type, nullptr), c.member)), c.number);
    }
}

// ---- variable-length arrays --------------------------------------------------------

TEST(AssociativeArrays, GrowingPastTheInlineBuffer)
{
    QVarLengthArray<char, 256> small;
    CComPtr<IDispatch> s = Make(u"QVarLengthArray<char,256>", &small);
    QByteArray expected;
    // 300 appends against an inline buffer of 256 force a move to the heap on the way. The letters
    // run from a to z and start over, so i = 27 gives 'b' again; a character lost or shifted by
    // the move would break the comparison.
    for (int i = 0; i < 300; ++i) {
        // A raw address is taken as a text up to its terminator.
        const char c[2] = {char('a' + i % 26), 0};
        expected.append(c[0]);
        ASSERT_EQ(Call(s, "QVarLengthArray_char_256__append", {Text(c)}).hr, S_OK);
    }
    EXPECT_EQ(small.size(), 300);
    EXPECT_GE(small.capacity(), 300);
    Result data = Call(s, "QVarLengthArray_char_256__data");
    ASSERT_EQ(data.hr, S_OK);
    // The length is given explicitly because the array holds characters only and has no
    // terminating zero after the last one.
    EXPECT_EQ(QByteArray(data.Bytes(), 300), expected);

    QVarLengthArray<char, 260> resized;
    CComPtr<IDispatch> r = Make(u"QVarLengthArray<char,260>", &resized);
    ASSERT_EQ(Call(r, "QVarLengthArray_char_260__resize", {Int(400)}).hr, S_OK);
    EXPECT_EQ(Num(Call(r, "QVarLengthArray_char_260__size")), 400);
    // Read after the growth to 400, which exceeds the inline 260. Shrinking to 10 must change the
    // size only, so this capacity has to be the same afterwards.
    const int capacity = resized.capacity();
    ASSERT_EQ(Call(r, "QVarLengthArray_char_260__resize", {Int(10)}).hr, S_OK);
    EXPECT_EQ(resized.size(), 10);
    EXPECT_EQ(resized.capacity(), capacity) << "the capacity never shrinks";
    // A negative size is refused before anything changes; the size of 10 from the previous call
    // stands.
    EXPECT_EQ(Call(r, "QVarLengthArray_char_260__resize", {Int(-1)}).hr, E_INVALIDARG);
    EXPECT_EQ(resized.size(), 10);
}

TEST(AssociativeArrays, IndexesAndAppendedRanges)
{
    QVarLengthArray<char, 512> array;
    // The literal is split because a hexadecimal escape takes as many digits as follow: "\xffb"
    // would be a single, too large escape, not the two characters 0xFF and b.
    array.append("\xff" "b", 2);
    CComPtr<IDispatch> a = Make(u"QVarLengthArray<char,512>", &array);
    EXPECT_EQ(Bits(Call(a, "QVarLengthArray_char_512__operator_INDEXING", {Int(0)})), -1) << "a char widened with its sign";
    EXPECT_EQ(Bits(Call(a, "QVarLengthArray_char_512__operator_INDEXING", {Int(1)})), 'b');
    // With two characters stored, only the indexes 0 and 1 are valid. Index 2 would still lie
    // inside the inline buffer of 512, so the check must go by the size and not by the capacity.
    for (int bad : {2, -1, INT_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Call(a, "QVarLengthArray_char_512__operator_INDEXING", {Int(bad)}).hr, E_INVALIDARG);
    }
    // The second argument is the number of characters to take from the text. Two plus three makes
    // the five characters that the checks below expect.
    ASSERT_EQ(Call(a, "QVarLengthArray_char_512__append_2", {Text("xyz"), Int(3)}).hr, S_OK);
    EXPECT_EQ(QByteArray(array.constData(), array.size()), QByteArray("\xff" "bxyz"));
    // A count of zero or less is no error here, unlike a negative size in resize: the call
    // succeeds and appends nothing, so the size stays 5.
    for (int none : {0, -1}) {
        EXPECT_EQ(Call(a, "QVarLengthArray_char_512__append_2", {Text("q"), Int(none)}).hr, S_OK);
        EXPECT_EQ(array.size(), 5);
    }
    EXPECT_EQ(Num(Call(a, "QVarLengthArray_char_512__size")), 5);
}

// ---- standard-library instances ------------------------------------------------

TEST(AssociativeStandard, BackInsertersAppendToTheirContainer)
{
    QVector<QPointF> points;
    // The inserter first belongs to points. The constructor called below binds the same inserter
    // to target, and points staying empty proves that the new container has replaced the old one.
    std::back_insert_iterator<QVector<QPointF>> inserter(points);
    CComPtr<IDispatch> made = Make(u"std::back_insert_iterator<QVector<QPointF> >", &inserter);
    QVector<QPointF> target;
    ASSERT_EQ(Call(made, "std_back_insert_iterator_QVector_QPointF____back_insert_iterator_QVector_QPointF____2", {Obj(Make(u"QVector<QPointF>", &target))}).hr, S_OK);
    QPointF p(1.5, 2.5);
    // Assigning to a back inserter appends the value to its container, so one assignment gives
    // target one point.
    ASSERT_EQ(Call(made, "std_back_insert_iterator_QVector_QPointF____operator_ASSIGMENT", {Obj(Make(u"QPointF", &p))}).hr, S_OK);
    EXPECT_EQ(target, QVector<QPointF>{p});
    EXPECT_TRUE(points.isEmpty());
    EXPECT_EQ(Call(made, "std_back_insert_iterator_QVector_QPointF____operator_PLUS_PLUS", {Int(0)}).hr, S_OK);
    EXPECT_EQ(Call(made, "std_back_insert_iterator_QVector_QPointF____operator_ASTERIX").hr, S_OK);
    EXPECT_EQ(target.size(), 1) << "++ and * change nothing";

    std::vector<QPoint> standard;
    // The same operator over a std::vector, which shows that the container behind the inserter
    // need not be a Qt one.
    std::back_insert_iterator<std::vector<QPoint>> pusher(standard);
    QPoint q(3, 4);
    ASSERT_EQ(Call(Make(u"std::back_insert_iterator<std::vector<QPoint,std::allocator<QPoint> > >", &pusher),
                   "std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint______operator_ASSIGMENT", {Obj(Make(u"QPoint", &q))}).hr, S_OK);
    EXPECT_EQ(standard, std::vector<QPoint>{q});

    // An inserter without a container appends nowhere.
    void* nothing[2] = {};
    // The zeroed memory makes an inserter whose container pointer is null. The assignment has to
    // notice this and fail, since appending would go through that pointer.
    EXPECT_EQ(Call(Make(u"std::back_insert_iterator<QVector<QPoint> >", nothing), "std_back_insert_iterator_QVector_QPoint____operator_ASSIGMENT", {Obj(Make(u"QPoint", &q))}).hr, E_INVALIDARG);
}

TEST(AssociativeStandard, ExceptionsAreCopiedNeverReadFromOtherExposers)
{
    // Only raw, correctly aligned memory: the exception is built in it by a constructor called
    // through Invoke. Until such a call has succeeded there is no object here, and nothing may
    // read or destroy it.
    alignas(std::logic_error) unsigned char storage[sizeof(std::logic_error)] = {};
    CComPtr<IDispatch> e = Make(u"std::logic_error", storage);
    // No exposer holds a narrow standard string, nor does any member hand one out.
    QString text = "not a standard string";
    EXPECT_EQ(Call(e, "std_logic_error_logic_error", {Obj(Make(u"QString", &text))}).hr, E_NOTIMPL);
    alignas(std::length_error) unsigned char lengthStorage[sizeof(std::length_error)] = {};
    // The null argument gives E_NOTIMPL as well, not E_POINTER: this constructor is refused
    // whatever is passed to it.
    EXPECT_EQ(Call(Make(u"std::length_error", lengthStorage), "std_length_error_length_error", {Obj(nullptr)}).hr, E_NOTIMPL);

    std::logic_error source("disk full");
    // The copying constructor is the one that works. After it the storage holds a live exception
    // with the text of source, and from here on it has to be destroyed.
    ASSERT_EQ(Call(e, "std_logic_error_logic_error_2", {Obj(Make(u"std::logic_error", &source))}).hr, S_OK);
    auto* built = reinterpret_cast<std::logic_error*>(storage);
    EXPECT_STREQ(built->what(), "disk full");
    Result what = Call(e, "std_logic_error_what");
    // The bytes belong to the exception in the storage, so they are compared before the destructor
    // below runs.
    EXPECT_STREQ(what.Bytes(), "disk full");
    // Called by hand because the storage is an array of bytes and no destructor runs for it on
    // leaving the scope. It must run exactly once, after the last use.
    built->~logic_error();

    alignas(std::bad_alloc) unsigned char alloc[sizeof(std::bad_alloc)] = {};
    // The text is accepted but has no effect, since std::bad_alloc keeps no message: what() is the
    // same as for a default-built one.
    ASSERT_EQ(Call(Make(u"std::bad_alloc", alloc), "std_bad_alloc_bad_alloc", {Text("ignored")}).hr, S_OK);
    EXPECT_STREQ(reinterpret_cast<std::bad_alloc*>(alloc)->what(), std::bad_alloc().what());
    reinterpret_cast<std::bad_alloc*>(alloc)->~bad_alloc();
}

// The character at a standard string position: this library's positions are
// bare character pointers, read only where the memory is readable.
TEST(AssociativeStandard, StringPositionsReadOnlyReadableCharacters)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    // A page mapped without any access right gives an address that is not null and yet faults on
    // reading. A check for null alone would not get past this case.
    void* page = mmap(nullptr, size_t(pageSize), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    // Each of the three characters is one UTF-16 unit. The middle one is 0xE9, which would come
    // out negative if only its low byte were widened with its sign.
    const std::u16string text = u"k\u00e9y";
    struct Case {
        const char* name;
        const char16_t* position;
        HRESULT expected;
        LONGLONG character;
    };
    // The position at text.size() is readable, because the string keeps a terminating zero there;
    // it yields 0 with S_OK. A zero is therefore an ordinary result and is told from a failure by
    // the return code.
    const Case cases[] = {
        {"the first character", text.data(), S_OK, u'k'},
        {"a character above 0x7F", text.data() + 1, S_OK, 0xE9},
        {"the terminating zero", text.data() + text.size(), S_OK, 0},
        {"a null position", nullptr, E_INVALIDARG, 0},
        {"an unreadable page", static_cast<const char16_t*>(page), E_INVALIDARG, 0},
    };
    for (const char16_t* type : {u"std::_String_const_iterator<unsigned short,std::char_traits<unsigned short>,std::allocator<unsigned short> >",
                                 u"std::_String_iterator<unsigned short,std::char_traits<unsigned short>,std::allocator<unsigned short> >"}) {
        // The two iterator classes have separate members, so the member is chosen from the type
        // name: only the first name contains "const".
        const bool isConst = std::u16string(type).find(u"const") != std::u16string::npos;
        const char* member = isConst ? "std__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____operator_ASTERIX"
                                     : "std__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____operator_ASTERIX";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (isConst ? " (const)" : ""));
            // The instance is the pointer variable, not the character it points at, so the exposer
            // gets the address of a local copy. Inside the const table the pointer could not be
            // handed over as writable.
            const char16_t* position = c.position;
            Result r = Call(Make(type, &position), member);
            EXPECT_EQ(r.hr, c.expected);
            // The character is compared for the successful cases only; for a refused position the
            // result carries nothing to compare.
            if (c.expected == S_OK) EXPECT_EQ(Bits(r), c.character) << "zero-extended";
        }
    }
    // Unmapped after the last case has used the address. The checks in the loop do not leave the
    // test when they fail, so this line is still reached.
    munmap(page, size_t(pageSize));
}

// ---- maps keyed by the settings key, and hash nodes ---------------------------------

// The settings key is Qt 5's private class: on Linux the key string itself.
TEST(AssociativeSettingsKeys, KeysComeOutAndGoBackIn)
{
    QMap<QSettingsKey, QVariant> map;
    // Inserted in reverse, so that the walk can give a/one first only by the order of the keys.
    map.insert(QSettingsKey(QString("b/two"), Qt::CaseSensitive), 2);
    map.insert(QSettingsKey(QString("a/one"), Qt::CaseSensitive), 1);
    CComPtr<IDispatch> m = Make(u"QMap<QSettingsKey,QVariant>", &map);
    EXPECT_EQ(Num(Call(m, "QMap_QSettingsKey_QVariant__size")), 2);

    // The walk in key order, each key a copy handed out as a settings key.
    Result it = Call(m, "QMap_QSettingsKey_QVariant__constBegin");
    Result end = Call(m, "QMap_QSettingsKey_QVariant__constEnd");
    std::vector<std::pair<QString, QVariant>> walked;
    // Two entries, so a limit of three ends a walk that misses the end and lets the comparison
    // report it.
    while (walked.size() < 3 && Num(Call(it.Dispatch(), "QMap_QSettingsKey_QVariant__const_iterator_operator_NOTEQUAL", {Obj(end.Dispatch())})) == 1) {
        Result key = Call(it.Dispatch(), "QMap_QSettingsKey_QVariant__const_iterator_key");
        Result value = Call(it.Dispatch(), "QMap_QSettingsKey_QVariant__const_iterator_operator_ASTERIX");
        ASSERT_EQ(key.hr, S_OK);
        ASSERT_EQ(value.hr, S_OK);
        // Both are copied out as Qt values, since key and value are released at the end of each
        // pass. The settings key converts to QString because on Linux it is derived from it.
        walked.emplace_back(*As<QSettingsKey>(key.Dispatch()), *As<QVariant>(value.Dispatch()));
        ASSERT_EQ(Call(it.Dispatch(), "QMap_QSettingsKey_QVariant__const_iterator_operator_PLUS_PLUS").hr, S_OK);
    }
    EXPECT_EQ(walked, (std::vector<std::pair<QString, QVariant>>{{"a/one", 1}, {"b/two", 2}}));

    // A key handed out goes back in: found, its entry replaced, then removed.
    Result first = Call(m, "QMap_QSettingsKey_QVariant__constBegin");
    Result key = Call(first.Dispatch(), "QMap_QSettingsKey_QVariant__const_iterator_key");
    EXPECT_EQ(Num(Call(m, "QMap_QSettingsKey_QVariant__contains", {Obj(key.Dispatch())})), 1);
    QVariant ten(10);
    // The key object taken from the map serves for three calls in a row. insert finds a/one with
    // the value 1 and replaces it by 10 without adding an entry, so the remove that follows
    // reports 1 and leaves only b/two.
    Result inserted = Call(m, "QMap_QSettingsKey_QVariant__insert", {Obj(key.Dispatch()), Obj(Make(u"QVariant", &ten))});
    ASSERT_EQ(inserted.hr, S_OK);
    EXPECT_EQ(map.value(QSettingsKey(QString("a/one"), Qt::CaseSensitive)), QVariant(10));
    EXPECT_EQ(Num(Call(m, "QMap_QSettingsKey_QVariant__remove", {Obj(key.Dispatch())})), 1);
    EXPECT_EQ(map.size(), 1);
    // A key made by the host is a settings key too; null is refused.
    QSettingsKey made(QString("c/three"), Qt::CaseSensitive);
    EXPECT_EQ(Num(Call(m, "QMap_QSettingsKey_QVariant__contains", {Obj(Make(u"QSettingsKey", &made))})), 0);
    EXPECT_EQ(Call(m, "QMap_QSettingsKey_QVariant__contains", {Obj(nullptr)}).hr, E_POINTER);

    QMap<QSettingsKey, QByteArray> bytes;
    bytes.insert(QSettingsKey(QString("k"), Qt::CaseSensitive), "v");
    CComPtr<IDispatch> b = Make(u"QMap<QSettingsKey,QByteArray>", &bytes);
    // The end position is not readable, but one step back makes it the last entry. With a single
    // entry that is also the first, so it must later compare equal to begin.
    Result last = Call(b, "QMap_QSettingsKey_QByteArray__end");
    ASSERT_EQ(Call(last.Dispatch(), "QMap_QSettingsKey_QByteArray__iterator_operator_MINUS_MINUS").hr, S_OK);
    EXPECT_EQ(*As<QByteArray>(Call(last.Dispatch(), "QMap_QSettingsKey_QByteArray__iterator_value").Dispatch()), "v");
    EXPECT_EQ(*As<QSettingsKey>(Call(last.Dispatch(), "QMap_QSettingsKey_QByteArray__iterator_key").Dispatch()), QString("k"));
    Result begin = Call(b, "QMap_QSettingsKey_QByteArray__begin");
    EXPECT_EQ(Num(Call(last.Dispatch(), "QMap_QSettingsKey_QByteArray__iterator_operator_EQUAL", {Obj(begin.Dispatch())})), 1);
    // A key that is not in the map, so the indexing below has to create its entry: an empty array,
    // which takes the map from one entry to two.
    QSettingsKey absent(QString("z"), Qt::CaseSensitive);
    Result indexed = Call(b, "QMap_QSettingsKey_QByteArray__operator_INDEXING", {Obj(Make(u"QSettingsKey", &absent))});
    ASSERT_EQ(indexed.hr, S_OK);
    EXPECT_TRUE(As<QByteArray>(indexed.Dispatch())->isEmpty());
    EXPECT_EQ(bytes.size(), 2) << "operator[] adds the missing key";
}

TEST(AssociativeSettingsKeys, EraseTakesOnlyTheMapsOwnEntries)
{
    QMap<QSettingsKey, QVariant> map, other;
    for (const char* k : {"a", "b"}) map.insert(QSettingsKey(QString(k), Qt::CaseSensitive), QString(k));
    // Holds an entry with the same key "a" as map, so that a position in it differs from one in
    // map by its node alone.
    other.insert(QSettingsKey(QString("a"), Qt::CaseSensitive), 0);
    CComPtr<IDispatch> m = Make(u"QMap<QSettingsKey,QVariant>", &map);
    Result first = Call(m, "QMap_QSettingsKey_QVariant__constBegin");
    // Erasing the first entry, a, leaves b. The returned position must be usable at once, which
    // reading its key shows.
    Result after = Call(m, "QMap_QSettingsKey_QVariant__erase", {Obj(first.Dispatch())});
    ASSERT_EQ(after.hr, S_OK);
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(*As<QSettingsKey>(Call(after.Dispatch(), "QMap_QSettingsKey_QVariant__iterator_key").Dispatch()), QString("b")) << "the entry that followed";

    QMap<QSettingsKey, QVariant>::iterator foreign = other.begin();
    QMap<QSettingsKey, QVariant>::iterator null;
    // Taken after the erase, so the case tests the current end of the map and not a position left
    // over from before.
    Result end = Call(m, "QMap_QSettingsKey_QVariant__end");
    // The table below stores bare interface pointers that keep nothing alive. The exposers are
    // therefore held in named variables; temporaries would be released before the loop runs.
    const CComPtr<IDispatch> foreignPosition = Make(u"QMap<QSettingsKey,QVariant>::iterator", &foreign);
    const CComPtr<IDispatch> nullPosition = Make(u"QMap<QSettingsKey,QVariant>::iterator", &null);
    struct Case {
        const char* name;
        IDispatch* position;
    };
    const Case cases[] = {
        {"the end position", end.Dispatch()},
        {"another map's entry", foreignPosition},
        {"a null position", nullPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(m, "QMap_QSettingsKey_QVariant__erase", {Obj(c.position)}).hr, E_INVALIDARG);
    }
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(other.size(), 1);
}

// same_key: the stored hash, and the key itself for every key type (Qt 5
// seeds the hash of an int key, so the hash alone no longer names it).
TEST(AssociativeHashNodes, SameKeyComparesTheHashAndTheKey)
{
    // The exposers below point straight at nodes inside these hashes. The hashes must not be
    // changed or destroyed while the nodes are in use.
    QHash<int, QString> ints{{7, "seven"}};
    auto* intNode = static_cast<QHashNode<int, QString>*>(NodeOf(ints.begin()));
    CComPtr<IDispatch> i = Make(u"QHashNode<int,QString>", intNode);
    QHash<QString, void*> strings{{"name", nullptr}};
    auto* stringNode = static_cast<QHashNode<QString, void*>*>(NodeOf(strings.begin()));
    CComPtr<IDispatch> s = Make(u"QHashNode<QString,void *>", stringNode);
    int object = 0;
    void* key = &object;
    // Any address other than that of object will do; it is compared and not followed.
    void* otherKey = &ints;
    QHash<void*, QByteArray> pointers{{key, "x"}};
    auto* pointerNode = static_cast<QHashNode<void*, QByteArray>*>(NodeOf(pointers.begin()));
    CComPtr<IDispatch> p = Make(u"QHashNode<void *,QByteArray>", pointerNode);
    QString name = "name", other = "other";
    // Held for the whole test because the table uses these two exposers as arguments in several
    // rows.
    const CComPtr<IDispatch> sameText = Make(u"QString", &name), otherText = Make(u"QString", &other);

    struct Case {
        const char* name;
        IDispatch* node;
        const char* member;
        unsigned hash;
        VARIANT key;
        LONG same;
    };
    // The hash is read from the node itself, since a seeded value cannot be written down
    // beforehand. Each row expecting 0 changes one thing only: the right hash with key 8 in place
    // of 7, or the right key with the hash one higher. A result of 1 thus needs both to match.
    const Case cases[] = {
        {"int: hash and key", i, "QHashNode_int_QString__same_key", intNode->h, Int(7), 1},
        {"int: the hash of another key", i, "QHashNode_int_QString__same_key", intNode->h + 1, Int(7), 0},
        {"int: another key", i, "QHashNode_int_QString__same_key", intNode->h, Int(8), 0},
        {"string: hash and key", s, "QHashNode_QString_void____same_key", stringNode->h, Obj(sameText), 1},
        {"string: another key", s, "QHashNode_QString_void____same_key", stringNode->h, Obj(otherText), 0},
        {"string: another hash", s, "QHashNode_QString_void____same_key", stringNode->h + 1, Obj(sameText), 0},
        {"pointer: hash and key", p, "QHashNode_void___QByteArray__same_key", pointerNode->h, RefAddress(&key), 1},
        {"pointer: another key", p, "QHashNode_void___QByteArray__same_key", pointerNode->h, RefAddress(&otherKey), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Call(c.node, c.member, {UInt(c.hash), c.key});
        // A mismatch is an answer and not an error: the call returns S_OK, and the 0 or 1 is in
        // the result.
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(Num(r), c.same);
    }
    // The hash is the right one, so the comparison would go on to the key. The null key must be
    // refused there with E_POINTER and not be reported as different.
    EXPECT_EQ(Call(s, "QHashNode_QString_void____same_key", {UInt(stringNode->h), Obj(nullptr)}).hr, E_POINTER);
}

}  // namespace
