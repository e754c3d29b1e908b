// List, list iterator, raw list block, vector and stack members written by
// hand (each is named "hand" in members.exceptions).
#include <QtCore/private/qabstractfileengine_p.h>
#include <QtCore/private/qsettings_p.h>

#include "ContainerFamily.h"
#include "wrp_QForeachContainer_QVector_void_____.h"
#include "wrp_QListData.h"
#include "wrp_QList_QAbstractFileEngineHandler___.h"
#include "wrp_QList_QByteArray_.h"
#include "wrp_QList_QFileInfo_.h"
#include "wrp_QList_QLibraryPrivate___.h"
#include "wrp_QList_QModelIndex_.h"
#include "wrp_QList_QModelIndex__const_iterator.h"
#include "wrp_QList_QObject______cdecl___void__.h"
#include "wrp_QList_QPair_QString_QString___.h"
#include "wrp_QList_QPair_QString_QString____const_iterator.h"
#include "wrp_QList_QPair_QString_QString____iterator.h"
#include "wrp_QList_QPair_int_int___.h"
#include "wrp_QList_QPointF_.h"
#include "wrp_QList_QPoint_.h"
#include "wrp_QList_QPointer_QObject___.h"
#include "wrp_QList_QRegExp_.h"
#include "wrp_QList_QString_.h"
#include "wrp_QList_QString__const_iterator.h"
#include "wrp_QList_QString__iterator.h"
#include "wrp_QList_QTextCodec___.h"
#include "wrp_QList_QTextCodec____const_iterator.h"
#include "wrp_QList_QTranslator___.h"
#include "wrp_QList_QTranslator____const_iterator.h"
#include "wrp_QList_QVariant_.h"
#include "wrp_QList_QVariant__const_iterator.h"
#include "wrp_QList_QVector_int___.h"
#include "wrp_QList_QWinEventNotifier___.h"
#include "wrp_QList_bool____cdecl___void______.h"
#include "wrp_QList_enum_QLocale_Country_.h"
#include "wrp_QList_int_.h"
#include "wrp_QList_tagMSG_.h"
#include "wrp_QList_void___.h"
#include "wrp_QList_void____cdecl___void__.h"
#include "wrp_QMutableListIterator_QString_.h"
#include "wrp_QStack_QAbstractFileEngineIterator___.h"
#include "wrp_QStack_QEventLoop___.h"
#include "wrp_QStack_QList_int___.h"
#include "wrp_QStack_QSettingsGroup_.h"
#include "wrp_QVector_QAbstractFileEngineIterator___.h"
#include "wrp_QVector_QChar_.h"
#include "wrp_QVector_QEventLoop___.h"
#include "wrp_QVector_QMap_int_QVariant___.h"
#include "wrp_QVector_QObjectUserData___.h"
#include "wrp_QVector_QPersistentModelIndexData___.h"
#include "wrp_QVector_QSettingsGroup_.h"
#include "wrp_QVector_QThread___.h"
#include "wrp_QVector_char___.h"
#include "wrp_QVector_char_const___.h"
#include "wrp_QVector_int_.h"
#include "wrp_QVector_unsigned_int_.h"
#include "wrp_QVector_unsigned_long_.h"
#include "wrp_QVector_unsigned_short___.h"
#include "wrp_QVector_void___.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace kvqt::containers;

// Qt 5 declares this class on Windows only; its lists hold pointers.
class QWinEventNotifier;

// ---- destructor members of the classes whose type is not Qt 5's public one ----

