// Hash, set and map positions, flags assignments, variable-length arrays,
// back-insert iterators and standard exceptions written by hand (each is
// named "hand" in associative.exceptions).
//
// Hash and map positions are node addresses. A position is only read where
// Qt would read it safely: never at null, never at the end (a hash's end node
// has no successor, a map's header node no parent). erase() takes only a
// position that is an entry of the container it is called on. Position
// arguments are taken as the lists take theirs (ListPosition): an exposer of
// the container's iterator or const_iterator class, its node never read.
#include <QtCore/private/qabstractfileengine_p.h>

#include <iterator>
#include <stdexcept>
#include <vector>

#include <winbase.h>

#include "ContainerFamily.h"
#include "wrp_QFlags_enum_QAbstractFileEngine_FileFlag_.h"
#include "wrp_QFlags_enum_QDir_Filter_.h"
#include "wrp_QFlags_enum_QDir_SortFlag_.h"
#include "wrp_QFlags_enum_QFile_Permission_.h"
#include "wrp_QFlags_enum_QIODevice_OpenModeFlag_.h"
#include "wrp_QFlags_enum_QLibrary_LoadHint_.h"
#include "wrp_QFlags_enum_QTextCodec_ConversionFlag_.h"
#include "wrp_QFlags_enum_QTextStream_NumberFlag_.h"
#include "wrp_QFlags_enum_Qt_DropAction_.h"
#include "wrp_QHashNode_int___QHashDummyValue_.h"
#include "wrp_QHashNode_void___QByteArray_.h"
#include "wrp_QHash_QObject___QHashDummyValue__const_iterator.h"
#include "wrp_QHash_QObject___QHashDummyValue__iterator.h"
#include "wrp_QHash_QObject___QObject_____.h"
#include "wrp_QHash_QObject___QObject______iterator.h"
#include "wrp_QHash_QObject___QObject____const_iterator.h"
#include "wrp_QHash_QObject___QObject____iterator.h"
#include "wrp_QHash_QObject___QString__const_iterator.h"
#include "wrp_QHash_QObject___QString__iterator.h"
#include "wrp_QHash_QObject___QWidget____const_iterator.h"
#include "wrp_QHash_QObject___QWidget____iterator.h"
#include "wrp_QHash_QObject___int__const_iterator.h"
#include "wrp_QHash_QObject___int__iterator.h"
#include "wrp_QHash_QObject_const___int_.h"
#include "wrp_QHash_QObject_const___int__const_iterator.h"
#include "wrp_QHash_QObject_const___int__iterator.h"
#include "wrp_QHash_QString_QHashDummyValue__const_iterator.h"
#include "wrp_QHash_QString_QHashDummyValue__iterator.h"
#include "wrp_QHash_QString_void___.h"
#include "wrp_QHash_QString_void____iterator.h"
#include "wrp_QHash_int_QHashDummyValue__const_iterator.h"
#include "wrp_QHash_int_QHashDummyValue__iterator.h"
#include "wrp_QHash_int_QString__iterator.h"
#include "wrp_QHash_int___QHashDummyValue_.h"
#include "wrp_QHash_int___QHashDummyValue__const_iterator.h"
#include "wrp_QHash_int___QHashDummyValue__iterator.h"
#include "wrp_QHash_int_void___.h"
#include "wrp_QHash_int_void____cdecl___void_____iterator.h"
#include "wrp_QHash_int_void____iterator.h"
#include "wrp_QHash_void___QByteArray_.h"
#include "wrp_QHash_void___QByteArray__iterator.h"
#include "wrp_QMap_QSettingsKey_QByteArray_.h"
#include "wrp_QMap_QSettingsKey_QByteArray__const_iterator.h"
#include "wrp_QMap_QSettingsKey_QByteArray__iterator.h"
#include "wrp_QMap_QSettingsKey_QVariant_.h"
#include "wrp_QMap_QSettingsKey_QVariant__const_iterator.h"
#include "wrp_QMap_QSettingsKey_QVariant__iterator.h"
#include "wrp_QMap_QString_QMap_QString_QVariant____const_iterator.h"
#include "wrp_QMap_QString_QString__const_iterator.h"
#include "wrp_QMap_QString_QVariant__const_iterator.h"
#include "wrp_QMap_int_QVariant__const_iterator.h"
#include "wrp_QMap_int_int_.h"
#include "wrp_QMap_int_int__const_iterator.h"
#include "wrp_QMap_int_int__iterator.h"
#include "wrp_QSet_QObject____const_iterator.h"
#include "wrp_QSet_QString__const_iterator.h"
#include "wrp_QSet_int___.h"
#include "wrp_QSet_int____const_iterator.h"
#include "wrp_QSet_int__const_iterator.h"
#include "wrp_QVarLengthArray_char_512_.h"
#include "wrp_std__Iterator_base.h"
#include "wrp_std__Outit.h"
#include "wrp_std__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___.h"
#include "wrp_std__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___.h"
#include "wrp_std__Vector_val_QPointF_std_allocator_QPointF___.h"
#include "wrp_std__Vector_val_QPoint_std_allocator_QPoint___.h"
#include "wrp_std_back_insert_iterator_QVector_QPointF___.h"
#include "wrp_std_back_insert_iterator_QVector_QPoint___.h"
#include "wrp_std_back_insert_iterator_std_vector_QPointF_std_allocator_QPointF_____.h"
#include "wrp_std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint_____.h"
#include "wrp_std_bad_alloc.h"
#include "wrp_std_iterator_std_output_iterator_tag_void_void_void_void_.h"
#include "wrp_std_length_error.h"
#include "wrp_std_logic_error.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::containers;

