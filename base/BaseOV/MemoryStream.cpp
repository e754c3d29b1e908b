/*
 * Keeps a stream's content in one contiguous block, either its own, which grows by realloc, or a
 * caller's, which has a fixed limit; the capacity value kCallerBlock tells the two apart.
 * Fixed-width values go through ReadBytes and WriteBytes, which check the bounds and move the
 * shared position, while Grow sets the size. A VARIANT is stored as its type followed by a string,
 * an array or 16 raw bytes, and VARIANT elements of arrays recurse through ReadVariantAt and
 * WriteVariantAt. Reader and writer mirror each other, so a change of layout has to be made in
 * both.
 */
#include "MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace BaseOV::detail {
namespace {

constexpr ULONG kFirstBlock = 2048;
// Below this a block doubles; from here on it grows by half.
constexpr ULONGLONG kDoublingLimit = 0xFFFFF;
// Nested VARIANT arrays deeper than this are refused, so that a stream
// cannot drive the reader's recursion off the stack.
constexpr unsigned kMaxNesting = 64;
// Clears the VT_ARRAY bit (0x2000) alone: 0x2003, an array of VT_I4, becomes 0x0003.
constexpr VARTYPE kArrayTypeMask = 0xDFFF;

// An array held by reference does not count as one here; it takes the raw path like other
// by-reference values.
bool IsArrayVariant(VARTYPE vt) { return (vt & VT_ARRAY) && !(vt & VT_BYREF); }

// Bytes of a value type that can be carried as raw bytes; 0 for the others.
ULONG ScalarBytes(VARTYPE vt)
{
    // These sizes must equal the element sizes of a SAFEARRAY: ReadArray checks the remaining
    // bytes with them, then copies by the array's own element size.
    switch (vt) {
    case VT_I1: case VT_UI1:
        return 1;
    case VT_I2: case VT_UI2: case VT_BOOL:
        return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR:
        return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE:
        return 8;
    case VT_DECIMAL:
        return 16;
    default:
        return 0;
    }
}

// A VARIANT read from raw bytes must own nothing that VariantClear would
// free: interfaces, records and strings never come from raw bits. By-reference
// values are bits only and are never freed.
bool IsRawReadable(VARTYPE vt)
{
    if (vt & VT_BYREF) return true;
    return vt == VT_EMPTY || vt == VT_NULL || ScalarBytes(vt) != 0;
}

// Fewest stream bytes one array element of this type takes; 0 when arrays
// of it cannot be read.
ULONG ElementStreamBytes(VARTYPE elementVt)
{
    // An empty string is stored as its length alone.
    if (elementVt == VT_BSTR) return sizeof(ULONG);
    // The shortest VARIANT is a type and one ULONG, 6 bytes: an empty string, or an array without
    // dimensions. A scalar takes 18.
    if (elementVt == VT_VARIANT) return sizeof(VARTYPE) + sizeof(ULONG);
    return ScalarBytes(elementVt);
}

// Both bounds are inclusive; an upper bound one below the lower means no elements.
struct DimBounds {
    LONG lower;
    LONG upper;
};

// Calls visit(indices) for every element, dimension 1 outermost and the last
// dimension innermost; indices[k - 1] is the index of dimension k.
template <class Visit>
HRESULT ForEachElement(const std::vector<DimBounds>& dims, Visit&& visit)
{
    // One empty dimension leaves the whole array without elements, so visit must not run even
    // once.
    for (const DimBounds& b : dims)
        if (b.upper < b.lower) return S_OK;
    std::vector<LONG> indices(dims.size());
    for (size_t k = 0; k < dims.size(); ++k) indices[k] = dims[k].lower;
    for (;;) {
        const HRESULT hr = visit(indices.data());
        if (FAILED(hr)) return hr;
        size_t k = dims.size();
        // Works like an odometer: trailing indices at their upper bound go back to the lower one,
        // and the next to the left steps on. Bounds 1..2 and 0..1 give (1,0), (1,1), (2,0), (2,1).
        // Comparing before the increment keeps an upper bound of the largest LONG from
        // overflowing.
        while (k > 0 && indices[k - 1] == dims[k - 1].upper) {
            indices[k - 1] = dims[k - 1].lower;
            --k;
        }
        if (k == 0) return S_OK;
        ++indices[k - 1];
    }
}

// Holds a SAFEARRAY locked for a scope, as direct use of pvData and SafeArrayPtrOfIndex requires.
// Check Result() before touching the data.
class ArrayLock {
public:
    explicit ArrayLock(SAFEARRAY* array) : m_array(array), m_hr(SafeArrayLock(array)) {}
    ~ArrayLock()
    {
        if (SUCCEEDED(m_hr)) SafeArrayUnlock(m_array);
    }
    // A copy would unlock the same array twice.
    ArrayLock(const ArrayLock&) = delete;
    ArrayLock& operator=(const ArrayLock&) = delete;
    HRESULT Result() const { return m_hr; }

private:
    SAFEARRAY* m_array;
    HRESULT m_hr;
};

}  // namespace

