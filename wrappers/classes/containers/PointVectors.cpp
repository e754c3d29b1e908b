// The members of QVector<QPointF> and QVector<QPoint>, written once for both
// element types (each is named "hand" in members.exceptions).
#include "ContainerFamily.h"
#include "wrp_QVector_QPointF_.h"
#include "wrp_QVector_QPoint_.h"

using namespace kvqt::containers;

namespace {

// A vector joined with another (itself, maybe): its points made one by one,
// within the points one call makes, as a resize's (drawing millions of them
// stalls the GUI thread).
template <class V>
void Grown(const V& s, const V& more)
{
    // The sizes are added as qint64 because each size() is an int and two large vectors can add up
    // past its range: 1,500,000,000 + 1,500,000,000 points is 3,000,000,000, above 2,147,483,647.
    // Casting the first operand is enough to widen the whole sum. The total counts the points
    // already in s, not just the added ones, so a vector of 3 points joined with itself counts as
    // 6. Budget also gets the element size, while Made gets the count alone. The +, += and <<
    // members that take a vector call this before joining, since afterwards the larger buffer
    // would already have been allocated.
    Budget(qint64(s.size()) + more.size(), ElementBytes(s));
    Made(qint64(s.size()) + more.size());
}

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
// C: the class part, E: the element type. Element results are copies,
// data()/begin()/end() hand out element addresses inside the buffer (recorded
// with the vector: as values they are served only while it holds them), and
// positions are element exposers whose address lies in this vector.
#define KV_POINT_VECTOR(C, E)                                                                                          \
    using V_##C = QVector<E>;                                                                                          \
    static constexpr const WCHAR* kElem_##C = u"" #E;                                                                  \
    static constexpr const WCHAR* kVec_##C = u"QVector<" #E ">";                                                       \
    KV_MEMBER(wrp_##C, C##_append, IDispatch* p0) { return Call<V_##C>(this, None(), [](V_##C& s, E& a0) { s.append(a0); }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_at, int p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s, int a0) { return s.at(At(a0, s.size())); }, p0); } \
    KV_MEMBER(wrp_##C, C##_back, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return qAsConst(NonEmpty(s)).back(); }); } \
    KV_MEMBER(wrp_##C, C##_back_2, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return NonEmpty(s).back(); }); } \
    KV_MEMBER(wrp_##C, C##_begin, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.begin(); }); } \
    KV_MEMBER(wrp_##C, C##_begin_2, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.begin(); }); } \
    KV_MEMBER(wrp_##C, C##_capacity, int* r) { return Call<V_##C>(this, Value(r), [](V_##C& s) { return s.capacity(); }); } \
    KV_MEMBER(wrp_##C, C##_clear, ) { return Call<V_##C>(this, None(), [](V_##C& s) { s.clear(); }); } \
    KV_MEMBER(wrp_##C, C##_constBegin, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.constBegin(); }); } \
    KV_MEMBER(wrp_##C, C##_constData, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.constData(); }); } \
    KV_MEMBER(wrp_##C, C##_constEnd, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.constEnd(); }); } \
    KV_MEMBER(wrp_##C, C##_contains, IDispatch* p0, LONG* r) { return Call<V_##C>(this, Value(r), [](V_##C& s, E& a0) { return s.contains(a0); }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_count, int* r) { return Call<V_##C>(this, Value(r), [](V_##C& s) { return s.count(); }); } \
    KV_MEMBER(wrp_##C, C##_count_2, IDispatch* p0, int* r) { return Call<V_##C>(this, Value(r), [](V_##C& s, E& a0) { return s.count(a0); }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_data, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.data(); }); } \
    KV_MEMBER(wrp_##C, C##_data_2, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.data(); }); } \
    KV_MEMBER(wrp_##C, C##_detach, ) { return Call<V_##C>(this, None(), [](V_##C& s) { s.detach(); }); } \
    KV_MEMBER(wrp_##C, C##_empty, LONG* r) { return Call<V_##C>(this, Value(r), [](V_##C& s) { return s.empty(); }); } \
    KV_MEMBER(wrp_##C, C##_end, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.end(); }); } \
    KV_MEMBER(wrp_##C, C##_end_2, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C), [](V_##C& s) { return s.end(); }); } \
    KV_MEMBER(wrp_##C, C##_erase, IDispatch* p0, IDispatch** r) { return Call<V_##C>(this, Object(r, kElem_##C),       \
        [](V_##C& s, const void* a0) { Require(VectorHolds(s, a0, false), "the position is no element of the vector"); return EraseRange(s, a0, static_cast<const E*>(a0) + 1); }, VectorPosition<E>(p0)); }\
    KV_MEMBER(wrp_##C, C##_erase_2, IDispatch* p0, IDispatch* p1, IDispatch** r) { return Call<V_##C>(this,            \
        Object(r, kElem_##C), [](V_##C& s, const void* a0, const void* a1) { return EraseRange(s, a0, a1); }, VectorPosition<E>(p0), VectorPosition<E>(p1)); }\
    KV_MEMBER(wrp_##C, C##_fill, IDispatch* p0, int p1, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, E& a0, int a1) { return s.fill(a0, Made(Budget(a1, ElementBytes(s)))); }, Ref<E>(p0), p1); } \
    KV_MEMBER(wrp_##C, C##_first, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return qAsConst(NonEmpty(s)).first(); }); } \
    KV_MEMBER(wrp_##C, C##_first_2, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return NonEmpty(s).first(); }); } \
    KV_MEMBER(wrp_##C, C##_fromList, IDispatch* p0, IDispatch** r) { return Static(this, Copy(r, kVec_##C), [](QList<E>& a0) { return V_##C::fromList(a0); }, Ref<QList<E>>(p0)); } \
    KV_MEMBER(wrp_##C, C##_front, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return qAsConst(NonEmpty(s)).front(); }); } \
    KV_MEMBER(wrp_##C, C##_front_2, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return NonEmpty(s).front(); }); } \
    KV_MEMBER(wrp_##C, C##_indexOf, IDispatch* p0, int p1, int* r) { return Call<V_##C>(this, Value(r), [](V_##C& s, E& a0, int a1) { return s.indexOf(a0, a1); }, Ref<E>(p0), p1); } \
    KV_MEMBER(wrp_##C, C##_insert, int p0, int p1, IDispatch* p2) { return Call<V_##C>(this, None(),                   \
        [](V_##C& s, int a0, int a1, E& a2) { Between(a0, 0, s.size(), "the index"); InsertAt(s, s.constData() + a0, a1, a2); },\
        p0, p1, Ref<E>(p2)); }                                                                                         \
    KV_MEMBER(wrp_##C, C##_insert_2, int p0, IDispatch* p1) { return Call<V_##C>(this, None(),                         \
        [](V_##C& s, int a0, E& a1) { Between(a0, 0, s.size(), "the index"); s.insert(a0, a1); }, p0, Ref<E>(p1)); }      \
    KV_MEMBER(wrp_##C, C##_insert_3, IDispatch* p0, int p1, IDispatch* p2, IDispatch** r) { return Call<V_##C>(this,   \
        Object(r, kElem_##C), [](V_##C& s, const void* a0, int a1, E& a2) { return InsertAt(s, a0, a1, a2); }, VectorPosition<E>(p0), p1, \
        Ref<E>(p2)); }                                                                                                 \
    KV_MEMBER(wrp_##C, C##_insert_4, IDispatch* p0, IDispatch* p1, IDispatch** r) { return Call<V_##C>(this,           \
        Object(r, kElem_##C), [](V_##C& s, const void* a0, E& a1) { return InsertAt(s, a0, 1, a1); }, VectorPosition<E>(p0), Ref<E>(p1)); }\
    KV_MEMBER(wrp_##C, C##_isDetached, LONG* r) { return Call<V_##C>(this, Value(r), [](V_##C& s) { return s.isDetached(); }); } \
    KV_MEMBER(wrp_##C, C##_isEmpty, LONG* r) { return Call<V_##C>(this, Value(r), [](V_##C& s) { return s.isEmpty(); }); } \
    KV_MEMBER(wrp_##C, C##_last, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return qAsConst(NonEmpty(s)).last(); }); } \
    KV_MEMBER(wrp_##C, C##_last_2, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s) { return NonEmpty(s).last(); }); } \
    KV_MEMBER(wrp_##C, C##_lastIndexOf, IDispatch* p0, int p1, int* r) { return Call<V_##C>(this, Value(r), [](V_##C& s, E& a0, int a1) { return s.lastIndexOf(a0, a1); }, Ref<E>(p0), p1); } \
    KV_MEMBER(wrp_##C, C##_mid, int p0, int p1, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, int a0, int a1) { return s.mid(a0, a1); }, p0, p1); } \
    KV_MEMBER(wrp_##C, C##_operator_NOTEQUAL, IDispatch* p0, LONG* r) { return Call<V_##C>(this, Value(r), [](V_##C& s, V_##C& a0) { return !(s == a0); }, Ref<V_##C>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_PLUS, IDispatch* p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, V_##C& a0) { Grown(s, a0); return s + a0; }, Ref<V_##C>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_PLUS_ASSIGMENT, IDispatch* p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, E& a0) { return s += a0; }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_PLUS_ASSIGMENT_2, IDispatch* p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, V_##C& a0) { Grown(s, a0); return s += a0; }, Ref<V_##C>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_LESS_LESS, IDispatch* p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, E& a0) { return s << a0; }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_LESS_LESS_2, IDispatch* p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, V_##C& a0) { Grown(s, a0); return s << a0; }, Ref<V_##C>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_ASSIGMENT, IDispatch* p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kVec_##C), [](V_##C& s, V_##C& a0) { return s = a0; }, Ref<V_##C>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_EQUAL, IDispatch* p0, LONG* r) { return Call<V_##C>(this, Value(r), [](V_##C& s, V_##C& a0) { return s == a0; }, Ref<V_##C>(p0)); } \
    KV_MEMBER(wrp_##C, C##_operator_INDEXING, int p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s, int a0) { return qAsConst(s)[At(a0, s.size())]; }, p0); } \
    KV_MEMBER(wrp_##C, C##_operator_INDEXING_2, int p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s, int a0) { return s[At(a0, s.size())]; }, p0); } \
    KV_MEMBER(wrp_##C, C##_pop_back, ) { return Call<V_##C>(this, None(), [](V_##C& s) { NonEmpty(s).pop_back(); }); } \
    KV_MEMBER(wrp_##C, C##_pop_front, ) { return Call<V_##C>(this, None(), [](V_##C& s) { NonEmpty(s).pop_front(); }); } \
    KV_MEMBER(wrp_##C, C##_prepend, IDispatch* p0) { return Call<V_##C>(this, None(), [](V_##C& s, E& a0) { s.prepend(a0); }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_push_back, IDispatch* p0) { return Call<V_##C>(this, None(), [](V_##C& s, E& a0) { s.append(a0); }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_push_front, IDispatch* p0) { return Call<V_##C>(this, None(), [](V_##C& s, E& a0) { s.prepend(a0); }, Ref<E>(p0)); } \
    KV_MEMBER(wrp_##C, C##_remove, int p0, int p1) { return Call<V_##C>(this, None(), [](V_##C& s, int a0, int a1) { RequireRange(a0, a1, s.size()); s.remove(a0, a1); }, p0, p1); } \
    KV_MEMBER(wrp_##C, C##_remove_2, int p0) { return Call<V_##C>(this, None(), [](V_##C& s, int a0) { s.remove(At(a0, s.size())); }, p0); } \
    KV_MEMBER(wrp_##C, C##_replace, int p0, IDispatch* p1) { return Call<V_##C>(this, None(), [](V_##C& s, int a0, E& a1) { s.replace(At(a0, s.size()), a1); }, p0, Ref<E>(p1)); } \
    KV_MEMBER(wrp_##C, C##_reserve, int p0) { return Call<V_##C>(this, None(), [](V_##C& s, int a0) { s.reserve(Budget(a0, ElementBytes(s))); }, p0); } \
    KV_MEMBER(wrp_##C, C##_resize, int p0) { return Call<V_##C>(this, None(), [](V_##C& s, int a0) { s.resize(Made(Budget(Count(a0), ElementBytes(s)))); }, p0); } \
    KV_MEMBER(wrp_##C, C##_setSharable, LONG p0) { return Call<V_##C>(this, None(), [](V_##C& s, LONG a0) { s.setSharable(a0 != 0); }, p0); } \
    KV_MEMBER(wrp_##C, C##_size, int* r) { return Call<V_##C>(this, Value(r), [](V_##C& s) { return s.size(); }); } \
    KV_MEMBER(wrp_##C, C##_squeeze, ) { return Call<V_##C>(this, None(), [](V_##C& s) { s.squeeze(); }); } \
    KV_MEMBER(wrp_##C, C##_toList, IDispatch** r) { return Call<V_##C>(this, Copy(r, u"QList<" #E ">"), [](V_##C& s) { ListMade(s); return s.toList(); }); } \
    KV_MEMBER(wrp_##C, C##_value, int p0, IDispatch* p1, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s, int a0, E& a1) { return s.value(a0, a1); }, p0, Ref<E>(p1)); } \
    KV_MEMBER(wrp_##C, C##_value_2, int p0, IDispatch** r) { return Call<V_##C>(this, Copy(r, kElem_##C), [](V_##C& s, int a0) { return s.value(a0); }, p0); }

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// makes: QVector_QPointF__append QVector_QPointF__at QVector_QPointF__back QVector_QPointF__back_2
// makes: QVector_QPointF__begin QVector_QPointF__begin_2 QVector_QPointF__capacity QVector_QPointF__clear
// makes: QVector_QPointF__constBegin QVector_QPointF__constData QVector_QPointF__constEnd QVector_QPointF__contains
// makes: QVector_QPointF__count QVector_QPointF__count_2 QVector_QPointF__data QVector_QPointF__data_2
// makes: QVector_QPointF__detach QVector_QPointF__empty QVector_QPointF__end QVector_QPointF__end_2
// makes: QVector_QPointF__erase QVector_QPointF__erase_2 QVector_QPointF__fill QVector_QPointF__first
// makes: QVector_QPointF__first_2 QVector_QPointF__fromList QVector_QPointF__front QVector_QPointF__front_2
// makes: QVector_QPointF__indexOf QVector_QPointF__insert QVector_QPointF__insert_2 QVector_QPointF__insert_3
// makes: QVector_QPointF__insert_4 QVector_QPointF__isDetached QVector_QPointF__isEmpty QVector_QPointF__last
// makes: QVector_QPointF__last_2 QVector_QPointF__lastIndexOf QVector_QPointF__mid QVector_QPointF__operator_NOTEQUAL
// makes: QVector_QPointF__operator_PLUS QVector_QPointF__operator_PLUS_ASSIGMENT
// makes: QVector_QPointF__operator_PLUS_ASSIGMENT_2 QVector_QPointF__operator_LESS_LESS
// makes: QVector_QPointF__operator_LESS_LESS_2 QVector_QPointF__operator_ASSIGMENT QVector_QPointF__operator_EQUAL
// makes: QVector_QPointF__operator_INDEXING QVector_QPointF__operator_INDEXING_2 QVector_QPointF__pop_back
// makes: QVector_QPointF__pop_front QVector_QPointF__prepend QVector_QPointF__push_back QVector_QPointF__push_front
// makes: QVector_QPointF__remove QVector_QPointF__remove_2 QVector_QPointF__replace QVector_QPointF__reserve
// makes: QVector_QPointF__resize QVector_QPointF__setSharable QVector_QPointF__size QVector_QPointF__squeeze
// makes: QVector_QPointF__toList QVector_QPointF__value QVector_QPointF__value_2
KV_POINT_VECTOR(QVector_QPointF_, QPointF)
// makes: QVector_QPoint__append QVector_QPoint__at QVector_QPoint__back QVector_QPoint__back_2 QVector_QPoint__begin
// makes: QVector_QPoint__begin_2 QVector_QPoint__capacity QVector_QPoint__clear QVector_QPoint__constBegin
// makes: QVector_QPoint__constData QVector_QPoint__constEnd QVector_QPoint__contains QVector_QPoint__count
// makes: QVector_QPoint__count_2 QVector_QPoint__data QVector_QPoint__data_2 QVector_QPoint__detach
// makes: QVector_QPoint__empty QVector_QPoint__end QVector_QPoint__end_2 QVector_QPoint__erase QVector_QPoint__erase_2
// makes: QVector_QPoint__fill QVector_QPoint__first QVector_QPoint__first_2 QVector_QPoint__fromList
// makes: QVector_QPoint__front QVector_QPoint__front_2 QVector_QPoint__indexOf QVector_QPoint__insert
// makes: QVector_QPoint__insert_2 QVector_QPoint__insert_3 QVector_QPoint__insert_4 QVector_QPoint__isDetached
// makes: QVector_QPoint__isEmpty QVector_QPoint__last QVector_QPoint__last_2 QVector_QPoint__lastIndexOf
// makes: QVector_QPoint__mid QVector_QPoint__operator_NOTEQUAL QVector_QPoint__operator_PLUS
// makes: QVector_QPoint__operator_PLUS_ASSIGMENT QVector_QPoint__operator_PLUS_ASSIGMENT_2
// makes: QVector_QPoint__operator_LESS_LESS QVector_QPoint__operator_LESS_LESS_2 QVector_QPoint__operator_ASSIGMENT
// makes: QVector_QPoint__operator_EQUAL QVector_QPoint__operator_INDEXING QVector_QPoint__operator_INDEXING_2
// makes: QVector_QPoint__pop_back QVector_QPoint__pop_front QVector_QPoint__prepend QVector_QPoint__push_back
// makes: QVector_QPoint__push_front QVector_QPoint__remove QVector_QPoint__remove_2 QVector_QPoint__replace
// makes: QVector_QPoint__reserve QVector_QPoint__resize QVector_QPoint__setSharable QVector_QPoint__size
// makes: QVector_QPoint__squeeze QVector_QPoint__toList QVector_QPoint__value QVector_QPoint__value_2
KV_POINT_VECTOR(QVector_QPoint_, QPoint)
