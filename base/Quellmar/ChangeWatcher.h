// Two small helper objects: a watcher of a changing value, and a function
// bound to a context pointer.
#pragma once

#include <atlbase.h>
#include <windows.h>

namespace Quellmar {

// What a ChangeWatcher watches: a value read through the first method.
struct IChangeSource : public IUnknown {
    virtual LONG STDMETHODCALLTYPE CurrentValue() = 0;
};

// Tells, once and for good, that the source's value left the one it had when
// the watcher was made.
class ChangeWatcher {
public:
    explicit ChangeWatcher(IChangeSource* source);
    bool HasChanged();
    // The source with one more reference (NULL without one).
    IChangeSource* GetObject() const;

private:
    bool m_changed;
    LONG m_baseline;
    CComPtr<IChangeSource> m_source;
};

// A function bound to a context pointer.
class BoundCallback {
public:
    typedef void (*Function)(void* context, ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);
    BoundCallback(Function function, void* context) : m_function(function), m_context(context) {}
    // Calls function(context, a, b, c); S_OK.
    HRESULT Invoke(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);

private:
    Function m_function;
    void* m_context;
};

}  // namespace Quellmar