#define KV_CONTAINER_DTOR(C, ...) KV_MEMBER(wrp_##C, C##_DTOR_##C, ) { return Destroy<__VA_ARGS__>(this); }

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_CONTAINER_DTOR(QList_QWinEventNotifier___, QList<QWinEventNotifier*>)  // makes: QList_QWinEventNotifier____DTOR_QList_QWinEventNotifier___
KV_CONTAINER_DTOR(QVector_QSettingsGroup_, QVector<QSettingsGroup>)  // makes: QVector_QSettingsGroup__DTOR_QVector_QSettingsGroup_
KV_CONTAINER_DTOR(QStack_QSettingsGroup_, QStack<QSettingsGroup>)  // makes: QStack_QSettingsGroup__DTOR_QStack_QSettingsGroup_
KV_CONTAINER_DTOR(QVector_QAbstractFileEngineIterator___, QVector<QAbstractFileEngineIterator*>)  // makes: QVector_QAbstractFileEngineIterator____DTOR_QVector_QAbstractFileEngineIterator___
KV_CONTAINER_DTOR(QStack_QAbstractFileEngineIterator___, QStack<QAbstractFileEngineIterator*>)  // makes: QStack_QAbstractFileEngineIterator____DTOR_QStack_QAbstractFileEngineIterator___
KV_CONTAINER_DTOR(QList_QAbstractFileEngineHandler___, QList<QAbstractFileEngineHandler*>)  // makes: QList_QAbstractFileEngineHandler____DTOR_QList_QAbstractFileEngineHandler___


using ForeachVector = QtPrivate::QForeachContainer<QVector<void*>>;
// Qt 5's foreach object keeps its own copy of the vector, and its positions i and e point into
// that copy. Destroying it releases the copy's hold on the shared buffer, so neither position may
// be used afterwards.
KV_MEMBER(wrp_QForeachContainer_QVector_void_____, QForeachContainer_QVector_void______DTOR_QForeachContainer_QVector_void_____, ) { return Destroy<ForeachVector>(this); }
// condition(): Qt 5's loop test (the control flag set and the position not at
// the end); clearing the flag stands for the break counter's step, so every
// later call gives 0.
KV_MEMBER(wrp_QForeachContainer_QVector_void_____, QForeachContainer_QVector_void______condition, LONG* r)
{
    return Call<ForeachVector>(this, Value(r), [](ForeachVector& s) {
        // The answer is worked out before the flag is cleared; with the two steps swapped even the
        // first call would give false. For a vector of two elements with control at 1, the first
        // call gives true and leaves control at 0. The next gives false although i still differs
        // from e. An empty vector has i equal to e, so it gives false at once.
        const bool go = s.control && s.i != s.e;
        s.control = 0;
        return go;
    });
}

// ---- lists of classes that are not Qt 5 public types ---------------------------

