// ITypeInfo::Invoke: arguments converted to the declared types, the method
// called at its vtable slot (through a plain function pointer where every
// value fits a register or stack word, else through libffi), the result made
// a VARIANT.
// Every conversion happens before the call, so a rejected argument means
// the method is not called at all.
#include "typelib_model.h"

#include <memoryapi.h>
#include <winplat/extents.h>

#include "module_internal.h"

#include <ffi.h>

#include <algorithm>
#include <memory>

namespace winplat::tlb {
namespace {

// Room for any native value the boundary passes, a VARIANT included, plus
// zero bytes behind it so a by-value byte or character reads as a string.
struct alignas(16) Slot {
    uint8_t bytes[32];
};

constexpr int kMaxAliasDepth = 16;

// Per-call arrays: on the stack for the usual parameter counts.
template <class T, size_t N>
class SmallArray {
public:
    explicit SmallArray(size_t n) : n_(n)
    {
        if (n > N) heap_.reset(new T[n]());
    }
    T* data() { return heap_ ? heap_.get() : inline_; }
    T& operator[](size_t i) { return data()[i]; }

private:
    size_t n_;
    T inline_[N];  // every element used is written before it is read
    std::unique_ptr<T[]> heap_;
};

ffi_type* FfiType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: return &ffi_type_sint8;
    case VT_UI1: return &ffi_type_uint8;
    case VT_I2: case VT_BOOL: return &ffi_type_sint16;
    case VT_UI2: return &ffi_type_uint16;
    case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT: return &ffi_type_sint32;
    case VT_UI4: case VT_UINT: return &ffi_type_uint32;
    case VT_I8: case VT_CY: return &ffi_type_sint64;
    case VT_UI8: return &ffi_type_uint64;
    case VT_R4: return &ffi_type_float;
    case VT_R8: case VT_DATE: return &ffi_type_double;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: case VT_PTR: case VT_INT_PTR: case VT_UINT_PTR:
        return &ffi_type_pointer;
    case VT_VOID: return &ffi_type_void;
    default: return nullptr;
    }
}

size_t WidthOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: case VT_HRESULT: return 4;
    default: return 8;
    }
}

// Types whose values have the same width and meaning: one is the other as it is.
bool SameMeaning(VARTYPE target, VARTYPE given)
{
    if (target == given) return true;
    auto same = [&](VARTYPE a, VARTYPE b) { return (target == a && given == b) || (target == b && given == a); };
    return same(VT_I4, VT_INT) || same(VT_UI4, VT_UINT);
}

// A VT_BYREF of the same width and meaning as the declared target.
bool ByrefMatches(VARTYPE target, VARTYPE given)
{
    if (SameMeaning(target, given)) return true;
    if (target == VT_PTR) return given == VT_I8 || given == VT_UI8;  // a 64-bit variable holding an address
    return target == VT_VOID;
}

// The bytes of the caller's variable that a VT_BYREF of type given reaches.
size_t ByrefWidth(VARTYPE given)
{
    if (given == VT_VARIANT) return sizeof(VARIANT);
    if (given == VT_DECIMAL) return 16;
    return WidthOf(given);
}

// The method being called on this thread, innermost first. The library is
// never unloaded (-z nodelete), so its one word may sit in the static block:
// read on every call, it then costs no call into the loader.
__attribute__((tls_model("initial-exec"))) thread_local const winplat_InvokeFrame* t_invoke = nullptr;

// Makes a call's argument extents known to the method for the call's length.
class InvokeScope {
public:
    InvokeScope(const void* instance, const winplat_ArgExtent* extents, unsigned count) noexcept
        : frame_{instance, extents, count, t_invoke}
    {
        t_invoke = &frame_;
    }
    ~InvokeScope() { t_invoke = frame_.outer; }
    InvokeScope(const InvokeScope&) = delete;
    InvokeScope& operator=(const InvokeScope&) = delete;

private:
    winplat_InvokeFrame frame_;
};

// A raw address is taken only where the memory the member reaches through
// it is there: a string of bytes or 16-bit units up to its terminator, any
// other scalar read and written in place. An untyped pointer goes as given:
// what lies behind it is the member's to judge.
bool RawAddressUsable(VARTYPE target, void* p)
{
    switch (target) {
    case VT_VOID: return true;
    case VT_I1: case VT_UI1: return winplat::module::StringReadable(p, 1, UINT_PTR(-1));
    case VT_UI2: return winplat::module::StringReadable(p, 2, UINT_PTR(-1));
    default: {
        const size_t n = WidthOf(target);
        return !IsBadReadPtr(p, n) && !IsBadWritePtr(p, n);
    }
    }
}