// If the allocation fails the stream still works: the capacity is 0, and the first Grow hands the
// null block to realloc, which then allocates.
template <class Derived, bool TerminatedBstr>
MemoryStreamImpl<Derived, TerminatedBstr>::MemoryStreamImpl()
    : m_buffer(static_cast<BYTE*>(std::calloc(kFirstBlock, 1))),
      m_size(0),
      m_capacity(m_buffer ? kFirstBlock : 0),
      m_position(0),
      m_blockLimit(0)
{
}

// The block counts as content from the start, so it can be read at once. A null block gives an
// empty stream that cannot take a byte.
template <class Derived, bool TerminatedBstr>
MemoryStreamImpl<Derived, TerminatedBstr>::MemoryStreamImpl(void* block, ULONG size)
    : m_buffer(static_cast<BYTE*>(block)),
      m_size(block ? size : 0),
      m_capacity(kCallerBlock),
      m_position(0),
      m_blockLimit(block ? size : 0)
{
}

template <class Derived, bool TerminatedBstr>
MemoryStreamImpl<Derived, TerminatedBstr>::~MemoryStreamImpl()
{
    if (m_capacity != kCallerBlock) std::free(m_buffer);
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IovStream)) {
        *ppv = static_cast<IovStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

template <class Derived, bool TerminatedBstr>
ULONG STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::AddRef()
{
    return ULONG(__atomic_add_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST));
}