KV_MEMBER(wrp_QList_QWinEventNotifier___, QList_QWinEventNotifier____count, int* r) { return Call<QList<QWinEventNotifier*>>(this, Value(r), [](QList<QWinEventNotifier*>& s) { return s.count(); }); }
// Detaching copies the stored pointers and not the notifiers, so both lists go on naming the same
// objects. That is also why the forward declaration of the class is enough here. A list that
// shares its block with no other is left as it is.
KV_MEMBER(wrp_QList_QWinEventNotifier___, QList_QWinEventNotifier____detach, ) { return Call<QList<QWinEventNotifier*>>(this, None(), [](QList<QWinEventNotifier*>& s) { s.detach(); }); }
// Positions taken from a shared list before this call stand in the block it leaves behind, so they
// have to be fetched again afterwards.
KV_MEMBER(wrp_QList_QAbstractFileEngineHandler___, QList_QAbstractFileEngineHandler____detach, )
{
    return Call<QList<QAbstractFileEngineHandler*>>(this, None(),
                                                    [](QList<QAbstractFileEngineHandler*>& s) { s.detach(); });
}
KV_MEMBER(wrp_QList_QAbstractFileEngineHandler___, QList_QAbstractFileEngineHandler____size, int* r)
{
    return Call<QList<QAbstractFileEngineHandler*>>(this, Value(r),
                                                    [](QList<QAbstractFileEngineHandler*>& s) { return s.size(); });
}
// This vector holds its groups by value, so detaching a shared buffer copies each QSettingsGroup,
// unlike the pointer containers around it, where only addresses are copied.
KV_MEMBER(wrp_QVector_QSettingsGroup_, QVector_QSettingsGroup__detach, ) { return Call<QVector<QSettingsGroup>>(this, None(), [](QVector<QSettingsGroup>& s) { s.detach(); }); }
KV_MEMBER(wrp_QVector_QSettingsGroup_, QVector_QSettingsGroup__isEmpty, LONG* r) { return Call<QVector<QSettingsGroup>>(this, Value(r), [](QVector<QSettingsGroup>& s) { return s.isEmpty(); }); }
KV_MEMBER(wrp_QVector_QSettingsGroup_, QVector_QSettingsGroup__resize, int p0)
{
    // The nested checks run from the inside out: Count gets the raw argument, Budget gets its
    // result with the bytes per element, and Made comes last. The vector is touched only once all
    // of them have returned. Going from 3 to 5 adds two default-constructed groups; going from 5
    // to 2 destroys the last three.
    return Call<QVector<QSettingsGroup>>(
        this, None(), [](QVector<QSettingsGroup>& s, int a0) { s.resize(Made(Budget(Count(a0), ElementBytes(s)))); }, p0);
}
KV_MEMBER(wrp_QVector_QSettingsGroup_, QVector_QSettingsGroup__size, int* r) { return Call<QVector<QSettingsGroup>>(this, Value(r), [](QVector<QSettingsGroup>& s) { return s.size(); }); }
KV_MEMBER(wrp_QVector_QAbstractFileEngineIterator___, QVector_QAbstractFileEngineIterator____detach, )
{
    return Call<QVector<QAbstractFileEngineIterator*>>(this, None(),
                                                       [](QVector<QAbstractFileEngineIterator*>& s) { s.detach(); });
}
KV_MEMBER(wrp_QVector_QAbstractFileEngineIterator___, QVector_QAbstractFileEngineIterator____isEmpty, LONG* r)
{
    return Call<QVector<QAbstractFileEngineIterator*>>(
        this, Value(r), [](QVector<QAbstractFileEngineIterator*>& s) { return s.isEmpty(); });
}
KV_MEMBER(wrp_QVector_QAbstractFileEngineIterator___, QVector_QAbstractFileEngineIterator____resize, int p0)
{
    // The same chain of checks as for the settings groups, but the elements are pointers. Slots
    // added by growing hold null, so a caller must fill them before following them. Shrinking
    // drops the pointers without deleting the iterators they name.
    return Call<QVector<QAbstractFileEngineIterator*>>(
        this, None(), [](QVector<QAbstractFileEngineIterator*>& s, int a0) { s.resize(Made(Budget(Count(a0), ElementBytes(s)))); }, p0);
}
KV_MEMBER(wrp_QVector_QAbstractFileEngineIterator___, QVector_QAbstractFileEngineIterator____size, int* r)
{
    return Call<QVector<QAbstractFileEngineIterator*>>(
        this, Value(r), [](QVector<QAbstractFileEngineIterator*>& s) { return s.size(); });
}

// ---- erase(iterator): the position must be an element of this list ------------