// The one place where control leaves for the member. A C++ exception that a
// member lets out stops here, before it reaches the caller's frames.
bool CallMember(ffi_cif* cif, void* fn, Slot* rvalue, void** values) noexcept
{
    try {
        ffi_call(cif, FFI_FN(fn), rvalue, values);
        return true;
    } catch (...) {
        return false;
    }
}

// How a value becomes its 64-bit word in a direct call; None for the types
// that go only through libffi. A floating value's word is its bits: a float
// zero-extended, for the low lane of its vector register.
enum class Widen : uint8_t { None, S8, U8, S16, U16, S32, U32, U64 };

Widen WidenOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: return Widen::S8;
    case VT_UI1: return Widen::U8;
    case VT_I2: case VT_BOOL: return Widen::S16;
    case VT_UI2: return Widen::U16;
    case VT_I4: case VT_INT: case VT_ERROR: case VT_HRESULT: return Widen::S32;
    case VT_UI4: case VT_UINT: return Widen::U32;
    case VT_I8: case VT_CY: case VT_UI8: case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: case VT_PTR:
    case VT_INT_PTR: case VT_UINT_PTR:
        return Widen::U64;
    case VT_R4: return Widen::U32;
    case VT_R8: case VT_DATE: return Widen::U64;
    default: return Widen::None;
    }
}

// The types that travel in vector registers.
bool IsFloating(VARTYPE vt) { return vt == VT_R4 || vt == VT_R8 || vt == VT_DATE; }

uint64_t Widened(const Slot& s, Widen how)
{
    switch (how) {
    case Widen::S8: { int8_t v; std::memcpy(&v, s.bytes, 1); return uint64_t(int64_t(v)); }
    case Widen::U8: return s.bytes[0];
    case Widen::S16: { int16_t v; std::memcpy(&v, s.bytes, 2); return uint64_t(int64_t(v)); }
    case Widen::U16: { uint16_t v; std::memcpy(&v, s.bytes, 2); return v; }
    case Widen::S32: { int32_t v; std::memcpy(&v, s.bytes, 4); return uint64_t(int64_t(v)); }
    case Widen::U32: { uint32_t v; std::memcpy(&v, s.bytes, 4); return v; }
    default: { uint64_t v; std::memcpy(&v, s.bytes, 8); return v; }
    }
}

#if defined(__x86_64__)
// Methods whose instance, parameters and result are integers, pointers or
// floating-point values are called through a plain function pointer instead
// of libffi. Under the System V convention the integer values fill six
// general registers in order, the floating ones eight vector registers, and
// whatever does not fit goes on the stack, one 8-byte word each in parameter
// order whatever its class. The caller removes its stack words after the
// call, so a callee given more register or stack words than it declares
// reads its own and ignores the rest. A call's words are laid out in that
// order: general registers, vector registers, stack.
constexpr size_t kGprWords = 6;
constexpr size_t kXmmWords = 8;
constexpr size_t kStackWords = 16;
constexpr size_t kXmmAt = kGprWords;
constexpr size_t kStackAt = kGprWords + kXmmWords;
constexpr size_t kDirectWords = kStackAt + kStackWords;

// Which words a call passes: the fewer, the cheaper the call.
enum class Shape : uint8_t {
    Gpr,    // general registers only, and an integer result
    Regs,   // general and vector registers
    Stack,  // every word
};

template <class R>
R CallWithVectors(void* fn, const uint64_t* w, Shape shape)
{
    auto d = [w](size_t i) {
        double v;
        std::memcpy(&v, &w[kXmmAt + i], sizeof v);  // the register's bits, not a conversion
        return v;
    };
    using U = uint64_t;
    switch (shape) {
    case Shape::Regs:
        return reinterpret_cast<R (*)(U, U, U, U, U, U, double, double, double, double, double, double, double,
                                      double)>(fn)(w[0], w[1], w[2], w[3], w[4], w[5], d(0), d(1), d(2), d(3), d(4),
                                                   d(5), d(6), d(7));
    default: {
        const U* s = w + kStackAt;
        return reinterpret_cast<R (*)(U, U, U, U, U, U, double, double, double, double, double, double, double,
                                      double, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U)>(fn)(
            w[0], w[1], w[2], w[3], w[4], w[5], d(0), d(1), d(2), d(3), d(4), d(5), d(6), d(7), s[0], s[1], s[2],
            s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15]);
    }
    }
}