template <class Derived, bool TerminatedBstr>
ULONG STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::Release()
{
    const ULONG count = ULONG(__atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST));
    // The destructor is not virtual, so the delete has to name the final class. The count returned
    // is the local copy, as the object is gone by then.
    if (count == 0) delete static_cast<Derived*>(this);
    return count;
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::GetSize(ULONG* size)
{
    if (!size) return E_POINTER;
    *size = m_size;
    return S_OK;
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::GetPosition(ULONG* position)
{
    if (!position) return E_POINTER;
    *position = m_position;
    return S_OK;
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::SetPosition(ULONG position)
{
    // Any position is accepted, even beyond the content: reads of one byte or more then fail, and
    // a write first extends the size to reach it.
    m_position = position;
    return S_OK;
}

template <class Derived, bool TerminatedBstr>
HRESULT MemoryStreamImpl<Derived, TerminatedBstr>::Grow(ULONG n)
{
    if (m_capacity == kCallerBlock) {
        if (n > m_blockLimit) return STG_E_MEDIUMFULL;
        m_size = n;
        return S_OK;
    }
    // A smaller n lowers the size but keeps the block and its bytes.
    if (n <= m_capacity) {
        m_size = n;
        return S_OK;
    }
    // The capacity must never take the caller-block marker as its value.
    if (n == kCallerBlock) return E_OUTOFMEMORY;
    const ULONGLONG doubled = 2ull * m_capacity;
    // The limit is compared with the doubled value: 262144 becomes 524288, but 524288 becomes
    // 786432, because its double is above the limit.
    ULONGLONG capacity = doubled < kDoublingLimit ? doubled : m_capacity + m_capacity / 2ull;
    // One large write can need more than a growth step: from 2048, a request for 5000 allocates
    // 5000 rather than 4096.
    if (capacity < n) capacity = n;
    // Still enough for n, which is below kCallerBlock at this point.
    if (capacity >= kCallerBlock) capacity = kCallerBlock - 1;
    // On failure the old block stays, with its content and size.
    auto* grown = static_cast<BYTE*>(std::realloc(m_buffer, size_t(capacity)));
    if (!grown) return E_OUTOFMEMORY;
    // Clears only the added part, so it needs the old m_capacity and must come before the update
    // below.
    std::memset(grown + m_capacity, 0, size_t(capacity - m_capacity));
    m_buffer = grown;
    m_capacity = ULONG(capacity);
    m_size = n;
    return S_OK;
}

template <class Derived, bool TerminatedBstr>
HRESULT MemoryStreamImpl<Derived, TerminatedBstr>::ReadBytes(void* out, ULONG bytes)
{
    if (Remaining() < bytes) return STG_E_READFAULT;
    // With no bytes to copy, either pointer may be null, which memcpy does not allow.
    if (bytes) std::memcpy(out, m_buffer + m_position, bytes);
    m_position += bytes;
    return S_OK;
}

template <class Derived, bool TerminatedBstr>
HRESULT MemoryStreamImpl<Derived, TerminatedBstr>::WriteBytes(const void* data, ULONG bytes)
{
    // Added in 64 bits, since 0xFFFFFFF0 + 0x20 would wrap to 0x10 in a ULONG and pass the check.
    const ULONGLONG end = ULONGLONG(m_position) + bytes;
    if (end >= kCallerBlock) return m_capacity == kCallerBlock ? STG_E_MEDIUMFULL : E_OUTOFMEMORY;
    // The end of the write becomes the size, even when that is smaller: with 100 bytes of content,
    // writing 4 at position 10 leaves 14.
    const HRESULT hr = Grow(ULONG(end));
    if (FAILED(hr)) return hr;
    if (bytes) std::memcpy(m_buffer + m_position, data, bytes);
    m_position = ULONG(end);
    return S_OK;
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::Read(void* buffer, ULONG bytes)
{
    if (!buffer && bytes) return E_POINTER;
    return ReadBytes(buffer, bytes);
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::Write(const void* buffer, ULONG bytes)
{
    if (!buffer && bytes) return E_POINTER;
    return WriteBytes(buffer, bytes);
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::WriteBSTR(BSTR value)
{
    // The length counts characters, not bytes, and is 0 for a null BSTR, so null and empty strings
    // are stored alike. "AB" takes 10 bytes with the terminator and 8 without.
    const ULONG length = SysStringLen(value);
    HRESULT hr = WriteValue(length);
    if (FAILED(hr)) return hr;
    if (TerminatedBstr && length == 0) return S_OK;
    const ULONGLONG units = ULONGLONG(length) + (TerminatedBstr ? 1 : 0);
    if (units * sizeof(OLECHAR) >= kCallerBlock) return E_OUTOFMEMORY;
    return WriteBytes(value ? value : u"", ULONG(units * sizeof(OLECHAR)));
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::ReadBSTR(BSTR* value)
{
    if (!value) return E_POINTER;
    // Kept so that a failure after the length has been read can put the position back in front of
    // it.
    const ULONG start = m_position;
    ULONG length = 0;
    HRESULT hr = ReadValue(&length);
    if (FAILED(hr)) return hr;
    // A null BSTR that was written comes back as an allocated empty one. No terminator is skipped,
    // as none was stored for length 0.
    if (length == 0) {
        BSTR empty = SysAllocString(u"");
        if (!empty) {
            m_position = start;
            return E_OUTOFMEMORY;
        }
        *value = empty;
        return S_OK;
    }
    // The whole string must be there before anything is allocated for it.
    const ULONGLONG bytes = (ULONGLONG(length) + (TerminatedBstr ? 1 : 0)) * sizeof(OLECHAR);
    if (Remaining() < bytes) {
        m_position = start;
        return STG_E_READFAULT;
    }
    BSTR text = SysAllocStringLen(nullptr, length);
    if (!text) {
        m_position = start;
        return E_OUTOFMEMORY;
    }
    // The stored terminator is skipped: the new BSTR has its own.
    std::memcpy(text, m_buffer + m_position, size_t(length) * sizeof(OLECHAR));
    // The cast loses nothing, because bytes was found to be no larger than Remaining().
    m_position += ULONG(bytes);
    *value = text;
    return S_OK;
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::WriteVariant(VARIANT value)
{
    return WriteVariantAt(value, 0);
}

template <class Derived, bool TerminatedBstr>
HRESULT STDMETHODCALLTYPE MemoryStreamImpl<Derived, TerminatedBstr>::ReadVariant(VARIANT* value)
{
    if (!value) return E_POINTER;
    return ReadVariantAt(value, 0);
}

template <class Derived, bool TerminatedBstr>
HRESULT MemoryStreamImpl<Derived, TerminatedBstr>::WriteVariantAt(const VARIANT& value, unsigned depth)
{
    const VARTYPE vt = value.vt;
    if (IsArrayVariant(vt)) {
        // The outermost array has depth 0, so 64 levels fit and the array at depth 64 is refused,
        // before any of it is written. ReadArray applies the same limit.
        if (depth >= kMaxNesting) return E_INVALIDARG;
        SAFEARRAY* array = value.parray;
        if (array) {
            // The reader takes the element type from the VARIANT's type.
            VARTYPE elementVt = VT_EMPTY;
            const HRESULT hr = SafeArrayGetVartype(array, &elementVt);
            if (FAILED(hr)) return hr;
            if (elementVt != (vt & kArrayTypeMask)) return DISP_E_BADVARTYPE;
        }
        const HRESULT hr = WriteValue(vt);
        return FAILED(hr) ? hr : WriteArray(array, vt, depth);
    }
    // A raw value takes 18 bytes in all, as the type goes out here and again inside the 16 bytes.
    HRESULT hr = WriteValue(vt);
    if (FAILED(hr)) return hr;
    if (vt == VT_BSTR) return WriteBSTR(value.bstrVal);
    // Type, reserved words and the first 8 bytes of the value (a whole DECIMAL).
    return WriteBytes(&value, 16);
}

template <class Derived, bool TerminatedBstr>
HRESULT MemoryStreamImpl<Derived, TerminatedBstr>::WriteArray(SAFEARRAY* array, VARTYPE vt, unsigned depth)
{
    // A null array gives 0 here, so only the type and a dimension count of 0 are stored.
    const ULONG dimCount = SafeArrayGetDim(array);
    HRESULT hr = WriteValue(dimCount);
    if (FAILED(hr)) return hr;
    std::vector<DimBounds> dims(dimCount);
    for (ULONG k = 0; k < dimCount; ++k) {
        // SafeArray dimensions are numbered from 1, the vector from 0.
        if (FAILED(hr = SafeArrayGetLBound(array, k + 1, &dims[k].lower))) return hr;
        if (FAILED(hr = WriteValue(dims[k].lower))) return hr;
        if (FAILED(hr = SafeArrayGetUBound(array, k + 1, &dims[k].upper))) return hr;
        if (FAILED(hr = WriteValue(dims[k].upper))) return hr;
    }
    if (dimCount == 0) return S_OK;

    const VARTYPE elementVt = vt & kArrayTypeMask;
    if (elementVt == VT_VARIANT) {
        return ForEachElement(dims, [&](LONG* indices) {
            // SafeArrayGetElement fills this with a copy of its own, which has to be cleared on
            // success and failure alike.
            VARIANT element;
            VariantInit(&element);
            HRESULT r = SafeArrayGetElement(array, indices, &element);
            if (SUCCEEDED(r)) r = WriteVariantAt(element, depth + 1);
            VariantClear(&element);
            return r;
        });
    }
    if (elementVt == VT_BSTR) {
        return ForEachElement(dims, [&](LONG* indices) {
            BSTR element = nullptr;
            HRESULT r = SafeArrayGetElement(array, indices, &element);
            if (SUCCEEDED(r)) r = WriteBSTR(element);
            SysFreeString(element);
            return r;
        });
    }

    const ULONG elementSize = SafeArrayGetElemsize(array);
    ArrayLock lock(array);
    if (FAILED(lock.Result())) return lock.Result();
    if (dimCount == 1) {
        if (dims[0].upper < dims[0].lower) return S_OK;
        // Widened before subtracting, as the distance between two LONGs can exceed a LONG. Bounds
        // -2..2 with 4-byte elements give 5 * 4 = 20 bytes.
        const ULONGLONG bytes = (ULONGLONG(LONGLONG(dims[0].upper) - dims[0].lower) + 1) * elementSize;
        if (bytes >= kCallerBlock) return E_OUTOFMEMORY;
        return WriteBytes(array->pvData, ULONG(bytes));
    }
    // Element by element in the visiting order, which is not the order of
    // the elements in memory.
    return ForEachElement(dims, [&](LONG* indices) {
        void* element = nullptr;
        const HRESULT r = SafeArrayPtrOfIndex(array, indices, &element);
        return FAILED(r) ? r : WriteBytes(element, elementSize);
    });
}

template <class Derived, bool TerminatedBstr>
HRESULT MemoryStreamImpl<Derived, TerminatedBstr>::ReadVariantAt(VARIANT* value, unsigned depth)
{
    // Frees what the caller's VARIANT held, so it must be initialised before the call, and its old
    // value is lost even if the read fails.
    HRESULT hr = VariantClear(value);
    if (FAILED(hr)) return hr;
    const ULONG start = m_position;
    VARTYPE vt = VT_EMPTY;
    hr = ReadValue(&vt);
    if (SUCCEEDED(hr)) {
        if (IsArrayVariant(vt)) {
            hr = ReadArray(value, vt, depth);
        } else if (vt == VT_BSTR) {
            // Read into a local first: value stays VT_EMPTY unless the string arrives whole.
            BSTR text = nullptr;
            hr = ReadBSTR(&text);
            if (SUCCEEDED(hr)) {
                value->bstrVal = text;
                value->vt = VT_BSTR;
            }
        } else if (!IsRawReadable(vt)) {
            hr = DISP_E_BADVARTYPE;
        } else {
            VARIANT raw;
            // Only 16 bytes come from the stream, while a VARIANT is 24 bytes in a 64-bit build;
            // the rest must not stay undefined.
            std::memset(&raw, 0, sizeof raw);
            hr = ReadBytes(&raw, 16);
            // The copy of the type inside the 16 bytes must agree with the
            // type in front of them.
            if (SUCCEEDED(hr) && raw.vt != vt) hr = DISP_E_BADVARTYPE;
            if (SUCCEEDED(hr)) *value = raw;
        }
    }
    // Covers nested reads too: whatever inner calls consumed, the position returns to the front of
    // this VARIANT.
    if (FAILED(hr)) m_position = start;
    return hr;
}

template <class Derived, bool TerminatedBstr>
HRESULT MemoryStreamImpl<Derived, TerminatedBstr>::ReadArray(VARIANT* value, VARTYPE vt, unsigned depth)
{
    if (depth >= kMaxNesting) return E_INVALIDARG;
    const VARTYPE elementVt = vt & kArrayTypeMask;
    const ULONG elementMinimum = ElementStreamBytes(elementVt);
    if (elementMinimum == 0) return DISP_E_BADVARTYPE;

    ULONG dimCount = 0;
    HRESULT hr = ReadValue(&dimCount);
    if (FAILED(hr)) return hr;
    if (dimCount == 0) {
        // What a VARIANT without an array writes.
        value->parray = nullptr;
        value->vt = vt;
        return S_OK;
    }
    // Each dimension needs 8 bytes of bounds, so a count that the remaining bytes cannot back is
    // refused before the vectors are sized by it.
    if (Remaining() / (2 * sizeof(LONG)) < dimCount) return STG_E_READFAULT;
    // SAFEARRAY keeps its dimension count in 16 bits.
    if (dimCount > 0xFFFF) return E_INVALIDARG;

    std::vector<DimBounds> dims(dimCount);
    std::vector<SAFEARRAYBOUND> bounds(dimCount);
    bool empty = false;
    for (ULONG k = 0; k < dimCount; ++k) {
        if (FAILED(hr = ReadValue(&dims[k].lower))) return hr;
        if (FAILED(hr = ReadValue(&dims[k].upper))) return hr;
        const LONGLONG count = LONGLONG(dims[k].upper) - dims[k].lower + 1;
        // Bounds 5..4 give 0, an allowed empty dimension, while 5..3 give -1 and are refused. The
        // full LONG range would give 2^32, one more than cElements can hold.
        if (count < 0 || count > 0xFFFFFFFFll) return E_INVALIDARG;
        bounds[k].lLbound = dims[k].lower;
        bounds[k].cElements = ULONG(count);
        empty = empty || count == 0;
    }
    // Nothing is allocated for elements that the stream cannot hold.
    if (!empty) {
        // With 60 bytes left, at most 10 VARIANTs of 6 bytes could follow.
        const ULONGLONG limit = Remaining() / elementMinimum;
        ULONGLONG total = 1;
        for (const SAFEARRAYBOUND& b : bounds) {
            // Cannot overflow: total is within limit, below 2^32, before each step, and so is the
            // factor.
            total *= b.cElements;
            if (total > limit) return STG_E_READFAULT;
        }
    }

    SAFEARRAY* array = SafeArrayCreate(elementVt, dimCount, bounds.data());
    if (!array) return E_OUTOFMEMORY;
    // From here value owns the array. If an element fails below, the partly filled array stays in
    // value and is freed when the caller clears it.
    value->parray = array;
    value->vt = vt;

    if (elementVt == VT_VARIANT) {
        return ForEachElement(dims, [&](LONG* indices) {
            VARIANT element;
            VariantInit(&element);
            HRESULT r = ReadVariantAt(&element, depth + 1);
            // Stores a copy, so the local element still has to be cleared.
            if (SUCCEEDED(r)) r = SafeArrayPutElement(array, indices, &element);
            VariantClear(&element);
            return r;
        });
    }
    if (elementVt == VT_BSTR) {
        return ForEachElement(dims, [&](LONG* indices) {
            BSTR element = nullptr;
            HRESULT r = ReadBSTR(&element);
            if (SUCCEEDED(r)) r = SafeArrayPutElement(array, indices, element);
            SysFreeString(element);
            return r;
        });
    }

    const ULONG elementSize = SafeArrayGetElemsize(array);
    ArrayLock lock(array);
    if (FAILED(lock.Result())) return lock.Result();
    // The product fits a ULONG: the check against limit used this same element size, so it is at
    // most Remaining().
    if (dimCount == 1) return ReadBytes(array->pvData, bounds[0].cElements * elementSize);
    return ForEachElement(dims, [&](LONG* indices) {
        void* element = nullptr;
        const HRESULT r = SafeArrayPtrOfIndex(array, indices, &element);
        return FAILED(r) ? r : ReadBytes(element, elementSize);
    });
}

// The member bodies exist only in this source file, so each stream class needs its instantiation
// here for other sources to link.
template class MemoryStreamImpl<MemoryStream, true>;
template class MemoryStreamImpl<MemoryStream2, false>;

}  // namespace BaseOV::detail
