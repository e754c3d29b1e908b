// The in-house binary serialisation stream: raw bytes, fixed-width values,
// BSTRs and VARIANTs (safe arrays of any depth included), little-endian,
// without padding.
#pragma once

#include <windows.h>

// Serialises values through one shared position: each read or write starts there and, on success,
// moves it past the bytes it took. Apart from VARIANTs the values carry no type in the stream, so
// a reader has to make the same calls in the same order as the writer did. Results come back
// through pointers, success or failure through the HRESULT. Callers reach the methods by vtable
// slot, which makes the order of the declarations part of the contract.
DECLARE_INTERFACE_IID(IovStream, "BFC06497-51E1-4952-8882-00539BBFF737")
struct IovStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSize(ULONG* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPosition(ULONG* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPosition(ULONG position) = 0;
    virtual HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadInt8(INT8* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadInt16(SHORT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadUInt16(USHORT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadInt32(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadUInt32(ULONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadInt64(LONGLONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadUInt64(ULONGLONG* value) = 0;
    // MemoryStreamImpl reads this exactly like ReadUInt32, and ReadRaw64 exactly like ReadUInt64.
    virtual HRESULT STDMETHODCALLTYPE ReadRaw32(DWORD* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadRaw64(DWORD64* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadBSTR(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReadVariant(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteInt8(INT8 value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteInt16(SHORT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteUInt16(USHORT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteInt32(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteUInt32(ULONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteInt64(LONGLONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteUInt64(ULONGLONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteBSTR(BSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteVariant(VARIANT value) = 0;
};
