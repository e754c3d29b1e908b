// Members of the bit array and bit reference, comparison functor, codec state,
// debug stream and rectangle wrappers written by hand (each "hand" in members.exceptions).
// qLess and the codec state are deprecated in Qt 5 but still what these members wrap.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <QtCore/QBitArray>
#include <QtCore/QDebug>
#include <QtCore/QRect>
#include <QtCore/QTextCodec>

#include <cstring>
#include <new>

#include "Guards.h"
#include "MemberKernel.h"
#include "wrapper_types.h"
#include "wrp_QBitArray.h"
#include "wrp_QBitRef.h"
#include "wrp_QDebug.h"
#include "wrp_QRect.h"
#include "wrp_QRectF.h"
#include "wrp_QTextCodec_ConverterState.h"
#include "wrp_qLess_QString_.h"

using namespace kvqt::members;

namespace {

// Qt keeps a bit reference's array and index private; this is their layout.
struct BitRefLayout {
    QBitArray* array;
    int index;
};
static_assert(sizeof(QBitRef) == sizeof(BitRefLayout), "QBitRef is an array reference and an index");

// The array may have shrunk since the reference was made: Qt would touch a
// bit past its end.
void RequireBit(const QBitRef& ref)
{
    BitRefLayout bit;
    std::memcpy(static_cast<void*>(&bit), static_cast<const void*>(&ref), sizeof bit);
    Require(bit.array && InRange(bit.index, bit.array->size()), "the bit is outside its array");
}

// Any exposer: its instance's address, which is written, never read.
struct AnyInstance {
    explicit AnyInstance(IDispatch* d) : d(d) {}
    IDispatch* d;
    const void* p = nullptr;
    HRESULT Unwrap(Args& args) noexcept
    {
        void* instance = nullptr;
        unsigned cls = 0;
        const HRESULT hr = args.Take(d, &instance, &cls);
        p = instance;
        return hr;
    }
    const void* Get() noexcept { return p; }
};

}  // namespace

// Member bodies from here to the end: one line each, wrapped only past 200 columns.
// clang-format off
KV_MEMBER(wrp_QBitRef, QBitRef_operator_bool, LONG* r) { return Call<QBitRef>(this, Value(r), [](QBitRef& s) { RequireBit(s); return bool(s); }); }
KV_MEMBER(wrp_QBitRef, QBitRef_operator_NOT, LONG* r) { return Call<QBitRef>(this, Value(r), [](QBitRef& s) { RequireBit(s); return !s; }); }
KV_MEMBER(wrp_QBitRef, QBitRef_operator_ASSIGMENT, IDispatch* p0, IDispatch** r)
{
    return Call<QBitRef>(
        this, Copy(r, u"QBitRef"),
        [](QBitRef& s, QBitRef& a0) {
            RequireBit(s);
            RequireBit(a0);
            return s = a0;
        },
        Ref<QBitRef>(p0));
}
KV_MEMBER(wrp_QBitRef, QBitRef_operator_ASSIGMENT_2, LONG p0, IDispatch** r) { return Call<QBitRef>(this, Copy(r, u"QBitRef"), [](QBitRef& s, LONG a0) { RequireBit(s); return s = a0 != 0; }, p0); }

// operator()(const QString &, const QString &) const: the instance holds nothing.
KV_MEMBER(wrp_qLess_QString_, qLess_QString__operator__, IDispatch* p0, IDispatch* p1, LONG* r)
{
    return Static(
        this, Value(r), [](QString& a0, QString& a1) { return qLess<QString>()(a0, a1); }, Ref<QString>(p0),
        Ref<QString>(p1));
}

// operator<<(const void *) given the address of the argument exposer's instance
KV_MEMBER(wrp_QDebug, QDebug_operator_LESS_LESS_15, IDispatch* p0, IDispatch** r) { return Call<QDebug>(this, Copy(r, u"QDebug"), [](QDebug& s, const void* a0) { return s << a0; }, AnyInstance(p0)); }
KV_MEMBER(wrp_QDebug, QDebug_operator_LESS_LESS_17, IDispatch* p0, IDispatch** r) { return Call<QDebug>(this, Copy(r, u"QDebug"), [](QDebug& s, const void* a0) { return s << a0; }, AnyInstance(p0)); }

// ConverterState(QTextCodec::ConversionFlags), in place. The state here is
// always alive (the destructor member never ends one its owner holds), so it
// is ended first: building over it would lose what it allocated.
KV_MEMBER(wrp_QTextCodec_ConverterState, QTextCodec_ConverterState_ConverterState, IDispatch* p0)
{
    return Call<QTextCodec::ConverterState>(
        this, None(),
        [](QTextCodec::ConverterState& s, QTextCodec::ConversionFlags& a0) {
            s.~ConverterState();
            new (&s) QTextCodec::ConverterState(a0);
        },
        Ref<QTextCodec::ConversionFlags>(p0));
}

// The "|" operators, whose recorded signatures lost their operator.
KV_MEMBER(wrp_QBitArray, QBitArray_operator_OR_ASSIGMENT, IDispatch* p0, IDispatch** r)
{
    return Call<QBitArray>(
        this, Copy(r, u"QBitArray"), [](QBitArray& s, QBitArray& a0) { return s |= a0; }, Ref<QBitArray>(p0));
}
KV_MEMBER(wrp_QRect, QRect_operator_OR, IDispatch* p0, IDispatch** r) { return Call<QRect>(this, Copy(r, u"QRect"), [](QRect& s, QRect& a0) { return s | a0; }, Ref<QRect>(p0)); }
KV_MEMBER(wrp_QRect, QRect_operator_OR_ASSIGMENT, IDispatch* p0, IDispatch** r) { return Call<QRect>(this, Copy(r, u"QRect"), [](QRect& s, QRect& a0) { return s |= a0; }, Ref<QRect>(p0)); }
KV_MEMBER(wrp_QRectF, QRectF_operator_OR, IDispatch* p0, IDispatch** r) { return Call<QRectF>(this, Copy(r, u"QRectF"), [](QRectF& s, QRectF& a0) { return s | a0; }, Ref<QRectF>(p0)); }
KV_MEMBER(wrp_QRectF, QRectF_operator_OR_ASSIGMENT, IDispatch* p0, IDispatch** r) { return Call<QRectF>(this, Copy(r, u"QRectF"), [](QRectF& s, QRectF& a0) { return s |= a0; }, Ref<QRectF>(p0)); }