// The result comes back in the first general register, or in the first
// vector register for a floating type (a float in its low lane: the slot's
// first four bytes).
__attribute__((noinline)) bool CallWide(void* fn, const uint64_t* w, Shape shape, bool vectorResult,
                                        Slot* rvalue) noexcept
{
    try {
        if (vectorResult) {
            const double r = CallWithVectors<double>(fn, w, shape);
            std::memcpy(rvalue->bytes, &r, sizeof r);
        } else {
            const uint64_t r = CallWithVectors<uint64_t>(fn, w, shape);
            std::memcpy(rvalue->bytes, &r, sizeof r);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The usual case, general registers and an integer result.
bool CallGpr(void* fn, const uint64_t* w, Slot* rvalue) noexcept
{
    try {
        using U = uint64_t;
        const U r = reinterpret_cast<U (*)(U, U, U, U, U, U)>(fn)(w[0], w[1], w[2], w[3], w[4], w[5]);
        std::memcpy(rvalue->bytes, &r, sizeof r);
        return true;
    } catch (...) {
        return false;
    }
}
#else
constexpr size_t kDirectWords = 0;  // libffi for every method
#endif

// The declared type of a node with aliases and enumerations resolved.
struct Declared {
    VARTYPE vt = VT_EMPTY;
    int32_t inner = kNoType;  // the target of a pointer
};

Declared Resolve(const LibModel& lib, int32_t node, int depth = 0)
{
    Declared d;
    TypeNode simple;
    const TypeNode* found = lib.Node(node, simple);
    if (!found || depth > kMaxAliasDepth) return d;
    const TypeNode& n = *found;
    if (n.vt != VT_USERDEFINED) {
        d.vt = n.vt;
        d.inner = n.inner;
        return d;
    }
    // Enumerations travel as 32-bit integers; aliases as what they name.
    if (n.href & 3) return d;
    const size_t idx = n.href / kTypeRecordSize;
    if (n.href % kTypeRecordSize || idx >= lib.TypeCount()) return d;
    const TypeModel& t = lib.Type(uint32_t(idx));
    if (t.kind == TKIND_ENUM) d.vt = VT_I4;
    if (t.kind == TKIND_ALIAS) return Resolve(lib, t.aliasType, depth + 1);
    return d;
}

}  // namespace

// How a returned value becomes the caller's VARIANT.
struct ResultForm {
    enum Kind : uint8_t { kBad, kEmpty, kValue, kVariant };
    Kind kind = kBad;
    VARTYPE vt = VT_EMPTY;  // kValue: the VARIANT's type
    uint8_t width = 0;      // kValue: bytes of the value
};

// Everything about a method's calling form that does not depend on the
// arguments: worked out on its first call, shared by every later one.
struct CallPlan {
    std::vector<Declared> params;  // each parameter's declared type
    std::vector<Declared> targets; // what each pointer parameter points at
    Declared retType;              // what the retval parameter points at
    Declared ret;                  // the declared result
    int retval = -1;               // the retval parameter, if the last one is
    size_t supplied = 0;           // parameters the caller gives
    size_t badParam = SIZE_MAX;    // the first parameter no call can pass
    bool badResult = false;        // a result type no call can return
    bool prepared = false;         // cif is ready
    bool direct = false;           // called without libffi (widen and word say how)
    bool byValue = false;          // direct, and every parameter a value or the retval: no locale, no pointer
    bool vectorResult = false;     // direct, the result in a vector register
    uint8_t shape = 0;             // direct: which words the call passes
    int vtableSlot = 0;            // the method's index in the vtable
    bool noArguments = false;      // direct through general registers: the instance and the retval only
    ResultForm retForm;            // of what the retval parameter points at
    ResultForm resultForm;         // of the declared result
    std::vector<Widen> widen;      // each parameter's widening for a direct call
    std::vector<uint8_t> word;     // each parameter's word in a direct call
    std::vector<ffi_type*> types;  // the instance, then every parameter
    ffi_cif cif{};
};

void FreeCallPlan(CallPlan* plan) { delete plan; }

namespace {

#if defined(__x86_64__)
// The words of a direct call, as many as its shape passes. The usual call,
// general registers only, fills six words at fixed places; a wider one
// finds each parameter's word in the plan.
template <bool Wide>
class Words {
public:
    Words(const CallPlan& plan, void* instance)
    {
        w_[0] = reinterpret_cast<uint64_t>(instance);
        std::fill_n(w_ + 1, (Wide ? (Shape(plan.shape) == Shape::Regs ? kStackAt : kDirectWords) : kGprWords) - 1, 0);
    }
    // Parameter i's word.
    uint64_t& At(const CallPlan& plan, size_t i) { return w_[Wide ? plan.word[i] : i + 1]; }
    bool Call(const CallPlan& plan, void* fn, Slot* rvalue) const
    {
        return Wide ? CallWide(fn, w_, Shape(plan.shape), plan.vectorResult, rvalue) : CallGpr(fn, w_, rvalue);
    }

private:
    uint64_t w_[Wide ? kDirectWords : kGprWords];
};
#endif

ResultForm FormOf(VARTYPE vt)
{
    ResultForm form;
    switch (vt) {
    case VT_VOID: form.kind = ResultForm::kEmpty; return form;
    case VT_VARIANT: form.kind = ResultForm::kVariant; return form;
    case VT_PTR: case VT_INT_PTR: case VT_UINT_PTR: vt = VT_I8; break;  // raw addresses travel as 64-bit integers
    case VT_HRESULT: vt = VT_ERROR; break;
    default:
        if (!FfiType(vt)) return form;  // kBad
        break;
    }
    form.kind = ResultForm::kValue;
    form.vt = vt;
    form.width = uint8_t(WidthOf(vt));
    return form;
}

// The caller's VARIANT from a returned value (a failure leaves it as it was).
// The value is gathered in a register and the VARIANT written once: VT_EMPTY
// with a clean value field, then the value and its type. Each width is read
// as itself: a narrow read into a wider stack word would make the wide read
// wait for the narrow store.
inline HRESULT BuildResult(const ResultForm& form, const Slot& slot, VARIANT* out)
{
    switch (form.kind) {
    case ResultForm::kEmpty:
        std::memset(out, 0, sizeof *out);
        return S_OK;
    case ResultForm::kVariant:
        std::memcpy(out, slot.bytes, sizeof(VARIANT));
        return S_OK;
    case ResultForm::kBad:
        return DISP_E_BADVARTYPE;  // out untouched
    default:
        break;
    }
    uint64_t value;
    switch (form.width) {
    case 1: value = slot.bytes[0]; break;
    case 2: { uint16_t v; std::memcpy(&v, slot.bytes, 2); value = v; break; }
    case 4: { uint32_t v; std::memcpy(&v, slot.bytes, 4); value = v; break; }
    default: std::memcpy(&value, slot.bytes, 8); break;
    }
    std::memset(out, 0, sizeof *out);
    out->ullVal = value;
    out->vt = form.vt;
    return S_OK;
}

// After the call: a thrown exception or a failed HRESULT becomes
// DISP_E_EXCEPTION, anything else the result. A failed member's error
// information fills the EXCEPINFO's source and description.
HRESULT Finish(const CallPlan& plan, bool called, const Slot& rvalue, const Slot* retSlot, VARIANT* result,
               EXCEPINFO* excep)
{
    if (!called) {
        if (excep) {
            *excep = EXCEPINFO{};
            excep->scode = E_UNEXPECTED;
        }
        return DISP_E_EXCEPTION;
    }
    const bool hresult = plan.ret.vt == VT_HRESULT;
    if (hresult) {
        HRESULT hr;
        std::memcpy(&hr, rvalue.bytes, sizeof hr);
        if (FAILED(hr)) {
            if (excep) {
                *excep = EXCEPINFO{};
                excep->scode = hr;
                // What the member said of its failure, as its error information.
                IErrorInfo* info = nullptr;
                if (GetErrorInfo(0, &info) == S_OK && info) {
                    info->GetSource(&excep->bstrSource);
                    info->GetDescription(&excep->bstrDescription);
                    info->Release();
                }
            }
            return DISP_E_EXCEPTION;
        }
    }

    // Built straight into the caller's VARIANT.
    VARIANT dropped;
    VARIANT* out = result ? result : &dropped;
    HRESULT hr = retSlot ? BuildResult(plan.retForm, *retSlot, out)
                 : hresult ? (std::memset(out, 0, sizeof *out), S_OK)
                           : BuildResult(plan.resultForm, rvalue, out);
    if (FAILED(hr)) return hr;
    if (!result) VariantClear(&dropped);  // nobody takes the result: drop what it owns
    return S_OK;
}

std::unique_ptr<CallPlan> MakePlan(const LibModel& lib, const FuncModel& f)
{
    auto plan = std::make_unique<CallPlan>();
    const size_t n = f.params.size();
    for (size_t i = 0; i < n; ++i) {
        const USHORT fl = f.params[i].flags;
        if ((fl & PARAMFLAG_FRETVAL) && i + 1 == n) plan->retval = int(i);
        else if (!(fl & PARAMFLAG_FLCID)) ++plan->supplied;
    }
    plan->params.resize(n);
    plan->targets.resize(n);
    plan->types.resize(n + 1);
    plan->types[0] = &ffi_type_pointer;
    for (size_t i = 0; i < n; ++i) {
        const Declared d = plan->params[i] = Resolve(lib, f.params[i].type);
        if (d.vt == VT_PTR) plan->targets[i] = Resolve(lib, d.inner);
        ffi_type*& t = plan->types[i + 1];
        if (int(i) == plan->retval) {
            if (d.vt != VT_PTR && plan->badParam == SIZE_MAX) plan->badParam = i;
            plan->retType = plan->targets[i];
            t = &ffi_type_pointer;
        } else if (f.params[i].flags & PARAMFLAG_FLCID) {
            t = &ffi_type_uint32;
        } else {
            t = FfiType(d.vt);
            if ((!t || d.vt == VT_VOID) && plan->badParam == SIZE_MAX) plan->badParam = i;
        }
    }
    plan->ret = Resolve(lib, f.result);
    ffi_type* rtype = FfiType(plan->ret.vt);
    plan->badResult = !rtype;
    if (plan->badParam == SIZE_MAX && rtype)
        plan->prepared = ffi_prep_cif(&plan->cif, FFI_DEFAULT_ABI, unsigned(n + 1), rtype, plan->types.data()) == FFI_OK;
    plan->vtableSlot = VtableSlot(lib, f);
    // A direct call needs every value in a register or a stack word of its
    // own, and a result in a register.
    plan->widen.resize(n);
    plan->word.resize(n);
    const Widen result = plan->ret.vt == VT_VOID ? Widen::U64 : WidenOf(plan->ret.vt);
    bool direct = kDirectWords > 0 && plan->prepared && result != Widen::None;
#if defined(__x86_64__)
    size_t gpr = 1, xmm = 0, stack = 0;  // the instance takes the first general register
    for (size_t i = 0; direct && i < n; ++i) {
        const bool value = int(i) != plan->retval && !(f.params[i].flags & PARAMFLAG_FLCID);
        const Widen how = int(i) == plan->retval                  ? Widen::U64
                          : (f.params[i].flags & PARAMFLAG_FLCID) ? Widen::U32
                                                                  : WidenOf(plan->params[i].vt);
        const bool vector = value && IsFloating(plan->params[i].vt);
        plan->widen[i] = how;
        size_t at;
        if (vector && xmm < kXmmWords) at = kXmmAt + xmm++;
        else if (!vector && gpr < kGprWords) at = gpr++;
        else at = kStackAt + stack++;
        plan->word[i] = uint8_t(at);
        direct = how != Widen::None && stack <= kStackWords;
    }
    plan->vectorResult = IsFloating(plan->ret.vt);
    plan->shape = uint8_t(stack ? Shape::Stack : xmm || plan->vectorResult ? Shape::Regs : Shape::Gpr);
#endif
    plan->direct = direct;
    plan->byValue = direct;
    for (size_t i = 0; plan->byValue && i < n; ++i)
        plan->byValue = int(i) == plan->retval ||
                        (!(f.params[i].flags & PARAMFLAG_FLCID) && plan->params[i].vt != VT_PTR);
    plan->retForm = FormOf(plan->retType.vt);
    plan->resultForm = FormOf(plan->ret.vt);
#if defined(__x86_64__)
    plan->noArguments = plan->byValue && Shape(plan->shape) == Shape::Gpr && f.funckind != FUNC_DISPATCH &&
                        f.oVft >= 0 && n == (plan->retval >= 0 ? 1u : 0u);
#endif
    return plan;
}

const CallPlan& PlanOf(const LibModel& lib, const FuncModel& f)
{
    if (const CallPlan* plan = f.plan.p.load(std::memory_order_acquire)) return *plan;
    std::unique_ptr<CallPlan> made = MakePlan(lib, f);
    CallPlan* expected = nullptr;
    if (f.plan.p.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return *made.release();
    return *expected;  // another thread's plan won
}

class Call {
public:
    Call(const LibModel& lib, const FuncModel& f) : lib_(lib), f_(f), plan_(PlanOf(lib, f)) {}
    ~Call()
    {
        for (auto& v : temps_) VariantClear(&v);
        for (IUnknown* u : refs_) u->Release();
    }

    HRESULT Run(void* instance, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep, UINT* argErr);

private:
    // Any call: named arguments, pointers, locales, floating point, libffi.
    __attribute__((noinline)) HRESULT RunGeneral(void* instance, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep,
                                                 UINT* argErr);
    template <bool Wide>
    HRESULT RunByValue(void* instance, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep, UINT* argErr);
    template <bool Wide>
    bool CallFromSlots(void* fn, void* instance, const Slot* slots, Slot* rvalue) const;
    HRESULT ConvertValue(VARTYPE vt, const VARIANT& arg, Slot& slot);
    HRESULT ConvertObject(VARTYPE vt, const VARIANT& arg, void*& out);
    HRESULT ConvertPointer(const Declared& target, VARIANT* arg, Slot& slot, Slot& pointee, winplat_ArgExtent& extent);

    const LibModel& lib_;
    const FuncModel& f_;
    const CallPlan& plan_;
    std::vector<VARIANT> temps_;  // converted values that own something
    std::vector<std::unique_ptr<std::string>> strings_;
    std::vector<IUnknown*> refs_;
};

const VARIANT& Deref(const VARIANT& v)
{
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) return *v.pvarVal;
    return v;
}

HRESULT Call::ConvertObject(VARTYPE vt, const VARIANT& arg, void*& out)
{
    out = nullptr;
    const VARTYPE base = VARTYPE(arg.vt & ~VT_BYREF);
    const bool byref = (arg.vt & VT_BYREF) != 0;
    if (arg.vt == VT_EMPTY || arg.vt == VT_NULL) return S_OK;
    if (base != VT_DISPATCH && base != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    IUnknown* given = byref ? (arg.ppunkVal ? *arg.ppunkVal : nullptr) : arg.punkVal;
    if (!given) return S_OK;
    if (vt == VT_UNKNOWN || base == VT_DISPATCH) {
        out = given;  // an IDispatch is an IUnknown; the caller's reference covers the call
        return S_OK;
    }
    IDispatch* disp = nullptr;
    if (FAILED(given->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp)
        return DISP_E_TYPEMISMATCH;
    refs_.push_back(disp);
    out = disp;
    return S_OK;
}

HRESULT Call::ConvertValue(VARTYPE vt, const VARIANT& arg, Slot& slot)
{
    std::memset(&slot, 0, sizeof slot);
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        void* p = nullptr;
        HRESULT hr = ConvertObject(vt, arg, p);
        std::memcpy(slot.bytes, &p, sizeof p);
        return hr;
    }
    if (!FfiType(vt) || vt == VT_VOID || vt == VT_PTR) return DISP_E_BADVARTYPE;
    // Hosts give integers as VT_I4 where the library declares VT_INT.
    if (vt != VT_BSTR && SameMeaning(vt, arg.vt)) {
        std::memcpy(slot.bytes, &arg.llVal, WidthOf(vt));  // already the declared type
        return S_OK;
    }
    VARIANT tmp;
    VariantInit(&tmp);
    HRESULT hr = VariantChangeType(&tmp, &arg, 0, vt == VT_HRESULT ? VARTYPE(VT_ERROR) : vt);
    if (FAILED(hr)) return hr;
    std::memcpy(slot.bytes, &tmp.llVal, WidthOf(vt));
    if (tmp.vt == VT_BSTR) temps_.push_back(tmp);  // freed after the call
    return S_OK;
}

HRESULT Call::ConvertPointer(const Declared& target, VARIANT* argp, Slot& slot, Slot& pointee,
                             winplat_ArgExtent& extent)
{
    const VARIANT& arg = Deref(*argp);
    const VARTYPE given = VARTYPE(arg.vt & ~VT_BYREF);
    const bool text = target.vt == VT_UI1 || target.vt == VT_I1 || target.vt == VT_UI2;
    void* p = nullptr;
    extent = winplat_ArgExtent{};

    if (arg.vt == VT_EMPTY || arg.vt == VT_NULL || (arg.vt == VT_DISPATCH && !arg.pdispVal)) {
        // No object and no value: a null pointer.
    } else if ((arg.vt & VT_BYREF) && ByrefMatches(target.vt, given)) {
        p = arg.byref;  // the caller's own variable: written in place
        extent.bytes = ByrefWidth(given);
    } else if (given == VT_BSTR && (target.vt == VT_UI1 || target.vt == VT_UI2)) {
        BSTR s = (arg.vt & VT_BYREF) ? (arg.pbstrVal ? *arg.pbstrVal : nullptr) : arg.bstrVal;
        if (target.vt == VT_UI1) {
            strings_.push_back(std::make_unique<std::string>(s ? ToUtf8Len(s, SysStringLen(s)) : std::string()));
            p = strings_.back()->data();
            extent.bytes = strings_.back()->size();
        } else if (s) {
            p = s;
            extent.bytes = SysStringLen(s) * sizeof(OLECHAR);
        } else {
            std::memset(&pointee, 0, sizeof pointee);
            p = &pointee;
        }
        extent.flags = WINPLAT_EXTENT_TERMINATED;
    } else if ((arg.vt == VT_I8 || arg.vt == VT_UI8) && target.vt != VT_I8 && target.vt != VT_UI8) {
        p = reinterpret_cast<void*>(arg.llVal);  // a raw address
        if (p && !RawAddressUsable(target.vt, p)) return DISP_E_TYPEMISMATCH;  // zero: a null pointer, as VT_EMPTY
        extent.flags = WINPLAT_EXTENT_RAW;
    } else if (target.vt != VT_PTR && target.vt != VT_VOID && target.vt != VT_EMPTY) {
        HRESULT hr = ConvertValue(target.vt, arg, pointee);
        if (FAILED(hr)) return hr;
        p = &pointee;
        // One value; the slot's zero bytes behind it end a one-character text.
        extent.bytes = WidthOf(target.vt);
        if (text) extent.flags = WINPLAT_EXTENT_TERMINATED;
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    std::memcpy(slot.bytes, &p, sizeof p);
    extent.p = p;
    return S_OK;
}

HRESULT Call::Run(void* instance, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
#if defined(__x86_64__)
    if (plan_.byValue && dp->cNamedArgs == 0)
        return Shape(plan_.shape) == Shape::Gpr ? RunByValue<false>(instance, dp, result, excep, argErr)
                                                : RunByValue<true>(instance, dp, result, excep, argErr);
#endif
    return RunGeneral(instance, dp, result, excep, argErr);
}

HRESULT Call::RunGeneral(void* instance, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    const size_t n = f_.params.size();
    if (dp->cNamedArgs > dp->cArgs || (dp->cArgs && !dp->rgvarg) || (dp->cNamedArgs && !dp->rgdispidNamedArgs))
        return E_INVALIDARG;
    if (f_.funckind == FUNC_DISPATCH || f_.oVft < 0) return DISP_E_MEMBERNOTFOUND;

    // Which parameters the caller supplies, and where the result goes.
    SmallArray<int, 16> argOf(n);  // index into rgvarg
    for (size_t i = 0; i < n; ++i) argOf[i] = -1;
    const int retval = plan_.retval;
    if (dp->cArgs != plan_.supplied) return DISP_E_BADPARAMCOUNT;

    const size_t positional = dp->cArgs - dp->cNamedArgs;
    size_t k = 0;  // index among supplied parameters
    for (size_t i = 0; i < n; ++i) {
        if (int(i) == retval || (f_.params[i].flags & PARAMFLAG_FLCID)) continue;
        if (k < positional) argOf[i] = int(dp->cArgs - 1 - k);
        ++k;
    }
    for (UINT a = 0; a < dp->cNamedArgs; ++a) {
        const DISPID id = dp->rgdispidNamedArgs[a];
        if (id < 0 || size_t(id) >= n || argOf[size_t(id)] != -1 || int(id) == retval ||
            (f_.params[size_t(id)].flags & PARAMFLAG_FLCID)) {
            if (argErr) *argErr = a;
            return DISP_E_PARAMNOTFOUND;
        }
        argOf[size_t(id)] = int(a);
    }
    for (size_t i = 0; i < n; ++i) {
        if (int(i) != retval && !(f_.params[i].flags & PARAMFLAG_FLCID) && argOf[i] < 0) return DISP_E_PARAMNOTFOUND;
    }

    // The instance, then every parameter, in declaration order.
    SmallArray<Slot, 17> slots(n + 1);
    SmallArray<Slot, 16> pointees(n);
    SmallArray<void*, 17> values(n + 1);
    SmallArray<winplat_ArgExtent, 16> extents(n);
    unsigned extentCount = 0;
    std::memcpy(slots[0].bytes, &instance, sizeof instance);
    values[0] = &slots[0];
    for (size_t i = 0; i < n; ++i) {
        Slot& s = slots[i + 1];
        values[i + 1] = &s;
        if (i == plan_.badParam) return DISP_E_BADVARTYPE;
        if (int(i) == retval) {
            std::memset(&pointees[i], 0, sizeof(Slot));
            void* p = &pointees[i];
            std::memcpy(s.bytes, &p, sizeof p);
            continue;
        }
        if (f_.params[i].flags & PARAMFLAG_FLCID) {
            const LCID lcid = LOCALE_USER_DEFAULT;
            std::memcpy(s.bytes, &lcid, sizeof lcid);
            continue;
        }
        const Declared& d = plan_.params[i];
        VARIANT* arg = &dp->rgvarg[argOf[i]];
        HRESULT hr = d.vt == VT_PTR ? ConvertPointer(plan_.targets[i], arg, s, pointees[i], extents[extentCount])
                                    : ConvertValue(d.vt, Deref(*arg), s);
        if (FAILED(hr)) {
            if (argErr) *argErr = UINT(argOf[i]);
            return hr;
        }
        if (d.vt == VT_PTR && extents[extentCount].p) ++extentCount;
    }

    if (plan_.badResult) return DISP_E_BADVARTYPE;
    if (!plan_.prepared) return E_UNEXPECTED;
    void** vtable = *static_cast<void***>(instance);
    void* fn = vtable[plan_.vtableSlot];

    Slot rvalue{};
    bool called;
#if defined(__x86_64__)
    if (plan_.direct) {
        InvokeScope scope(instance, extents.data(), extentCount);
        called = Shape(plan_.shape) == Shape::Gpr ? CallFromSlots<false>(fn, instance, slots.data() + 1, &rvalue)
                                                  : CallFromSlots<true>(fn, instance, slots.data() + 1, &rvalue);
    } else
#endif
    {
        ffi_cif* cif = const_cast<ffi_cif*>(&plan_.cif);  // ffi_call only reads it
        InvokeScope scope(instance, extents.data(), extentCount);
        called = CallMember(cif, fn, &rvalue, values.data());
    }
    return Finish(plan_, called, rvalue, retval >= 0 ? &pointees[size_t(retval)] : nullptr, result, excep);
}

#if defined(__x86_64__)
// A direct call of values the general binding has converted.
template <bool Wide>
bool Call::CallFromSlots(void* fn, void* instance, const Slot* slots, Slot* rvalue) const
{
    Words<Wide> words(plan_, instance);
    for (size_t i = 0; i < f_.params.size(); ++i) words.At(plan_, i) = Widened(slots[i], plan_.widen[i]);
    return words.Call(plan_, fn, rvalue);
}

// The usual call: positional values only, each converted straight into its
// word; the same checks in the same order as the general binding.
template <bool Wide>
HRESULT Call::RunByValue(void* instance, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    if (dp->cArgs && !dp->rgvarg) return E_INVALIDARG;
    if (f_.funckind == FUNC_DISPATCH || f_.oVft < 0) return DISP_E_MEMBERNOTFOUND;
    if (dp->cArgs != plan_.supplied) return DISP_E_BADPARAMCOUNT;

    const size_t n = f_.params.size();
    const int retval = plan_.retval;
    Words<Wide> words(plan_, instance);
    Slot retSlot;
    for (size_t i = 0; i < n; ++i) {
        if (int(i) == retval) {
            std::memset(&retSlot, 0, sizeof retSlot);
            words.At(plan_, i) = reinterpret_cast<uint64_t>(&retSlot);
            continue;
        }
        // The retval is last, so parameter i is argument i from the end.
        const UINT at = UINT(dp->cArgs - 1 - i);
        Slot s;
        HRESULT hr = ConvertValue(plan_.params[i].vt, Deref(dp->rgvarg[at]), s);
        if (FAILED(hr)) {
            if (argErr) *argErr = at;
            return hr;
        }
        words.At(plan_, i) = Widened(s, plan_.widen[i]);
    }

    void** vtable = *static_cast<void***>(instance);
    Slot rvalue{};
    bool called;
    {
        InvokeScope scope(instance, nullptr, 0);
        called = words.Call(plan_, vtable[plan_.vtableSlot], &rvalue);
    }
    return Finish(plan_, called, rvalue, retval >= 0 ? &retSlot : nullptr, result, excep);
}
#endif

}  // namespace

#if defined(__x86_64__)
namespace {

// A method without arguments (a getter, most often), once its plan is made:
// the instance and the retval's room in two registers, no binding at all.
bool CallTwo(void* fn, uint64_t instance, uint64_t retval, Slot* rvalue) noexcept
{
    try {
        using U = uint64_t;
        const U r = reinterpret_cast<U (*)(U, U)>(fn)(instance, retval);
        std::memcpy(rvalue->bytes, &r, sizeof r);
        return true;
    } catch (...) {
        return false;
    }
}

HRESULT CallWithoutArguments(const CallPlan& plan, void* instance, VARIANT* result, EXCEPINFO* excep)
{
    void** vtable = *static_cast<void***>(instance);
    Slot retSlot, rvalue;
    std::memset(&retSlot, 0, sizeof retSlot);
    const bool hasRetval = plan.retval >= 0;
    bool called;
    {
        InvokeScope scope(instance, nullptr, 0);
        called = CallTwo(vtable[plan.vtableSlot], reinterpret_cast<uint64_t>(instance),
                         hasRetval ? reinterpret_cast<uint64_t>(&retSlot) : 0, &rvalue);
    }
    return Finish(plan, called, rvalue, hasRetval ? &retSlot : nullptr, result, excep);
}

}  // namespace
#endif

HRESULT InvokeFunc(const LibModel& lib, const FuncModel& f, void* pvInstance, DISPPARAMS* dp, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr)
{
#if defined(__x86_64__)
    const CallPlan* plan = f.plan.p.load(std::memory_order_acquire);
    if (plan && plan->noArguments && dp->cArgs == 0 && dp->cNamedArgs == 0)
        return CallWithoutArguments(*plan, pvInstance, result, excep);
#endif
    try {
        Call call(lib, f);
        return call.Run(pvInstance, dp, result, excep, argErr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace winplat::tlb

const winplat_InvokeFrame* winplat_CurrentInvoke(void) { return winplat::tlb::t_invoke; }