namespace {

// ---- positions: one node pointer ------------------------------------------------

template <class It>
void* NodeOf(const It& it) noexcept
{
    // NodeOf and NodeAt treat a position as the bytes of one pointer. An iterator type with a
    // second field would lose that field on the way through a node address, so the build stops
    // here instead.
    static_assert(sizeof(It) == sizeof(void*), "a position is one node pointer");
    // Qt keeps the node pointer of a position private, so it is taken from the object's own bytes.
    // The node itself is not touched, which lets this work on null, end and stale positions alike.
    return *reinterpret_cast<void* const*>(&it);
}

// The reverse of NodeOf: makes a position of type It from a node address. It checks nothing, so
// the callers decide which addresses may go in: NodeAddress probes a raw address, EraseEntry looks
// it up in the container, and ListPosition supplies the one taken from an exposer.
template <class It>
It NodeAt(void* node) noexcept
{
    // A position object must exist before its bytes can be replaced, so a default one is built and
    // its single pointer overwritten. NodeAt(nullptr) therefore yields a position that HashEntry,
    // MapEntry and NotNull refuse.
    It it;
    *reinterpret_cast<void**>(&it) = node;
    return it;
}

// A node address from a script: null, or memory that holds a node's links.
void* NodeAddress(void* node)
{
    // IsBadReadPtr returns nonzero when the range cannot be read, hence the negation. The range is
    // a hash node's header, the next link and the hash value: 16 bytes with 8-byte pointers, 8
    // bytes with 4-byte ones. That covers the link HashEntry looks at later. Null skips the probe,
    // since a null position may be stored and compared.
    Require(!node || !::IsBadReadPtr(node, sizeof(QHashData::Node)), "the node cannot be read");
    // The address comes back unchanged, so the check can stand inside the NodeAt call of
    // KV_NODE_SET.
    return node;
}

// A hash position Qt may read or step from: an entry (the end node's link is null).
template <class It>
It& HashEntry(It& it)
{
    // The cast fits because Qt 5's typed hash nodes begin with the same next link and hash value
    // as QHashData::Node. The key and value behind them are not looked at here.
    const auto* node = static_cast<const QHashData::Node*>(NodeOf(it));
    // The last entry of a bucket links to the end node, not to null, so a real entry has a link
    // even when nothing follows it in its bucket. Only the end node, which is the hash's own data
    // block seen as a node, starts with a null link. The null test has to come first, as
    // node->next reads memory.
    Require(node && node->next, "the position is the end");
    // The same reference is handed back so that the check can wrap the use: *HashEntry(s) reads at
    // s, and ++HashEntry(s) moves s itself and not a copy.
    return it;
}

// A map position Qt may read or step forward from: an entry (only the header has no parent).
template <class It>
It& MapEntry(It& it)
{
    // Map nodes have another layout than hash nodes: the parent link comes first, followed by left
    // and right. That is why maps have their own check and HashEntry must not be used on them.
    const auto* node = static_cast<const QMapNodeBase*>(NodeOf(it));
    // parent() must be used and not the raw field, because Qt 5 keeps the node's colour in the low
    // bits of that field. The root entry's parent is the header, so the single entry of a
    // one-entry map passes, while the header, which is the end position, has no parent and is
    // refused.
    Require(node && node->parent(), "the position has no node before it");
    // Returned by reference for the same reason as in HashEntry: the step macros move the position
    // held by the exposer.
    return it;
}

// The weaker check, used for stepping back. The end position is a valid start there, since -- from
// it reaches the last entry, so HashEntry and MapEntry would refuse too much. A null position has
// no node to start from and is refused.
template <class It>
It& NotNull(It& it)
{
    // Tests the pointer alone and reads nothing behind it.
    Require(NodeOf(it) != nullptr, "the position holds no node");
    return it;
}

// --: a hash steps back from any node; a map not before its first entry.
template <class It>
It& HashBack(It& it)
{
    // The check runs first, then the prefix -- moves the caller's position in place. Qt finds the
    // previous node by following the links to the end node and searching the buckets downwards,
    // which is why one step back can cost more than one step forward.
    return --NotNull(it);
}
// Steps a map position back by trying the step on a copy first, then storing it only if it led to
// a node. This leaves the caller's position as it was when the step is refused.
template <class It>
It& MapBack(It& it)
{
    // Work on a copy: were the position itself moved, a step back from the first entry would leave
    // it null after the error.
    It back = NotNull(it);
    --back;
    // Qt's search for the previous node climbs from the first entry through its parents and runs
    // out at the header, which gives null. In a map with one entry, that entry has no left child
    // and is the header's left child, so the climb reaches the header, finds no parent and ends at
    // null. From the end of an empty map the result is null as well.
    Require(NodeOf(back) != nullptr, "the position holds no node");
    // Stores the tested step and returns the caller's position, so that KV_NODE_STEP can use
    // MapBack in the same way as HashBack.
    return it = back;
}

// Whether node is an entry of c, compared by address without reading it.
template <class C>
bool Holds(const C& c, const void* node) noexcept
{
    // A linear walk with constBegin and constEnd, which do not detach a shared container; a detach
    // would copy the nodes and no address would match any more. The walk stops before the end, so
    // the end position counts as not held. The cost grows with the size of the container.
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (NodeOf(it) == node) return true;
    // Reached for an empty container, for the end node and for a node that belongs to another
    // container, even one with equal contents.
    return false;
}

// erase(iterator) at an entry of this container; Qt 5 detaches a shared
// block first and finds the entry again in the copy.
template <class C>
typename C::iterator EraseEntry(C& c, void* node)
{
    // Both tests come before Qt sees the node. Erasing unlinks and frees it, so a node of another
    // container would damage that one's links and count. Null is sorted out first, which also
    // saves the walk.
    Require(node && Holds(c, node), "the position is no node of this container");
    // Qt returns the position after the erased entry, or the end when the last one went. With
    // entries A, B and C in iteration order, erasing at B returns C and erasing at C returns the
    // end. The erased node is gone afterwards, so a caller has to go on from the returned position
    // and not from the one passed in.
    return c.erase(NodeAt<typename C::iterator>(node));
}

// The container a back-insert iterator appends to (its one field).
template <class B>
B& Inserting(B& b)
{
    // The iterator holds a pointer to its container and nothing else, which is what makes the null
    // test below a read of its first bytes.
    static_assert(sizeof(B) == sizeof(void*), "a back-insert iterator is one container pointer");
    // Assigning through the iterator calls push_back on the container behind this pointer, so null
    // must be refused before that. Whether the container still lives cannot be told from the
    // pointer: it has to outlive the iterator.
    Require(*reinterpret_cast<void* const*>(&b) != nullptr, "the position holds no bucket");
    // Returned by reference so that KV_INSERTER can assign straight to the result.
    return b;
}

}  // namespace

