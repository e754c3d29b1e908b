// COM pieces the test programs share: an owner of one reference, and an
// IDispatch whose own methods answer nobody (a test object calls only its slots).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>

namespace com_test {

// Owns one COM reference.
template <class T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}  // adopts one reference
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : p_(other.Detach()) {}
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != std::addressof(other)) {
            Reset();
            p_ = other.Detach();
        }
        return *this;
    }
    ~Ref() { Reset(); }
    void Reset()
    {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    T* Detach()
    {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    // For an out parameter: drops what is held first.
    T** Out()
    {
        Reset();
        return &p_;
    }
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    T** operator&() { return Out(); }
    T* Get() const { return p_; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// The IUnknown and IDispatch methods of interface I (an IDispatch), answered
// by nobody; a derived test object overrides what it needs.
template <class I>
struct DispatchStub : I {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

}  // namespace com_test
