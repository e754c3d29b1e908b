// C++ objects with the vtables that the fixture library describes.
#pragma once

#include "fixture_methods.h"
#include "typelib_test_util.h"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tlbtest {

// An IDispatch that only counts its references.
struct Counted : IDispatch {
    // The count starts at zero and nothing here deletes the object, so a test can keep it on the
    // stack and compare refs with the exact number of references it expects to be left.
    std::atomic<int> refs{0};
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    // Reaching zero destroys nothing. refs is signed, so one release too many leaves -1 there for
    // a test to see.
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// Dispatch methods answered by nobody: the fixtures call only their own slots.
using FxDispatchBase = com_test::DispatchStub<IDispatch>;

// New virtual functions enter the vtable in the order of their declaration, and a member is called
// by its slot. Reordering these methods, or putting one between them, breaks the match with the
// fixture library's description.
struct FxBasic : FxDispatchBase {
    int calls = 0;
    int lastInt = 0;
    double lastDouble = 0;
    LONG lastLong = 0;
    virtual HRESULT STDMETHODCALLTYPE Basic_add(int a, int b, int* ret)
    {
        ++calls;
        *ret = a + b;
        return S_OK;
    }
    // The weights keep the three arguments apart in one number: 1, 2.5 and 3 give 100 + 2.5 +
    // 30000 = 30102.5, and exchanging 1 and 3 would give 10302.5.
    virtual HRESULT STDMETHODCALLTYPE Basic_three(int a, double b, LONG c, double* ret)
    {
        ++calls;
        lastInt = a;
        lastDouble = b;
        lastLong = c;
        *ret = a * 100 + b + c * 10000;
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE Basic_show()
    {
        ++calls;
        return S_OK;
    }
    // The argument comes back as the HRESULT, so the caller chooses the outcome, either a failure
    // or a success code such as S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE Basic_fail(LONG code)
    {
        ++calls;
        return code;
    }
    virtual HRESULT STDMETHODCALLTYPE Basic_throw()
    {
        ++calls;
        throw std::runtime_error("member failed");
    }
};

// What a pointer method finds behind its pointer, where the type says how much.
inline void Peek(const void*, std::string&, std::u16string&) {}
// Reads up to the first zero byte, so the pointer must lead to terminated text. Overload
// resolution picks this for BYTE*; pointers such as int* or BYTE** fall back to the void version,
// which reads nothing.
inline void Peek(const BYTE* p, std::string& text, std::u16string&) { text = reinterpret_cast<const char*>(p); }
inline void Peek(const USHORT* p, std::string&, std::u16string& wide) { wide = reinterpret_cast<const char16_t*>(p); }
// Copies one T, which must fit the eight bytes; the listed pointer types point at eight bytes or
// fewer. For void* there is no size to copy, so the address is not followed and an arbitrary
// number can be passed.
template <class T>
void PeekValue(T* p, uint8_t (&bytes)[8])
{
    if constexpr (!std::is_void_v<T>) std::memcpy(bytes, p, sizeof(T));
}

// Records what each method received; results come from `out`.
struct FxTypes : FxDispatchBase {
    int calls = 0;
    const char* last = nullptr;
    uint8_t received[8] = {};    // the argument's bytes, or the pointer value
    uint8_t pointee[8] = {};     // what a typed pointer pointed at
    std::string text;            // a byte pointer read as a string
    std::u16string wide;         // a 16-bit pointer read as a string
    uint8_t retBefore[8] = {};   // the result slot as the member found it
    uint8_t out[8] = {};         // what a result method stores
    bool writeThrough = false;   // pointer methods store `out` through the pointer
    // Bytes of `out` to store when writeThrough is set. It may exceed neither the eight bytes of
    // `out` nor the variable behind the pointer.
    size_t writeSize = 0;

// Clearing all eight bytes first makes a narrow argument read back zero-extended: a SHORT of -2
// leaves FE FF and six zeros, which is 0xFFFE as a 64-bit number.
#define FX_IN(name, idlt, cppt)                                          \
    virtual HRESULT STDMETHODCALLTYPE In_##name(cppt Par0)               \
    {                                                                    \
        ++calls;                                                         \
        last = "In_" #name;                                              \
        std::memset(received, 0, sizeof received);                      \
        std::memcpy(received, &Par0, sizeof Par0);                      \
        return S_OK;                                                     \
    }
// The value behind the pointer is recorded before the write-through, so pointee shows what the
// caller supplied even when the method then overwrites it. A null pointer leaves pointee, text and
// wide empty.
#define FX_INOUT(name, idlt, cppt)                                       \
    virtual HRESULT STDMETHODCALLTYPE In_##name(cppt Par0)               \
    {                                                                    \
        ++calls;                                                         \
        last = "In_" #name;                                              \
        std::memset(received, 0, sizeof received);                      \
        std::memcpy(received, &Par0, sizeof Par0);                      \
        std::memset(pointee, 0, sizeof pointee);                        \
        text.clear();                                                    \
        wide.clear();                                                    \
        if (Par0) {                                                      \
            PeekValue(Par0, pointee);                                    \
            Peek(Par0, text, wide);                                      \
        }                                                                \
        if (writeThrough && Par0) std::memcpy((void*)Par0, out, writeSize); \
        return S_OK;                                                     \
    }
// The slot must be copied before the result is stored over it. Filling with 0xEE first marks the
// bytes beyond the result's width: a zeroed two-byte slot is recorded as 00 00 and six times EE.
#define FX_OUT(name, idlt, cppt)                                         \
    virtual HRESULT STDMETHODCALLTYPE Out_##name(cppt* RetPar)           \
    {                                                                    \
        ++calls;                                                         \
        last = "Out_" #name;                                             \
        std::memset(retBefore, 0xEE, sizeof retBefore);                 \
        std::memcpy(retBefore, RetPar, sizeof *RetPar);                 \
        std::memcpy(RetPar, out, sizeof *RetPar);                       \
        return S_OK;                                                     \
    }
    // These expansions fix the vtable order: value parameters, pointer parameters, results, then
    // Out_None. The description has to list its methods in the same sequence.
    FX_VALUE_PARAMS(FX_IN)
    FX_POINTER_PARAMS(FX_INOUT)
    FX_RESULTS(FX_OUT)
#undef FX_IN
#undef FX_INOUT
#undef FX_OUT
    virtual HRESULT STDMETHODCALLTYPE Out_None()
    {
        ++calls;
        last = "Out_None";
        return S_OK;
    }
};

}  // namespace tlbtest