// ---- hash and set positions ------------------------------------------------------

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// I: iterator class part, C: the container whose positions it takes, NAME: its type name.
#define KV_NODE_COPY(I, M, C) \
    KV_MEMBER(wrp_##I, I##_##M, IDispatch* p0) { return Call<kvT_##I>(this, None(), [](kvT_##I& s, void* a0) { s = NodeAt<kvT_##I>(a0); }, ListPosition<C>(p0)); }
// Constructor from a raw node address. NodeAddress runs inside the call, so a refused address
// leaves the stored position untouched. The classes it is used for here are hash iterators, which
// matches the node size that NodeAddress probes.
#define KV_NODE_SET(I, M) \
    KV_MEMBER(wrp_##I, I##_##M, void* p0) { return Call<kvT_##I>(this, None(), [](kvT_##I& s, void* a0) { s = NodeAt<kvT_##I>(NodeAddress(a0)); }, p0); }
// Default constructor: the position becomes null. It can still be compared, but reading at it or
// stepping from it is refused by the entry checks until it is given a node.
#define KV_NODE_NULL(I, M) \
    KV_MEMBER(wrp_##I, I##_##M, ) { return Call<kvT_##I>(this, None(), [](kvT_##I& s) { s = NodeAt<kvT_##I>(nullptr); }); }
// OP is pasted in as the operator, != or ==, between two node addresses. Neither node is read, so
// null and end positions can be compared, which a loop needs for its test against the end.
// Positions in two different containers are unequal even if key and value are the same.
#define KV_NODE_COMPARE(I, M, C, OP) \
    KV_MEMBER(wrp_##I, I##_##M, IDispatch* p0, LONG* r) { return Call<kvT_##I>(this, Value(r), [](kvT_##I& s, void* a0) { return NodeOf(s) OP a0; }, ListPosition<C>(p0)); }
// STEP moves the position inside the exposer, and the lambda, whose return type is deduced,
// returns it by value. The script so gets a separate position that equals the moved one, as prefix
// ++ and -- do. STEP(s) may name a function template such as HashBack or a macro such as KV_NEXT.
#define KV_NODE_STEP(I, M, NAME, STEP) \
    KV_MEMBER(wrp_##I, I##_##M, IDispatch** r) { return Call<kvT_##I>(this, Copy(r, NAME), [](kvT_##I& s) { return STEP(s); }); }
// The entry check comes before the ++, so a step from the last entry may land on the end but a
// step from the end is refused.
#define KV_NEXT(s) ++HashEntry(s)
// The map form of KV_NEXT. It differs in the check, because a map's end is known by its missing
// parent and a hash's end by its missing next link.
#define KV_MAP_NEXT(s) ++MapEntry(s)
// RT: the result parameter, RES: its form, READ: the entry check, EXPR: what is read at it.
#define KV_NODE_READ(I, M, RT, RES, READ, EXPR) \
    KV_MEMBER(wrp_##I, I##_##M, RT r) { return Call<kvT_##I>(this, RES, [](kvT_##I& s) { return READ(s).EXPR; }); }

// The type name under which the stepped positions of this class are returned. The ++ and --
// members share it, so the two cannot drift apart.
#define KV_SET_INT_POS u"QSet<int>::const_iterator"
// A set position is a hash position inside, with the element as the node's key, so the hash checks
// and steps serve sets unchanged. The position arrives as an exposer here, not as a raw address,
// and goes through ListPosition<QSet<int>>.
KV_NODE_COPY(QSet_int__const_iterator, const_iterator, QSet<int>)  // makes: QSet_int__const_iterator_const_iterator
KV_NODE_COMPARE(QSet_int__const_iterator, operator_NOTEQUAL, QSet<int>, !=)  // makes: QSet_int__const_iterator_operator_NOTEQUAL
KV_MEMBER(wrp_QSet_int__const_iterator, QSet_int__const_iterator_operator_ASTERIX, int* r)
{
    // Written out because KV_NODE_READ ends in a member call such as key(), while this one applies
    // * in front of the checked position. The element is returned as a copy of the int.
    return Call<kvT_QSet_int__const_iterator>(this, Value(r),
                                              [](kvT_QSet_int__const_iterator& s) { return *HashEntry(s); });
}
// For a set with two elements: ++ from the first gives the second, ++ again gives the end, and a
// third ++ is refused. From the end, -- gives the second element back. The order is the hash's
// bucket order and not that of the numbers.
KV_NODE_STEP(QSet_int__const_iterator, operator_PLUS_PLUS, KV_SET_INT_POS, KV_NEXT)  // makes: QSet_int__const_iterator_operator_PLUS_PLUS
KV_NODE_STEP(QSet_int__const_iterator, operator_MINUS_MINUS, KV_SET_INT_POS, HashBack)  // makes: QSet_int__const_iterator_operator_MINUS_MINUS

using IntDummyHash = QHash<int, QHashDummyValue>;
// Name of the positions returned by the steps below. QHashDummyValue is the empty value type with
// which QSet is built on QHash, so these are the positions underneath a QSet<int>.
#define KV_INT_DUMMY_POS u"QHash<int,QHashDummyValue>::const_iterator"
// This class has two constructors with different sources: const_iterator copies the position of
// another exposer, and const_iterator_2 takes a raw node address and probes it. key() is read
// after HashEntry, so the null and end positions give an error and not a number from unrelated
// memory.
KV_NODE_COPY(QHash_int_QHashDummyValue__const_iterator, const_iterator, IntDummyHash)  // makes: QHash_int_QHashDummyValue__const_iterator_const_iterator
KV_NODE_SET(QHash_int_QHashDummyValue__const_iterator, const_iterator_2)  // makes: QHash_int_QHashDummyValue__const_iterator_const_iterator_2
KV_NODE_READ(QHash_int_QHashDummyValue__const_iterator, key, int*, Value(r), HashEntry, key())  // makes: QHash_int_QHashDummyValue__const_iterator_key
KV_NODE_COMPARE(QHash_int_QHashDummyValue__const_iterator, operator_NOTEQUAL, IntDummyHash, !=)  // makes: QHash_int_QHashDummyValue__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QHash_int_QHashDummyValue__const_iterator, operator_PLUS_PLUS, KV_INT_DUMMY_POS, KV_NEXT)  // makes: QHash_int_QHashDummyValue__const_iterator_operator_PLUS_PLUS
KV_NODE_STEP(QHash_int_QHashDummyValue__const_iterator, operator_MINUS_MINUS, KV_INT_DUMMY_POS, HashBack)  // makes: QHash_int_QHashDummyValue__const_iterator_operator_MINUS_MINUS
KV_NODE_SET(QHash_int_QHashDummyValue__iterator, iterator)  // makes: QHash_int_QHashDummyValue__iterator_iterator

KV_NODE_SET(QHash_QObject___int__iterator, iterator)  // makes: QHash_QObject___int__iterator_iterator
KV_NODE_SET(QHash_QObject___QString__iterator, iterator)  // makes: QHash_QObject___QString__iterator_iterator
KV_NODE_SET(QHash_QObject___QWidget____iterator, iterator)  // makes: QHash_QObject___QWidget____iterator_iterator
KV_NODE_SET(QHash_QObject___QObject____iterator, iterator)  // makes: QHash_QObject___QObject____iterator_iterator

using ObjectIntHash = QHash<QObject*, int>;
// The position is built from a raw address, while the comparison takes an exposer. ObjectIntHash
// must match the key and value types of the iterator class, because ListPosition uses it to decide
// which exposers it accepts. value() gives the stored int by copy, so a change made by the script
// does not reach the hash.
KV_NODE_SET(QHash_QObject___int__const_iterator, const_iterator)  // makes: QHash_QObject___int__const_iterator_const_iterator
KV_NODE_COMPARE(QHash_QObject___int__const_iterator, operator_NOTEQUAL, ObjectIntHash, !=)  // makes: QHash_QObject___int__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QHash_QObject___int__const_iterator, operator_PLUS_PLUS, u"QHash<QObject *,int>::const_iterator", KV_NEXT)  // makes: QHash_QObject___int__const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QHash_QObject___int__const_iterator, value, int*, Value(r), HashEntry, value())  // makes: QHash_QObject___int__const_iterator_value

using ObjectStringHash = QHash<QObject*, QString>;
// value() refers to the string inside the node, but the lambda returns by value, so Copy is given
// a QString of its own. The result stays usable after the entry has been erased or overwritten.
KV_NODE_SET(QHash_QObject___QString__const_iterator, const_iterator)  // makes: QHash_QObject___QString__const_iterator_const_iterator
KV_NODE_COMPARE(QHash_QObject___QString__const_iterator, operator_NOTEQUAL, ObjectStringHash, !=)  // makes: QHash_QObject___QString__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QHash_QObject___QString__const_iterator, operator_PLUS_PLUS, u"QHash<QObject *,QString>::const_iterator", KV_NEXT)  // makes: QHash_QObject___QString__const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QHash_QObject___QString__const_iterator, value, IDispatch**, Copy(r, u"QString"), HashEntry, value())  // makes: QHash_QObject___QString__const_iterator_value

using ObjectWidgetHash = QHash<QObject*, QWidget*>;
// The stored value is a pointer to a widget, and widgets cannot be copied, so the result goes
// through Object with the pointer and not through Copy. The position check guards the node alone;
// the hash does not keep the widget alive.
KV_NODE_SET(QHash_QObject___QWidget____const_iterator, const_iterator)  // makes: QHash_QObject___QWidget____const_iterator_const_iterator
KV_NODE_COMPARE(QHash_QObject___QWidget____const_iterator, operator_NOTEQUAL, ObjectWidgetHash, !=)  // makes: QHash_QObject___QWidget____const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QHash_QObject___QWidget____const_iterator, operator_PLUS_PLUS, u"QHash<QObject *,QWidget *>::const_iterator", KV_NEXT)  // makes: QHash_QObject___QWidget____const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QHash_QObject___QWidget____const_iterator, value, IDispatch**, Object(r, u"QWidget"), HashEntry, value())  // makes: QHash_QObject___QWidget____const_iterator_value

using ObjectObjectHash = QHash<QObject*, QObject*>;
// Comparing and stepping work on the nodes' addresses and links, so neither of them touches the
// two QObject pointers stored in an entry. A position may therefore pass over an entry whose
// objects have been deleted.
KV_NODE_SET(QHash_QObject___QObject____const_iterator, const_iterator)  // makes: QHash_QObject___QObject____const_iterator_const_iterator
KV_NODE_COMPARE(QHash_QObject___QObject____const_iterator, operator_NOTEQUAL, ObjectObjectHash, !=)  // makes: QHash_QObject___QObject____const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QHash_QObject___QObject____const_iterator, operator_PLUS_PLUS, u"QHash<QObject *,QObject *>::const_iterator", KV_NEXT)  // makes: QHash_QObject___QObject____const_iterator_operator_PLUS_PLUS

using ConstObjectIntHash = QHash<const QObject*, int>;
// The iterator and const_iterator classes get the same members. A comparison takes a position of
// either class, so an iterator can be tested against a const_iterator of the same hash type. The
// result slot of value() is typed int**, yet it receives the number: a stored 7 comes back as 7,
// not as the address of the stored int.
KV_NODE_SET(QHash_QObject_const___int__iterator, iterator)  // makes: QHash_QObject_const___int__iterator_iterator
KV_NODE_COMPARE(QHash_QObject_const___int__iterator, operator_NOTEQUAL, ConstObjectIntHash, !=)  // makes: QHash_QObject_const___int__iterator_operator_NOTEQUAL
KV_NODE_COMPARE(QHash_QObject_const___int__iterator, operator_EQUAL, ConstObjectIntHash, ==)  // makes: QHash_QObject_const___int__iterator_operator_EQUAL
KV_NODE_STEP(QHash_QObject_const___int__iterator, operator_PLUS_PLUS, u"QHash<QObject const *,int>::iterator", KV_NEXT)  // makes: QHash_QObject_const___int__iterator_operator_PLUS_PLUS
KV_NODE_READ(QHash_QObject_const___int__iterator, value, int**, Widened(r), HashEntry, value())  // makes: QHash_QObject_const___int__iterator_value
KV_NODE_SET(QHash_QObject_const___int__const_iterator, const_iterator)  // makes: QHash_QObject_const___int__const_iterator_const_iterator
KV_NODE_COMPARE(QHash_QObject_const___int__const_iterator, operator_NOTEQUAL, ConstObjectIntHash, !=)  // makes: QHash_QObject_const___int__const_iterator_operator_NOTEQUAL
KV_NODE_COMPARE(QHash_QObject_const___int__const_iterator, operator_EQUAL, ConstObjectIntHash, ==)  // makes: QHash_QObject_const___int__const_iterator_operator_EQUAL
KV_NODE_STEP(QHash_QObject_const___int__const_iterator, operator_PLUS_PLUS, u"QHash<QObject const *,int>::const_iterator", KV_NEXT)  // makes: QHash_QObject_const___int__const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QHash_QObject_const___int__const_iterator, value, int**, Widened(r), HashEntry, value())  // makes: QHash_QObject_const___int__const_iterator_value

using ObjectSet = QSet<QObject*>;
// Positions in a set of object pointers, copied from an exposer. The elements are not dereferenced
// while copying, comparing or stepping.
KV_NODE_COPY(QSet_QObject____const_iterator, const_iterator, ObjectSet)  // makes: QSet_QObject____const_iterator_const_iterator
KV_NODE_COMPARE(QSet_QObject____const_iterator, operator_NOTEQUAL, ObjectSet, !=)  // makes: QSet_QObject____const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QSet_QObject____const_iterator, operator_PLUS_PLUS, u"QSet<QObject *>::const_iterator", KV_NEXT)  // makes: QSet_QObject____const_iterator_operator_PLUS_PLUS

using ObjectSlotHash = QHash<QObject*, QObject**>;
// The values of this hash are pointers to object pointers. The same alias names the container in
// the erase member further down, so both accept the same position classes.
KV_NODE_SET(QHash_QObject___QObject______iterator, iterator)  // makes: QHash_QObject___QObject______iterator_iterator
KV_NODE_COMPARE(QHash_QObject___QObject______iterator, operator_NOTEQUAL, ObjectSlotHash, !=)  // makes: QHash_QObject___QObject______iterator_operator_NOTEQUAL
KV_NODE_COMPARE(QHash_QObject___QObject______iterator, operator_EQUAL, ObjectSlotHash, ==)  // makes: QHash_QObject___QObject______iterator_operator_EQUAL
KV_NODE_STEP(QHash_QObject___QObject______iterator, operator_PLUS_PLUS, u"QHash<QObject *,QObject * *>::iterator", KV_NEXT)  // makes: QHash_QObject___QObject______iterator_operator_PLUS_PLUS

using ObjectDummyHash = QHash<QObject*, QHashDummyValue>;
// The hash underneath a QSet<QObject*>. Its const_iterator can be made from another exposer or,
// through const_iterator_2, from a node address; its iterator is made from an address.
KV_NODE_COPY(QHash_QObject___QHashDummyValue__const_iterator, const_iterator, ObjectDummyHash)  // makes: QHash_QObject___QHashDummyValue__const_iterator_const_iterator
KV_NODE_SET(QHash_QObject___QHashDummyValue__const_iterator, const_iterator_2)  // makes: QHash_QObject___QHashDummyValue__const_iterator_const_iterator_2
KV_NODE_COMPARE(QHash_QObject___QHashDummyValue__const_iterator, operator_NOTEQUAL, ObjectDummyHash, !=)  // makes: QHash_QObject___QHashDummyValue__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QHash_QObject___QHashDummyValue__const_iterator, operator_PLUS_PLUS, u"QHash<QObject *,QHashDummyValue>::const_iterator", KV_NEXT)  // makes: QHash_QObject___QHashDummyValue__const_iterator_operator_PLUS_PLUS
KV_NODE_SET(QHash_QObject___QHashDummyValue__iterator, iterator)  // makes: QHash_QObject___QHashDummyValue__iterator_iterator

KV_NODE_SET(QHash_QString_void____iterator, iterator)  // makes: QHash_QString_void____iterator_iterator
KV_NODE_SET(QHash_int_QString__iterator, iterator)  // makes: QHash_int_QString__iterator_iterator
KV_NODE_COPY(QSet_QString__const_iterator, const_iterator, QSet<QString>)  // makes: QSet_QString__const_iterator_const_iterator
using StringDummyHash = QHash<QString, QHashDummyValue>;
// The copy constructor needs the container type to choose the accepted exposers, so the hash gets
// an alias here; a type with a comma in it could not be passed to the macro directly.
KV_NODE_COPY(QHash_QString_QHashDummyValue__const_iterator, const_iterator, StringDummyHash)  // makes: QHash_QString_QHashDummyValue__const_iterator_const_iterator
KV_NODE_SET(QHash_QString_QHashDummyValue__iterator, iterator)  // makes: QHash_QString_QHashDummyValue__iterator_iterator
KV_NODE_SET(QHash_void___QByteArray__iterator, iterator)  // makes: QHash_void___QByteArray__iterator_iterator
KV_NODE_COPY(QSet_int____const_iterator, const_iterator, QSet<int*>)  // makes: QSet_int____const_iterator_const_iterator
using IntPointerDummyHash = QHash<int*, QHashDummyValue>;
// The keys are the int pointers themselves. The alias is used again by the contains member below
// and, as above, keeps the comma of the type out of the macro argument.
KV_NODE_COPY(QHash_int___QHashDummyValue__const_iterator, const_iterator, IntPointerDummyHash)  // makes: QHash_int___QHashDummyValue__const_iterator_const_iterator
KV_NODE_SET(QHash_int___QHashDummyValue__iterator, iterator)  // makes: QHash_int___QHashDummyValue__iterator_iterator

using IntPointerHash = QHash<int, void*>;
// The key goes out as an int. The value slot has one pointer level more than the stored void*, and
// Widened puts the stored pointer itself there, not the address of the place in the node that
// holds it.
KV_NODE_SET(QHash_int_void____iterator, iterator)  // makes: QHash_int_void____iterator_iterator
KV_NODE_READ(QHash_int_void____iterator, key, int*, Value(r), HashEntry, key())  // makes: QHash_int_void____iterator_key
KV_NODE_COMPARE(QHash_int_void____iterator, operator_NOTEQUAL, IntPointerHash, !=)  // makes: QHash_int_void____iterator_operator_NOTEQUAL
KV_NODE_STEP(QHash_int_void____iterator, operator_PLUS_PLUS, u"QHash<int,void *>::iterator", KV_NEXT)  // makes: QHash_int_void____iterator_operator_PLUS_PLUS
KV_NODE_READ(QHash_int_void____iterator, value, void***, Widened(r), HashEntry, value())  // makes: QHash_int_void____iterator_value
KV_NODE_SET(QHash_int_void____cdecl___void_____iterator, iterator)  // makes: QHash_int_void____cdecl___void_____iterator_iterator

// erase(iterator): an entry of this hash only (not its end, nor a position of another hash).
KV_MEMBER(wrp_QHash_QObject_const___int_, QHash_QObject_const___int__erase, IDispatch* p0, IDispatch** r)
{
    // EraseEntry runs inside the call, so a refused position leaves the hash as it was. On success
    // the result is the position after the erased entry, possibly the end, which can be compared
    // but not read.
    return Call<ConstObjectIntHash>(
        this, Copy(r, u"QHash<QObject const *,int>::iterator"),
        [](ConstObjectIntHash& s, void* a0) { return EraseEntry(s, a0); }, ListPosition<ConstObjectIntHash>(p0));
}
// The same as the erase above for the hash of object slots. The entry is removed, while the
// QObject* it maps from and the QObject** it maps to are left alone, as the hash does not own
// them.
KV_MEMBER(wrp_QHash_QObject___QObject_____, QHash_QObject___QObject______erase, IDispatch* p0, IDispatch** r)
{
    return Call<ObjectSlotHash>(
        this, Copy(r, u"QHash<QObject *,QObject * *>::iterator"),
        [](ObjectSlotHash& s, void* a0) { return EraseEntry(s, a0); }, ListPosition<ObjectSlotHash>(p0));
}

// ---- pointer keys and values: read through the argument -------------------------

KV_MEMBER(wrp_QHash_int_void___, QHash_int_void____insert, int* p0, void** p1, IDispatch** r)
{
    // In reads the key and the pointer value from behind the arguments. If the key is present,
    // QHash::insert replaces its value and adds no entry: inserting 3 with P and then 3 with Q
    // leaves one entry, 3 with Q. The pointer is stored as it is, and what it points to is not
    // copied and must be kept alive by its owner.
    return Call<IntPointerHash>(
        this, Copy(r, u"QHash<int,void *>::iterator"),
        [](IntPointerHash& s, const int& a0, void* const& a1) { return s.insert(a0, a1); }, In<int>(p0), In<void*>(p1));
}
using StringPointerHash = QHash<QString, void*>;
// The key comes from a QString exposer and the value from a pointer argument. The hash takes its
// own copy of the string, so the exposer may change or go away later.
KV_MEMBER(wrp_QHash_QString_void___, QHash_QString_void____insert, IDispatch* p0, void** p1, IDispatch** r)
{
    return Call<StringPointerHash>(
        this, Copy(r, u"QHash<QString,void *>::iterator"),
        [](StringPointerHash& s, QString& a0, void* const& a1) { return s.insert(a0, a1); }, Ref<QString>(p0),
        In<void*>(p1));
}
KV_MEMBER(wrp_QHash_QString_void___, QHash_QString_void____value, IDispatch* p0, void** p1, void** r)
{
    // The second argument is the default: it is returned when the key is missing, and the hash
    // gains no entry by the lookup. With one entry "a" that maps to P, asking for "b" with default
    // D gives D, and asking for "a" gives P. Raw hands the pointer out without wrapping it.
    return Call<StringPointerHash>(
        this, Raw(r), [](StringPointerHash& s, QString& a0, void* const& a1) { return s.value(a0, a1); },
        Ref<QString>(p0), In<void*>(p1));
}
using PointerBytesHash = QHash<void*, QByteArray>;
KV_MEMBER(wrp_QHash_void___QByteArray_, QHash_void___QByteArray__insert, void** p0, IDispatch* p1, IDispatch** r)
{
    // The key is the pointer value found behind p0, so two buffers with the same content at
    // different addresses are two keys. A second insert under the same pointer replaces the bytes
    // stored before.
    return Call<PointerBytesHash>(
        this, Copy(r, u"QHash<void *,QByteArray>::iterator"),
        [](PointerBytesHash& s, void* const& a0, QByteArray& a1) { return s.insert(a0, a1); }, In<void*>(p0),
        Ref<QByteArray>(p1));
}
KV_MEMBER(wrp_QHash_void___QByteArray_, QHash_void___QByteArray__remove, void** p0, int* r)
{
    // The result is the number of entries removed: 0 when the pointer is not a key, 1 for a key
    // stored by insert. The memory at the key's address is not freed.
    return Call<PointerBytesHash>(
        this, Value(r), [](PointerBytesHash& s, void* const& a0) { return s.remove(a0); }, In<void*>(p0));
}
KV_MEMBER(wrp_QHash_void___QByteArray_, QHash_void___QByteArray__value, void** p0, IDispatch** r)
{
    // A missing key gives an empty QByteArray, which looks the same as an entry that holds an
    // empty one. Unlike operator[] on a hash, value() adds nothing.
    return Call<PointerBytesHash>(
        this, Copy(r, u"QByteArray"), [](PointerBytesHash& s, void* const& a0) { return s.value(a0); }, In<void*>(p0));
}
// Membership goes by address: an int of the same value stored elsewhere is not found. p0 points to
// the pointer that is looked up, hence the double pointer.
KV_MEMBER(wrp_QSet_int___, QSet_int____contains, int** p0, LONG* r) { return Call<QSet<int*>>(this, Value(r), [](QSet<int*>& s, int* const& a0) { return s.contains(a0); }, In<int*>(p0)); }
KV_MEMBER(wrp_QSet_int___, QSet_int____insert, int** p0, IDispatch** r)
{
    // QSet::insert returns an iterator, so it is turned into a const_iterator to agree with the
    // type name given to Copy. For a pointer that is in the set already, nothing is added and the
    // position of the present element is returned.
    return Call<QSet<int*>>(
        this, Copy(r, u"QSet<int *>::const_iterator"),
        [](QSet<int*>& s, int* const& a0) { return QSet<int*>::const_iterator(s.insert(a0)); }, In<int*>(p0));
}
KV_MEMBER(wrp_QHash_int___QHashDummyValue_, QHash_int___QHashDummyValue__contains, int** p0, LONG* r)
{
    // As with the set of int pointers, the pointer is the key, and the int behind it plays no part
    // in the lookup.
    return Call<IntPointerDummyHash>(
        this, Value(r), [](IntPointerDummyHash& s, int* const& a0) { return s.contains(a0); }, In<int*>(p0));
}
KV_MEMBER(wrp_QHashNode_int___QHashDummyValue_, QHashNode_int___QHashDummyValue__same_key, unsigned int p0, int** p1,
          LONG* r)
{
    // Qt compares the hash value first and then the key, and both must agree. For a node with hash
    // value 5 and key K, the arguments 5 and K give true, while 6 and K give false even though the
    // key is the same. A caller therefore has to pass the hash value computed with the seed of the
    // hash the node belongs to.
    return Call<QHashNode<int*, QHashDummyValue>>(
        this, Value(r),
        [](QHashNode<int*, QHashDummyValue>& s, unsigned int a0, int* const& a1) { return s.same_key(a0, a1); }, p0,
        In<int*>(p1));
}
KV_MEMBER(wrp_QHashNode_void___QByteArray_, QHashNode_void___QByteArray__same_key, unsigned int p0, void** p1, LONG* r)
{
    // The same two-part test with a void* key. The QByteArray in the node is not compared.
    return Call<QHashNode<void*, QByteArray>>(
        this, Value(r),
        [](QHashNode<void*, QByteArray>& s, unsigned int a0, void* const& a1) { return s.same_key(a0, a1); }, p0,
        In<void*>(p1));
}

// ---- map positions ---------------------------------------------------------------

#define KV_STRING_VARIANT_POS u"QMap<QString,QVariant>::const_iterator"
using StringVariantMap = QMap<QString, QVariant>;
// In Qt * on a map position gives the value, not a pair, so operator_ASTERIX and value read the
// same thing. For the entries "a" with 1 and "b" with 2: ++ from "a" gives "b", ++ again gives the
// end, where reading is refused, and -- leads back to "b". A -- from "a" is refused and the
// position stays at "a".
KV_NODE_READ(QMap_QString_QVariant__const_iterator, operator_ASTERIX, IDispatch**, Copy(r, u"QVariant"), MapEntry, value())  // makes: QMap_QString_QVariant__const_iterator_operator_ASTERIX
KV_NODE_STEP(QMap_QString_QVariant__const_iterator, operator_MINUS_MINUS, KV_STRING_VARIANT_POS, MapBack)  // makes: QMap_QString_QVariant__const_iterator_operator_MINUS_MINUS
KV_NODE_READ(QMap_QString_QVariant__const_iterator, key, IDispatch**, Copy(r, u"QString"), MapEntry, key())  // makes: QMap_QString_QVariant__const_iterator_key
KV_NODE_COMPARE(QMap_QString_QVariant__const_iterator, operator_NOTEQUAL, StringVariantMap, !=)  // makes: QMap_QString_QVariant__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QMap_QString_QVariant__const_iterator, operator_PLUS_PLUS, KV_STRING_VARIANT_POS, KV_MAP_NEXT)  // makes: QMap_QString_QVariant__const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QMap_QString_QVariant__const_iterator, value, IDispatch**, Copy(r, u"QVariant"), MapEntry, value())  // makes: QMap_QString_QVariant__const_iterator_value

#define KV_INT_VARIANT_POS u"QMap<int,QVariant>::const_iterator"
using IntVariantMap = QMap<int, QVariant>;
// The int key goes out directly and the QVariant as a copy. Map positions move in ascending key
// order, so for keys 5, -1 and 2 the steps visit -1, 2 and 5.
KV_NODE_READ(QMap_int_QVariant__const_iterator, key, int*, Value(r), MapEntry, key())  // makes: QMap_int_QVariant__const_iterator_key
KV_NODE_COMPARE(QMap_int_QVariant__const_iterator, operator_NOTEQUAL, IntVariantMap, !=)  // makes: QMap_int_QVariant__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QMap_int_QVariant__const_iterator, operator_PLUS_PLUS, KV_INT_VARIANT_POS, KV_MAP_NEXT)  // makes: QMap_int_QVariant__const_iterator_operator_PLUS_PLUS
KV_NODE_STEP(QMap_int_QVariant__const_iterator, operator_MINUS_MINUS, KV_INT_VARIANT_POS, MapBack)  // makes: QMap_int_QVariant__const_iterator_operator_MINUS_MINUS
KV_NODE_READ(QMap_int_QVariant__const_iterator, value, IDispatch**, Copy(r, u"QVariant"), MapEntry, value())  // makes: QMap_int_QVariant__const_iterator_value

using NestedMap = QMap<QString, QMap<QString, QVariant>>;
// Made as a null position, so key, value and ++ are refused until the exposer holds a position in
// a map. value returns the inner map as a copy that shares its data at first; a change to the copy
// detaches it and leaves the outer map as it was.
KV_NODE_NULL(QMap_QString_QMap_QString_QVariant____const_iterator, const_iterator)  // makes: QMap_QString_QMap_QString_QVariant____const_iterator_const_iterator
KV_NODE_READ(QMap_QString_QMap_QString_QVariant____const_iterator, key, IDispatch**, Copy(r, u"QString"), MapEntry, key())  // makes: QMap_QString_QMap_QString_QVariant____const_iterator_key
KV_NODE_COMPARE(QMap_QString_QMap_QString_QVariant____const_iterator, operator_NOTEQUAL, NestedMap, !=)  // makes: QMap_QString_QMap_QString_QVariant____const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QMap_QString_QMap_QString_QVariant____const_iterator, operator_PLUS_PLUS, u"QMap<QString,QMap<QString,QVariant> >::const_iterator", KV_MAP_NEXT)  // makes: QMap_QString_QMap_QString_QVariant____const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QMap_QString_QMap_QString_QVariant____const_iterator, value, IDispatch**, Copy(r, u"QMap<QString,QVariant>"), MapEntry, value())  // makes: QMap_QString_QMap_QString_QVariant____const_iterator_value

using StringMap = QMap<QString, QString>;
// Read and step members check the entry first, while != works on addresses alone. A loop can so
// compare with the end before it reads the key.
KV_NODE_READ(QMap_QString_QString__const_iterator, key, IDispatch**, Copy(r, u"QString"), MapEntry, key())  // makes: QMap_QString_QString__const_iterator_key
KV_NODE_COMPARE(QMap_QString_QString__const_iterator, operator_NOTEQUAL, StringMap, !=)  // makes: QMap_QString_QString__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QMap_QString_QString__const_iterator, operator_PLUS_PLUS, u"QMap<QString,QString>::const_iterator", KV_MAP_NEXT)  // makes: QMap_QString_QString__const_iterator_operator_PLUS_PLUS

using IntMap = QMap<int, int>;
KV_MEMBER(wrp_QMap_int_int_, QMap_int_int__erase, IDispatch* p0, IDispatch** r)
{
    // The returned position is the next one in key order: with keys 1, 2 and 3, erasing at 2
    // returns the position of 3, and erasing at 3 returns the end. If the map shares its data with
    // a copy, Qt detaches first, so the copy keeps its entry.
    return Call<IntMap>(
        this, Copy(r, u"QMap<int,int>::iterator"), [](IntMap& s, void* a0) { return EraseEntry(s, a0); },
        ListPosition<IntMap>(p0));
}
// Keys and values come back as values widened into the pointer-typed slot.
KV_NODE_READ(QMap_int_int__iterator, key, int**, Widened(r), MapEntry, key())  // makes: QMap_int_int__iterator_key
KV_NODE_COMPARE(QMap_int_int__iterator, operator_NOTEQUAL, IntMap, !=)  // makes: QMap_int_int__iterator_operator_NOTEQUAL
KV_NODE_STEP(QMap_int_int__iterator, operator_PLUS_PLUS, u"QMap<int,int>::iterator", KV_MAP_NEXT)  // makes: QMap_int_int__iterator_operator_PLUS_PLUS
KV_NODE_COMPARE(QMap_int_int__iterator, operator_EQUAL, IntMap, ==)  // makes: QMap_int_int__iterator_operator_EQUAL
KV_NODE_READ(QMap_int_int__iterator, value, int**, Widened(r), MapEntry, value())  // makes: QMap_int_int__iterator_value
#define KV_INT_MAP_POS u"QMap<int,int>::const_iterator"
KV_NODE_NULL(QMap_int_int__const_iterator, const_iterator)  // makes: QMap_int_int__const_iterator_const_iterator
KV_NODE_READ(QMap_int_int__const_iterator, key, int**, Widened(r), MapEntry, key())  // makes: QMap_int_int__const_iterator_key
KV_NODE_COMPARE(QMap_int_int__const_iterator, operator_NOTEQUAL, IntMap, !=)  // makes: QMap_int_int__const_iterator_operator_NOTEQUAL
KV_NODE_READ(QMap_int_int__const_iterator, operator_ASTERIX, int**, Widened(r), MapEntry, value())  // makes: QMap_int_int__const_iterator_operator_ASTERIX
KV_NODE_STEP(QMap_int_int__const_iterator, operator_PLUS_PLUS, KV_INT_MAP_POS, KV_MAP_NEXT)  // makes: QMap_int_int__const_iterator_operator_PLUS_PLUS
KV_NODE_STEP(QMap_int_int__const_iterator, operator_MINUS_MINUS, KV_INT_MAP_POS, MapBack)  // makes: QMap_int_int__const_iterator_operator_MINUS_MINUS
KV_NODE_READ(QMap_int_int__const_iterator, value, int**, Widened(r), MapEntry, value())  // makes: QMap_int_int__const_iterator_value

// Settings keys are Qt 5's private QSettingsKey, a QString: keys come back as copies under its name.
using KeyBytesMap = kvT_QMap_QSettingsKey_QByteArray_;
KV_MEMBER(wrp_QMap_QSettingsKey_QByteArray_, QMap_QSettingsKey_QByteArray__erase, IDispatch* p0, IDispatch** r)
{
    // Holds compares the node with the entries of this very map, so a position taken from a copy
    // that has since detached is refused. KeyBytesMap also tells ListPosition which iterator
    // classes to accept.
    return Call<KeyBytesMap>(
        this, Copy(r, u"QMap<QSettingsKey,QByteArray>::iterator"), [](KeyBytesMap& s, void* a0) { return EraseEntry(s, a0); },
        ListPosition<KeyBytesMap>(p0));
}
// The const_iterator and iterator classes below differ in the members they offer, but share the
// checks: MapEntry guards key, value and ++, and MapBack guards --. Keys and values are returned
// by value from the lambda, so the results do not point into the map's nodes.
KV_NODE_READ(QMap_QSettingsKey_QByteArray__const_iterator, key, IDispatch**, Copy(r, u"QSettingsKey"), MapEntry, key())  // makes: QMap_QSettingsKey_QByteArray__const_iterator_key
KV_NODE_COMPARE(QMap_QSettingsKey_QByteArray__const_iterator, operator_NOTEQUAL, KeyBytesMap, !=)  // makes: QMap_QSettingsKey_QByteArray__const_iterator_operator_NOTEQUAL
KV_NODE_STEP(QMap_QSettingsKey_QByteArray__const_iterator, operator_PLUS_PLUS, u"QMap<QSettingsKey,QByteArray>::const_iterator", KV_MAP_NEXT)  // makes: QMap_QSettingsKey_QByteArray__const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QMap_QSettingsKey_QByteArray__const_iterator, value, IDispatch**, Copy(r, u"QByteArray"), MapEntry, value())  // makes: QMap_QSettingsKey_QByteArray__const_iterator_value
KV_NODE_NULL(QMap_QSettingsKey_QByteArray__iterator, iterator)  // makes: QMap_QSettingsKey_QByteArray__iterator_iterator
KV_NODE_READ(QMap_QSettingsKey_QByteArray__iterator, key, IDispatch**, Copy(r, u"QSettingsKey"), MapEntry, key())  // makes: QMap_QSettingsKey_QByteArray__iterator_key
KV_NODE_STEP(QMap_QSettingsKey_QByteArray__iterator, operator_MINUS_MINUS, u"QMap<QSettingsKey,QByteArray>::iterator", MapBack)  // makes: QMap_QSettingsKey_QByteArray__iterator_operator_MINUS_MINUS
KV_NODE_COMPARE(QMap_QSettingsKey_QByteArray__iterator, operator_EQUAL, KeyBytesMap, ==)  // makes: QMap_QSettingsKey_QByteArray__iterator_operator_EQUAL
KV_NODE_READ(QMap_QSettingsKey_QByteArray__iterator, value, IDispatch**, Copy(r, u"QByteArray"), MapEntry, value())  // makes: QMap_QSettingsKey_QByteArray__iterator_value

using KeyVariantMap = kvT_QMap_QSettingsKey_QVariant_;
KV_MEMBER(wrp_QMap_QSettingsKey_QVariant_, QMap_QSettingsKey_QVariant__erase, IDispatch* p0, IDispatch** r)
{
    // Works as the erase for byte arrays does. The position passed in is dead after the call, and
    // so are other exposers that still hold the same node.
    return Call<KeyVariantMap>(
        this, Copy(r, u"QMap<QSettingsKey,QVariant>::iterator"), [](KeyVariantMap& s, void* a0) { return EraseEntry(s, a0); },
        ListPosition<KeyVariantMap>(p0));
}
// Starts as a null position. operator_ASTERIX and value give the same QVariant copy, since * on a
// map position means its value. The iterator class further down reads keys in the same way and
// compares with both != and ==.
KV_NODE_NULL(QMap_QSettingsKey_QVariant__const_iterator, const_iterator)  // makes: QMap_QSettingsKey_QVariant__const_iterator_const_iterator
KV_NODE_READ(QMap_QSettingsKey_QVariant__const_iterator, key, IDispatch**, Copy(r, u"QSettingsKey"), MapEntry, key())  // makes: QMap_QSettingsKey_QVariant__const_iterator_key
KV_NODE_COMPARE(QMap_QSettingsKey_QVariant__const_iterator, operator_NOTEQUAL, KeyVariantMap, !=)  // makes: QMap_QSettingsKey_QVariant__const_iterator_operator_NOTEQUAL
KV_NODE_READ(QMap_QSettingsKey_QVariant__const_iterator, operator_ASTERIX, IDispatch**, Copy(r, u"QVariant"), MapEntry, value())  // makes: QMap_QSettingsKey_QVariant__const_iterator_operator_ASTERIX
KV_NODE_STEP(QMap_QSettingsKey_QVariant__const_iterator, operator_PLUS_PLUS, u"QMap<QSettingsKey,QVariant>::const_iterator", KV_MAP_NEXT)  // makes: QMap_QSettingsKey_QVariant__const_iterator_operator_PLUS_PLUS
KV_NODE_READ(QMap_QSettingsKey_QVariant__const_iterator, value, IDispatch**, Copy(r, u"QVariant"), MapEntry, value())  // makes: QMap_QSettingsKey_QVariant__const_iterator_value
KV_NODE_READ(QMap_QSettingsKey_QVariant__iterator, key, IDispatch**, Copy(r, u"QSettingsKey"), MapEntry, key())  // makes: QMap_QSettingsKey_QVariant__iterator_key
KV_NODE_COMPARE(QMap_QSettingsKey_QVariant__iterator, operator_NOTEQUAL, KeyVariantMap, !=)  // makes: QMap_QSettingsKey_QVariant__iterator_operator_NOTEQUAL
KV_NODE_COMPARE(QMap_QSettingsKey_QVariant__iterator, operator_EQUAL, KeyVariantMap, ==)  // makes: QMap_QSettingsKey_QVariant__iterator_operator_EQUAL

// ---- flags: a flags exposer's bits assigned or or-ed in ----------------------------

#define KV_FLAGS_TAKE(C, M, OP, NAME) \
    KV_MEMBER(wrp_##C, C##_##M, IDispatch* p0, IDispatch** r) { return Call<kvT_##C>(this, Copy(r, NAME), [](kvT_##C& s, kvT_##C& a0) { return s OP a0; }, Ref<kvT_##C>(p0)); }

KV_FLAGS_TAKE(QFlags_enum_QLibrary_LoadHint_, operator_ASSIGMENT, =, u"QFlags<enum QLibrary::LoadHint>")  // makes: QFlags_enum_QLibrary_LoadHint__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QTextCodec_ConversionFlag_, operator_ASSIGMENT, =, u"QFlags<enum QTextCodec::ConversionFlag>")  // makes: QFlags_enum_QTextCodec_ConversionFlag__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_Qt_DropAction_, operator_ASSIGMENT, =, u"QFlags<enum Qt::DropAction>")  // makes: QFlags_enum_Qt_DropAction__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QFile_Permission_, operator_ASSIGMENT, =, u"QFlags<enum QFile::Permission>")  // makes: QFlags_enum_QFile_Permission__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QFile_Permission_, operator_OR_ASSIGMENT, |=, u"QFlags<enum QFile::Permission>")  // makes: QFlags_enum_QFile_Permission__operator_OR_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QTextStream_NumberFlag_, operator_ASSIGMENT, =, u"QFlags<enum QTextStream::NumberFlag>")  // makes: QFlags_enum_QTextStream_NumberFlag__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QIODevice_OpenModeFlag_, operator_ASSIGMENT, =, u"QFlags<enum QIODevice::OpenModeFlag>")  // makes: QFlags_enum_QIODevice_OpenModeFlag__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QDir_Filter_, operator_ASSIGMENT, =, u"QFlags<enum QDir::Filter>")  // makes: QFlags_enum_QDir_Filter__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QDir_SortFlag_, operator_ASSIGMENT, =, u"QFlags<enum QDir::SortFlag>")  // makes: QFlags_enum_QDir_SortFlag__operator_ASSIGMENT

// The file engine's flags: Qt 5 keeps the engine private, its flags are the same word.
using kvT_QFlags_enum_QAbstractFileEngine_FileFlag_ = QFlags<QAbstractFileEngine::FileFlag>;
using FileFlags = kvT_QFlags_enum_QAbstractFileEngine_FileFlag_;
using FileFlag = QAbstractFileEngine::FileFlag;
// The type name for the results of the flags members built by KV_FLAGS_TAKE below. It has to stay
// equal to the literal written out in the other members of this class.
#define KV_FILE_FLAGS u"QFlags<enum QAbstractFileEngine::FileFlag>"
KV_MEMBER(wrp_QFlags_enum_QAbstractFileEngine_FileFlag_,
          QFlags_enum_QAbstractFileEngine_FileFlag__operator_AND_ASSIGMENT, int p0, IDispatch** r)
{
    // Changes the stored flags and returns a copy of the result. The argument is a mask of bits to
    // keep: flags 13 (binary 1101) with mask 6 (0110) become 4 (0100).
    return Call<FileFlags>(
        this, Copy(r, u"QFlags<enum QAbstractFileEngine::FileFlag>"), [](FileFlags& s, int a0) { return s &= a0; }, p0);
}
// Both change the exposer's flags and return a copy of the new state. With 1 stored and 4 passed,
// the assignment leaves 4 and the or-assignment leaves 5.
KV_FLAGS_TAKE(QFlags_enum_QAbstractFileEngine_FileFlag_, operator_ASSIGMENT, =, KV_FILE_FLAGS)  // makes: QFlags_enum_QAbstractFileEngine_FileFlag__operator_ASSIGMENT
KV_FLAGS_TAKE(QFlags_enum_QAbstractFileEngine_FileFlag_, operator_OR_ASSIGMENT_2, |=, KV_FILE_FLAGS)  // makes: QFlags_enum_QAbstractFileEngine_FileFlag__operator_OR_ASSIGMENT_2
KV_MEMBER(wrp_QFlags_enum_QAbstractFileEngine_FileFlag_, QFlags_enum_QAbstractFileEngine_FileFlag__operator_NOT, LONG* r) { return Call<FileFlags>(this, Value(r), [](FileFlags& s) { return !s; }); }
KV_MEMBER(wrp_QFlags_enum_QAbstractFileEngine_FileFlag_, QFlags_enum_QAbstractFileEngine_FileFlag__operator_OR, LONG p0,
          IDispatch** r)
{
    // Builds new flags and leaves the stored ones alone, unlike the |= form: with 1 stored and 4
    // passed, the result is 5 and the exposer still holds 1. The LONG has to be cast, because
    // QFlags offers | for its enum and not for a plain integer.
    return Call<FileFlags>(
        this, Copy(r, u"QFlags<enum QAbstractFileEngine::FileFlag>"),
        [](FileFlags& s, LONG a0) { return s | FileFlag(a0); }, p0);
}
KV_MEMBER(wrp_QFlags_enum_QAbstractFileEngine_FileFlag_, QFlags_enum_QAbstractFileEngine_FileFlag__operator_int, int* r)
{
    // The conversion gives the whole word of bits, for example 5 for the flags 1 and 4 together.
    return Call<FileFlags>(this, Value(r), [](FileFlags& s) { return int(s); });
}
KV_MEMBER(wrp_QFlags_enum_QAbstractFileEngine_FileFlag_, QFlags_enum_QAbstractFileEngine_FileFlag__operator_AND_2,
          LONG p0, IDispatch** r)
{
    // Tests bits without changing the exposer. With 5 stored, passing 4 gives 4 and passing 2
    // gives empty flags, so a nonzero result means that the two share a bit. The cast picks the
    // overload for one enum value over the ones for integer masks.
    return Call<FileFlags>(
        this, Copy(r, u"QFlags<enum QAbstractFileEngine::FileFlag>"),
        [](FileFlags& s, LONG a0) { return s & FileFlag(a0); }, p0);
}

// ---- variable-length arrays ------------------------------------------------------

KV_MEMBER(wrp_QVarLengthArray_char_512_, QVarLengthArray_char_512__operator_INDEXING, int p0, unsigned char** r)
{
    // The index is held against size(), the number of characters in use, and not against the 512
    // the type has room for without allocating. With 3 characters the indexes 0 to 2 can be read,
    // although the storage behind them exists. The character is copied out, so writing to the
    // result does not change the array.
    return Call<kvT_QVarLengthArray_char_512_>(
        this, Widened(r), [](kvT_QVarLengthArray_char_512_& s, int a0) { return s[At(a0, s.size())]; }, p0);
}

// ---- back-insert iterators: one container pointer ----------------------------------

// B: class part, T: its C++ type, CONT: the container type, P: the point type, NAME: the type name.
#define KV_INSERTER(B, T, CONT, P, NAME)                                                                                                    \
    KV_MEMBER(wrp_##B, B##_back_insert_iterator_##CONT, IDispatch* p0) { return Call<T>(this, None(), [](T& s, T& a0) { new (&s) T(a0); }, Ref<T>(p0)); } \
    KV_MEMBER(wrp_##B, B##_operator_ASTERIX, IDispatch** r) { return Call<T>(this, Copy(r, NAME), [](T& s) { return *s; }); }                 \
    KV_MEMBER(wrp_##B, B##_operator_PLUS_PLUS, int p0, IDispatch** r) { return Call<T>(this, Copy(r, NAME), [](T& s, int) { return s++; }, p0); } \
    KV_MEMBER(wrp_##B, B##_operator_ASSIGMENT, IDispatch* p0, IDispatch** r) { return Call<T>(this, Copy(r, NAME), [](T& s, P& a0) { return Inserting(s) = a0; }, Ref<P>(p0)); }
// Inserters into a Qt vector are also made from the vector itself.
#define KV_VECTOR_INSERTER(B, T, CONT, P, NAME) \
    KV_INSERTER(B, T, CONT, P, NAME)            \
    KV_MEMBER(wrp_##B, B##_back_insert_iterator_##CONT##_2, IDispatch* p0) { return Call<T>(this, None(), [](T& s, QVector<P>& a0) { new (&s) T(a0); }, Ref<QVector<P>>(p0)); }

// The expansion makes five members: a constructor from another inserter, *, postfix ++, assignment
// from a point, and a constructor from the vector. * and ++ do not move anything; the assignment
// alone appends. A vector with 2 points has 3 after one assignment and 4 after another, with or
// without ++ between them. The iterator keeps a pointer to the vector and not a copy, so the
// vector must live as long as points are assigned through it.
KV_VECTOR_INSERTER(std_back_insert_iterator_QVector_QPointF___, kvT_std_back_insert_iterator_QVector_QPointF___, QVector_QPointF___, QPointF, u"std::back_insert_iterator<QVector<QPointF> >")  // makes: std_back_insert_iterator_QVector_QPointF____back_insert_iterator_QVector_QPointF___ std_back_insert_iterator_QVector_QPointF____operator_ASTERIX std_back_insert_iterator_QVector_QPointF____operator_PLUS_PLUS std_back_insert_iterator_QVector_QPointF____operator_ASSIGMENT std_back_insert_iterator_QVector_QPointF____back_insert_iterator_QVector_QPointF____2
KV_VECTOR_INSERTER(std_back_insert_iterator_QVector_QPoint___, kvT_std_back_insert_iterator_QVector_QPoint___, QVector_QPoint___, QPoint, u"std::back_insert_iterator<QVector<QPoint> >")  // makes: std_back_insert_iterator_QVector_QPoint____back_insert_iterator_QVector_QPoint___ std_back_insert_iterator_QVector_QPoint____operator_ASTERIX std_back_insert_iterator_QVector_QPoint____operator_PLUS_PLUS std_back_insert_iterator_QVector_QPoint____operator_ASSIGMENT std_back_insert_iterator_QVector_QPoint____back_insert_iterator_QVector_QPoint____2
KV_INSERTER(std_back_insert_iterator_std_vector_QPointF_std_allocator_QPointF_____,
            kvT_std_back_insert_iterator_std_vector_QPointF_std_allocator_QPointF_____,
            std_vector_QPointF_std_allocator_QPointF_____, QPointF,
            u"std::back_insert_iterator<std::vector<QPointF,std::allocator<QPointF> > >")  // makes: std_back_insert_iterator_std_vector_QPointF_std_allocator_QPointF______back_insert_iterator_std_vector_QPointF_std_allocator_QPointF_____ std_back_insert_iterator_std_vector_QPointF_std_allocator_QPointF______operator_ASTERIX std_back_insert_iterator_std_vector_QPointF_std_allocator_QPointF______operator_PLUS_PLUS std_back_insert_iterator_std_vector_QPointF_std_allocator_QPointF______operator_ASSIGMENT
KV_INSERTER(std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint_____,
            kvT_std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint_____,
            std_vector_QPoint_std_allocator_QPoint_____, QPoint,
            u"std::back_insert_iterator<std::vector<QPoint,std::allocator<QPoint> > >")  // makes: std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint______back_insert_iterator_std_vector_QPoint_std_allocator_QPoint_____ std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint______operator_ASTERIX std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint______operator_PLUS_PLUS std_back_insert_iterator_std_vector_QPoint_std_allocator_QPoint______operator_ASSIGMENT

// ---- standard exceptions ------------------------------------------------------------

// Copies built over the instance, as a constructor does (what it held is not released).
#define KV_EXCEPTION_COPY(C, M) \
    KV_MEMBER(wrp_##C, C##_##M, IDispatch* p0) { return Call<kvT_##C>(this, None(), [](kvT_##C& s, kvT_##C& a0) { new (&s) kvT_##C(a0); }, Ref<kvT_##C>(p0)); }
KV_EXCEPTION_COPY(std_logic_error, logic_error_2)  // makes: std_logic_error_logic_error_2
KV_EXCEPTION_COPY(std_length_error, length_error_2)  // makes: std_length_error_length_error_2
KV_EXCEPTION_COPY(std_bad_alloc, bad_alloc_2)  // makes: std_bad_alloc_bad_alloc_2
// bad_alloc(const char*): this standard library's bad_alloc keeps no message.
KV_MEMBER(wrp_std_bad_alloc, std_bad_alloc_bad_alloc, unsigned char* p0) { return Call<std::bad_alloc>(this, None(), [](std::bad_alloc& s, unsigned char*) { new (&s) std::bad_alloc(); }, p0); }

// ---- standard iterator bases: nothing to build or destroy ---------------------------

#define KV_NOTHING(C, M) \
    KV_MEMBER(wrp_##C, C##_##M, ) { return m_pInstance ? S_OK : E_POINTER; }
// These members bypass Call, since there is no work to do on the instance: the answer is S_OK when
// the exposer has one and E_POINTER when m_pInstance is null. The destructor forms leave
// m_pInstance set, so calling one twice gives the same answer.
KV_NOTHING(std_iterator_std_output_iterator_tag_void_void_void_void_, iterator_std_output_iterator_tag_void_void_void_void_)  // makes: std_iterator_std_output_iterator_tag_void_void_void_void__iterator_std_output_iterator_tag_void_void_void_void_
KV_NOTHING(std__Outit, _Outit)  // makes: std__Outit__Outit
KV_NOTHING(std__Outit, DTOR__Outit)  // makes: std__Outit_DTOR__Outit
KV_NOTHING(std__Iterator_base, DTOR__Iterator_base)  // makes: std__Iterator_base_DTOR__Iterator_base
KV_NOTHING(std__Vector_val_QPointF_std_allocator_QPointF___, DTOR__Vector_val_QPointF_std_allocator_QPointF___)  // makes: std__Vector_val_QPointF_std_allocator_QPointF____DTOR__Vector_val_QPointF_std_allocator_QPointF___
KV_NOTHING(std__Vector_val_QPoint_std_allocator_QPoint___, DTOR__Vector_val_QPoint_std_allocator_QPoint___)  // makes: std__Vector_val_QPoint_std_allocator_QPoint____DTOR__Vector_val_QPoint_std_allocator_QPoint___
KV_NOTHING(std__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___,
           DTOR__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___)  // makes: std__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____DTOR__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___
KV_NOTHING(std__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___,
           DTOR__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___)  // makes: std__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____DTOR__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___

// ---- standard string positions: one character pointer ------------------------------

// This library's string iterators are bare positions without their string:
// the character is read only where the memory probes show it readable.
#define KV_STRING_CHARACTER(C)                                                                             \
    KV_MEMBER(wrp_##C, C##_operator_ASTERIX, unsigned short** r)                                           \
    {                                                                                                      \
        return Call<const char16_t*>(this, Widened(r), [](const char16_t*& s) {                            \
            Require(s != nullptr && AddressReadable(s, sizeof(char16_t), 1), "the text cannot be read");                             \
            return quint16(*s);                                                                            \
        });                                                                                                \
    }
KV_STRING_CHARACTER(std__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___)  // makes: std__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____operator_ASTERIX
KV_STRING_CHARACTER(std__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short___)  // makes: std__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____operator_ASTERIX
