// IovStream over a growable block of memory. MemoryStream stores a BSTR as
// its length, then its characters and a terminating NUL (nothing after a
// length of 0); MemoryStream2 stores the characters without the NUL.
//
// Reads never go past the content: a read that the remaining bytes cannot
// satisfy fails with STG_E_READFAULT and leaves the position alone. A stream
// over a caller's block never writes past that block (STG_E_MEDIUMFULL).
#pragma once

#include "IovStream.h"

namespace BaseOV {

class LeakObject {
};

// The reference count of an interfaced object; starts at 0, the creator
// takes the first reference.
class InterfacedObject : private LeakObject {
protected:
    LONG m_refCount = 0;
};

namespace detail {

// Everything the two stream classes share; TerminatedBstr selects the BSTR
// layout. Release deletes through Derived, so no virtual destructor adds
// slots behind the IovStream methods.
template <class Derived, bool TerminatedBstr>
class MemoryStreamImpl : public IovStream, public InterfacedObject {
public:
    // An own block of 2048 bytes.
    MemoryStreamImpl();
    // The caller's block of `size` bytes, never reallocated or freed.
    MemoryStreamImpl(void* block, ULONG size);
    ~MemoryStreamImpl();
    MemoryStreamImpl(const MemoryStreamImpl&) = delete;
    MemoryStreamImpl& operator=(const MemoryStreamImpl&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetSize(ULONG* size) override;
    HRESULT STDMETHODCALLTYPE GetPosition(ULONG* position) override;
    HRESULT STDMETHODCALLTYPE SetPosition(ULONG position) override;
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG bytes) override;
    HRESULT STDMETHODCALLTYPE ReadInt8(INT8* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadInt16(SHORT* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadUInt16(USHORT* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadInt32(LONG* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadUInt32(ULONG* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadInt64(LONGLONG* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadUInt64(ULONGLONG* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadRaw32(DWORD* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadRaw64(DWORD64* value) override { return ReadValue(value); }
    HRESULT STDMETHODCALLTYPE ReadBSTR(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE ReadVariant(VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG bytes) override;
    HRESULT STDMETHODCALLTYPE WriteInt8(INT8 value) override { return WriteValue(value); }
    HRESULT STDMETHODCALLTYPE WriteInt16(SHORT value) override { return WriteValue(value); }
    HRESULT STDMETHODCALLTYPE WriteUInt16(USHORT value) override { return WriteValue(value); }
    HRESULT STDMETHODCALLTYPE WriteInt32(LONG value) override { return WriteValue(value); }
    HRESULT STDMETHODCALLTYPE WriteUInt32(ULONG value) override { return WriteValue(value); }
    HRESULT STDMETHODCALLTYPE WriteInt64(LONGLONG value) override { return WriteValue(value); }
    HRESULT STDMETHODCALLTYPE WriteUInt64(ULONGLONG value) override { return WriteValue(value); }
    HRESULT STDMETHODCALLTYPE WriteBSTR(BSTR value) override;
    HRESULT STDMETHODCALLTYPE WriteVariant(VARIANT value) override;

    // Bytes allocated; 0xFFFFFFFF for a caller's block.
    ULONG Capacity() const { return m_capacity; }

protected:
    static constexpr ULONG kCallerBlock = 0xFFFFFFFFu;

    // Sets the size to n, growing an own block when n exceeds its capacity.
    HRESULT Grow(ULONG n);

private:
    template <class T>
    HRESULT ReadValue(T* value)
    {
        return value ? ReadBytes(value, sizeof(T)) : E_POINTER;
    }
    template <class T>
    HRESULT WriteValue(T value)
    {
        return WriteBytes(&value, sizeof(T));
    }
    HRESULT ReadBytes(void* out, ULONG bytes);
    HRESULT WriteBytes(const void* data, ULONG bytes);
    HRESULT ReadVariantAt(VARIANT* value, unsigned depth);
    HRESULT WriteVariantAt(const VARIANT& value, unsigned depth);
    HRESULT ReadArray(VARIANT* value, VARTYPE vt, unsigned depth);
    HRESULT WriteArray(SAFEARRAY* array, VARTYPE vt, unsigned depth);
    ULONG Remaining() const { return m_position < m_size ? m_size - m_position : 0; }

protected:
    BYTE* m_buffer;
    ULONG m_size;
    ULONG m_capacity;
    ULONG m_position;

private:
    ULONG m_blockLimit;  // length of a caller's block
};

}  // namespace detail

class MemoryStream final : public detail::MemoryStreamImpl<MemoryStream, true> {
public:
    using MemoryStreamImpl::MemoryStreamImpl;
    // Sets the size; an own block grows (doubling below 1 MB, then by half).
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULONG newSize) { return Grow(newSize); }
};

class MemoryStream2 final : public detail::MemoryStreamImpl<MemoryStream2, false> {
public:
    using MemoryStreamImpl::MemoryStreamImpl;
};

}  // namespace BaseOV