#define KV_LIST_ERASE(C, POS)                                                                           \
    KV_MEMBER(wrp_##C, C##_erase, IDispatch* p0, IDispatch** r)                                         \
    {                                                                                                   \
        return Call<kvT_##C>(this, Copy(r, POS), [](kvT_##C& s, void** a0) { return EraseAt(s, a0); }, \
                             ListPosition<kvT_##C>(p0));                                                \
    }

// ListPosition turns p0 into a slot, which reaches the lambda as a plain void** through
// GivenPosition's conversion. EraseAt then checks it against the list with the end not allowed.
// The result is the position after the erased element: erasing index 1 of a, b, c gives the
// position of c, and erasing the last element gives the end. In the lists of pointers only the
// pointer goes; the object it names is not deleted.
KV_LIST_ERASE(QList_QTextCodec___, u"QList<QTextCodec *>::iterator")  // makes: QList_QTextCodec____erase
KV_LIST_ERASE(QList_tagMSG_, u"QList<tagMSG>::iterator")  // makes: QList_tagMSG__erase
KV_LIST_ERASE(QList_void____cdecl___void__, u"QList<void (__cdecl*)(void)>::iterator")  // makes: QList_void____cdecl___void___erase
KV_LIST_ERASE(QList_QString_, u"QList<QString>::iterator")  // makes: QList_QString__erase
KV_LIST_ERASE(QList_QPair_QString_QString___, u"QList<QPair<QString,QString> >::iterator")  // makes: QList_QPair_QString_QString____erase

// append(void* const&): the pointer value the argument points to.
KV_MEMBER(wrp_QList_void___, QList_void____append, void** p0) { return Call<kvT_QList_void___>(this, None(), [](kvT_QList_void___& s, void* const& a0) { s.append(a0); }, In<void*>(p0)); }

// ---- list iterators: positions are slot addresses, compared and stepped --------
// without being read; a dereference reads only an element its list holds.
// A position set in place walks the list of the one it was set from (none:
// a null one).

// I: iterator class part, L: its list type, NAME: the iterator's type name.
#define KV_POS_NULL(I, M) \
    KV_MEMBER(wrp_##I, I##_##M, ) { return Call<kvT_##I>(this, None(), [](kvT_##I& s) { s = kvT_##I(); NotePosition(&s, nullptr); }); }
// The lambda takes a GivenPosition rather than a void**, because the conversion to void** would
// lose the list that came with the slot. Slot and list have to be set together: without
// NotePosition, the record for this position could still name the list it stood in before.
// ListPosition takes either iterator kind of L, so a const_iterator can be set from an iterator by
// the same body.
#define KV_POS_COPY(I, M, L) \
    KV_MEMBER(wrp_##I, I##_##M, IDispatch* p0) { return Call<kvT_##I>(this, None(), [](kvT_##I& s, GivenPosition a0) { s = PositionAt<kvT_##I>(a0); NotePosition(&s, a0.list); }, ListPosition<L>(p0)); }
// The lambda's return type is deduced by value, so although ++s yields a reference, the result is
// a separate position. Stepping the result later does not move this one. Both stand one slot
// further on than this position did before the call.
#define KV_POS_NEXT(I, M, NAME) \
    KV_MEMBER(wrp_##I, I##_##M, IDispatch** r) { return Call<kvT_##I>(this, Copy(r, NAME), [](kvT_##I& s) { return ++s; }); }
// The int is C++'s mark for the postfix form and its value is ignored. The result is where the
// position stood before the step: with 8-byte pointers, one at address 1000 moves to 1008 and the
// result stands at 1000.
#define KV_POS_NEXT_POSTFIX(I, M, NAME) \
    KV_MEMBER(wrp_##I, I##_##M, int p0, IDispatch** r) { return Call<kvT_##I>(this, Copy(r, NAME), [](kvT_##I& s, int) { return s++; }, p0); }
// This is the prefix form, so the result is the position after the step back. From the end of a
// list that is not empty, one step gives the last element.
#define KV_POS_PREVIOUS(I, M, NAME) \
    KV_MEMBER(wrp_##I, I##_##M, IDispatch** r) { return Call<kvT_##I>(this, Copy(r, NAME), [](kvT_##I& s) { return --s; }); }
// Slots are compared as integers because C++ leaves the order of pointers into different blocks
// unspecified. This position is the left operand, so operator_LESS asks whether it comes before
// the argument. The argument arrives as a bare void** without its list, so positions of two
// different lists compare by address alone.
#define KV_POS_COMPARE(I, M, L, OP)                                                                    \
    KV_MEMBER(wrp_##I, I##_##M, IDispatch* p0, LONG* r)                                                \
    {                                                                                                  \
        return Call<kvT_##I>(this, Value(r), [](kvT_##I& s, void** a0) {                               \
            return reinterpret_cast<uintptr_t>(SlotOf(s)) OP reinterpret_cast<uintptr_t>(a0);          \
        }, ListPosition<L>(p0));                                                                       \
    }

#define KV_QSTRING_POS u"QList<QString>::iterator"
#define KV_QSTRING_CPOS u"QList<QString>::const_iterator"
// The constructor members work on a position that already exists and overwrite it in place. This
// one gives it a null slot and records no list for it; iterator_2 below takes both from its
// argument.
KV_POS_NULL(QList_QString__iterator, iterator)  // makes: QList_QString__iterator_iterator
KV_POS_COPY(QList_QString__iterator, iterator_2, QList<QString>)  // makes: QList_QString__iterator_iterator_2
KV_POS_NEXT_POSTFIX(QList_QString__iterator, operator_PLUS_PLUS, KV_QSTRING_POS)  // makes: QList_QString__iterator_operator_PLUS_PLUS
KV_POS_NEXT(QList_QString__iterator, operator_PLUS_PLUS_2, KV_QSTRING_POS)  // makes: QList_QString__iterator_operator_PLUS_PLUS_2
KV_POS_PREVIOUS(QList_QString__iterator, operator_MINUS_MINUS, KV_QSTRING_POS)  // makes: QList_QString__iterator_operator_MINUS_MINUS
KV_POS_COMPARE(QList_QString__iterator, operator_LESS, QList<QString>, <)  // makes: QList_QString__iterator_operator_LESS
KV_POS_COMPARE(QList_QString__iterator, operator_GREATER, QList<QString>, >)  // makes: QList_QString__iterator_operator_GREATER
// operator-(iterator): slots from the other position to this one.
KV_MEMBER(wrp_QList_QString__iterator, QList_QString__iterator_operator_MINUS_2, IDispatch* p0, int* r)
{
    return Call<kvT_QList_QString__iterator>(
        this, Value(r),
        [](kvT_QList_QString__iterator& s, void** a0) {
            // Both the addresses and the slot size are made signed before the division. With an
            // unsigned operand, a negative distance would become a huge positive one before it was
            // divided. With 8-byte slots, index 1 minus index 4 is -24 / 8 = -3, and equal
            // positions give 0.
            return int((reinterpret_cast<intptr_t>(SlotOf(s)) - reinterpret_cast<intptr_t>(a0)) /
                       intptr_t(sizeof(void*)));
        },
        ListPosition<QList<QString>>(p0));
}

KV_POS_COPY(QList_QString__const_iterator, const_iterator, QList<QString>)  // makes: QList_QString__const_iterator_const_iterator
KV_POS_NEXT_POSTFIX(QList_QString__const_iterator, operator_PLUS_PLUS, KV_QSTRING_CPOS)  // makes: QList_QString__const_iterator_operator_PLUS_PLUS
KV_POS_NEXT(QList_QString__const_iterator, operator_PLUS_PLUS_2, KV_QSTRING_CPOS)  // makes: QList_QString__const_iterator_operator_PLUS_PLUS_2
KV_POS_PREVIOUS(QList_QString__const_iterator, operator_MINUS_MINUS, KV_QSTRING_CPOS)  // makes: QList_QString__const_iterator_operator_MINUS_MINUS
KV_POS_COMPARE(QList_QString__const_iterator, operator_NOTEQUAL, QList<QString>, !=)  // makes: QList_QString__const_iterator_operator_NOTEQUAL

KV_POS_NULL(QList_QTextCodec____const_iterator, const_iterator)  // makes: QList_QTextCodec____const_iterator_const_iterator

KV_POS_NULL(QList_QTranslator____const_iterator, const_iterator)  // makes: QList_QTranslator____const_iterator_const_iterator
KV_POS_COMPARE(QList_QTranslator____const_iterator, operator_NOTEQUAL, QList<QTranslator*>, !=)  // makes: QList_QTranslator____const_iterator_operator_NOTEQUAL
KV_POS_NEXT(QList_QTranslator____const_iterator, operator_PLUS_PLUS, u"QList<QTranslator *>::const_iterator")  // makes: QList_QTranslator____const_iterator_operator_PLUS_PLUS

KV_POS_COMPARE(QList_QModelIndex__const_iterator, operator_NOTEQUAL, QList<QModelIndex>, !=)  // makes: QList_QModelIndex__const_iterator_operator_NOTEQUAL
KV_POS_NEXT(QList_QModelIndex__const_iterator, operator_PLUS_PLUS, u"QList<QModelIndex>::const_iterator")  // makes: QList_QModelIndex__const_iterator_operator_PLUS_PLUS

KV_POS_COMPARE(QList_QVariant__const_iterator, operator_NOTEQUAL, QList<QVariant>, !=)  // makes: QList_QVariant__const_iterator_operator_NOTEQUAL
KV_POS_NEXT(QList_QVariant__const_iterator, operator_PLUS_PLUS, u"QList<QVariant>::const_iterator")  // makes: QList_QVariant__const_iterator_operator_PLUS_PLUS

using PairList = QList<QPair<QString, QString>>;
// The alias keeps the pair's comma out of the macro arguments. Written out in full,
// QList<QPair<QString, QString>> would be split at that comma and the macro would get one argument
// too many.
KV_POS_COMPARE(QList_QPair_QString_QString____const_iterator, operator_NOTEQUAL, PairList, !=)  // makes: QList_QPair_QString_QString____const_iterator_operator_NOTEQUAL
KV_POS_NEXT(QList_QPair_QString_QString____const_iterator, operator_PLUS_PLUS, u"QList<QPair<QString,QString> >::const_iterator")  // makes: QList_QPair_QString_QString____const_iterator_operator_PLUS_PLUS
KV_POS_COPY(QList_QPair_QString_QString____iterator, iterator, PairList)  // makes: QList_QPair_QString_QString____iterator_iterator
KV_POS_COMPARE(QList_QPair_QString_QString____iterator, operator_NOTEQUAL, PairList, !=)  // makes: QList_QPair_QString_QString____iterator_operator_NOTEQUAL
KV_POS_NEXT(QList_QPair_QString_QString____iterator, operator_PLUS_PLUS, u"QList<QPair<QString,QString> >::iterator")  // makes: QList_QPair_QString_QString____iterator_operator_PLUS_PLUS

// ---- the raw list block: mutators only on a block of this handle alone ----------

namespace {
// A block the handle may change: neither shared with another list nor Qt's static empty one.
kvT_QListData& Writable(kvT_QListData& s)
{
    // Qt 5's isShared() is true for any reference count other than 0 and 1. A block with a count
    // of 1 passes, one held by two lists is refused, and so is the static empty block, whose count
    // is -1. QListData's own mutators do not detach, so without this test a change would show up
    // in every list that shares the block.
    Require(!s.d->ref.isShared(), "the list's data is shared");
    return s;
}
}  // namespace

// The result is the address of the new slot, whose content append() does not set; the caller has
// to store the element there. Growing may move the block, so slot addresses obtained earlier must
// be fetched again.
KV_MEMBER(wrp_QListData, QListData_append, void*** r) { return Call<kvT_QListData>(this, Raw(r), [](kvT_QListData& s) { return Writable(s).append(); }); }
// When no room is left in front of the first element, Qt shifts the elements within the block or
// grows it. Earlier slot addresses can therefore go stale here even if the block itself stays
// where it is.
KV_MEMBER(wrp_QListData, QListData_prepend, void*** r) { return Call<kvT_QListData>(this, Raw(r), [](kvT_QListData& s) { return Writable(s).prepend(); }); }
KV_MEMBER(wrp_QListData, QListData_insert, int p0, void*** r)
{
    return Call<kvT_QListData>(
        this, Raw(r),
        [](kvT_QListData& s, int a0) {
            // The upper bound is the size and not the last index, since inserting at the size
            // means appending. Qt's own insert() treats an index beyond either end as a prepend or
            // an append, so without this check index 9 in a list of three would quietly append.
            Between(a0, 0, s.size(), "the index");
            return Writable(s).insert(a0);
        },
        p0);
}
// Only slots are moved to close the gap. Whatever the removed slot pointed to is not destroyed, so
// the caller must deal with it before this call.
KV_MEMBER(wrp_QListData, QListData_remove, int p0) { return Call<kvT_QListData>(this, None(), [](kvT_QListData& s, int a0) { Writable(s).remove(At(a0, s.size())); }, p0); }
KV_MEMBER(wrp_QListData, QListData_remove_2, int p0, int p1)
{
    return Call<kvT_QListData>(
        this, None(),
        [](kvT_QListData& s, int a0, int a1) {
            // The arguments are a start and a count, not two indexes. In a list of five, start 3
            // with count 2 ends at 5 and fits, while count 3 would end at 6. The sum is formed in
            // double, so two large int values cannot overflow and slip under the limit.
            RequireRange(a0, a1, s.size());
            Writable(s).remove(a0, a1);
        },
        p0, p1);
}
KV_MEMBER(wrp_QListData, QListData_move, int p0, int p1)
{
    // Both arguments are indexes of elements the block already holds, and the size stays the same.
    // Moving 0 to 2 in a, b, c gives b, c, a.
    return Call<kvT_QListData>(
        this, None(), [](kvT_QListData& s, int a0, int a1) { Writable(s).move(At(a0, s.size()), At(a1, s.size())); },
        p0, p1);
}
// realloc(alloc): never below the slots in use.
KV_MEMBER(wrp_QListData, QListData_realloc, int p0) { return Call<kvT_QListData>(this, None(), [](kvT_QListData& s, int a0) { AtLeast(a0, s.d->end, "the size"); Writable(s).realloc(a0); }, p0); }
KV_MEMBER(wrp_QListData, QListData_erase, void** p0, void*** r)
{
    return Call<kvT_QListData>(
        this, Raw(r),
        [](kvT_QListData& s, void** a0) {
            // The address comes straight from the caller, so it is compared as a number and not
            // read. It must lie from begin up to but not including end, and on a slot boundary.
            // With three 8-byte slots from address 1000, 1008 passes, 1012 is off the boundary and
            // 1024 is the end. In an empty block begin equals end, so no address passes.
            Require(reinterpret_cast<uintptr_t>(a0) >= reinterpret_cast<uintptr_t>(s.begin()) &&
                    reinterpret_cast<uintptr_t>(a0) < reinterpret_cast<uintptr_t>(s.end()) &&
                    (reinterpret_cast<uintptr_t>(a0) - reinterpret_cast<uintptr_t>(s.begin())) % sizeof(void*) == 0,
                    "the place is no element of the list");
            // The caller should go on from the result and not from the address it passed in,
            // because Qt moves whichever side of the gap is shorter. Erasing index 1 of five
            // shifts the front element up, so the next element stays put and the result is one
            // slot past a0. Erasing index 3 moves the tail down and the result equals a0.
            return Writable(s).erase(a0);
        },
        p0);
}

// ---- vectors of scalars: element values widened into pointer-typed slots --------

KV_MEMBER(wrp_QVector_int_, QVector_int__at, int p0, int** r) { return Call<kvT_QVector_int_>(this, Widened(r), [](kvT_QVector_int_& s, int a0) { return s.at(At(a0, s.size())); }, p0); }
// Both indexing members use the non-const operator[], because s is a non-const reference, so even
// a read through them detaches a shared vector; at() does not. The lambda returns the int by
// value, so the caller gets the element's value and no way to write into the vector.
KV_MEMBER(wrp_QVector_int_, QVector_int__operator_INDEXING, int p0, int** r) { return Call<kvT_QVector_int_>(this, Widened(r), [](kvT_QVector_int_& s, int a0) { return s[At(a0, s.size())]; }, p0); }
KV_MEMBER(wrp_QVector_int_, QVector_int__operator_INDEXING_2, int p0, int** r) { return Call<kvT_QVector_int_>(this, Widened(r), [](kvT_QVector_int_& s, int a0) { return s[At(a0, s.size())]; }, p0); }
KV_MEMBER(wrp_QVector_unsigned_long_, QVector_unsigned_long__operator_INDEXING, int p0, ULONG** r)
{
    return Call<kvT_QVector_unsigned_long_>(
        this, Widened(r), [](kvT_QVector_unsigned_long_& s, int a0) { return s[At(a0, s.size())]; }, p0);
}
// fill(const char* const&, int): the pointer the argument points to.
KV_MEMBER(wrp_QVector_char_const___, QVector_char_const____fill, unsigned char** p0, int p1, IDispatch** r)
{
    // The lambda returns by value, so the result is an implicitly shared copy of the filled vector
    // and not this vector itself. The elements are bare pointers, all equal to the one given, so
    // the characters must outlive both vectors. Qt's fill() reads a negative size as keeping the
    // present one.
    return Call<kvT_QVector_char_const___>(
        this, Copy(r, u"QVector<char const *>"),
        [](kvT_QVector_char_const___& s, unsigned char* const& a0, int a1) { return s.fill(Chars(a0), Made(Budget(a1, ElementBytes(s)))); },
        In<unsigned char*>(p0), p1);
}

// Vector of untyped pointers: void* const& arguments read through the pointer,
// positions are slot addresses checked against this vector.
KV_MEMBER(wrp_QVector_void___, QVector_void____append, void** p0) { return Call<kvT_QVector_void___>(this, None(), [](kvT_QVector_void___& s, void* const& a0) { s.append(a0); }, In<void*>(p0)); }
// Putting a pointer in front moves the existing elements up by one, so an index or slot address
// noted earlier no longer names the same element.
KV_MEMBER(wrp_QVector_void___, QVector_void____prepend, void** p0) { return Call<kvT_QVector_void___>(this, None(), [](kvT_QVector_void___& s, void* const& a0) { s.prepend(a0); }, In<void*>(p0)); }
// The stored pointer values are compared, not the memory they point to; two pointers to equal data
// are different elements here, and in indexOf as well.
KV_MEMBER(wrp_QVector_void___, QVector_void____contains, void** p0, LONG* r)
{
    return Call<kvT_QVector_void___>(
        this, Value(r), [](kvT_QVector_void___& s, void* const& a0) { return s.contains(a0); }, In<void*>(p0));
}
KV_MEMBER(wrp_QVector_void___, QVector_void____indexOf, void** p0, int p1, int* r)
{
    // The start index needs no check because Qt settles it: a negative one counts from the end,
    // and one past the last element finds nothing. In a, b, a, looking for a from 1 gives 2, and
    // from -1 also gives 2. A pointer that is not found gives -1.
    return Call<kvT_QVector_void___>(
        this, Value(r), [](kvT_QVector_void___& s, void* const& a0, int a1) { return s.indexOf(a0, a1); },
        In<void*>(p0), p1);
}
// This result is the stored pointer itself. The results of erase and insert below have the same
// type but are slot addresses in the vector's buffer, which can be passed back to them as
// positions.
KV_MEMBER(wrp_QVector_void___, QVector_void____at, int p0, void*** r) { return Call<kvT_QVector_void___>(this, Widened(r), [](kvT_QVector_void___& s, int a0) { return s.at(At(a0, s.size())); }, p0); }
KV_MEMBER(wrp_QVector_void___, QVector_void____erase, void** p0, void** p1, void*** r)
{
    // With five 8-byte elements from address 1000, 1008 and 1024 become indexes 1 and 3, so two
    // elements go and the result is the slot of index 1. Equal positions erase nothing. If the
    // buffer was shared, the result lies in the new buffer, and p0 and p1 no longer belong to this
    // vector.
    return Call<kvT_QVector_void___>(
        this, Raw(r), [](kvT_QVector_void___& s, void** a0, void** a1) { return EraseRange(s, a0, a1); }, p0, p1);
}
KV_MEMBER(wrp_QVector_void___, QVector_void____insert, void** p0, int p1, void** p2, void*** r)
{
    // The place becomes an index before anything is inserted, since growing may move the buffer.
    // In a vector of three, inserting 2 at the end turns the place into index 3, makes the size 5
    // and returns the slot of index 3, the first one inserted. p2 points to the pointer to store,
    // and each new slot gets that same value.
    return Call<kvT_QVector_void___>(
        this, Raw(r),
        [](kvT_QVector_void___& s, void** a0, int a1, void* const& a2) { return InsertAt(s, a0, a1, a2); }, p0, p1,
        In<void*>(p2));
}
