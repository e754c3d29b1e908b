// The methods of ITypeInfo, listed once: X(result, name, (parameters), (arguments)).
// Each class that implements or forwards them expands this list.
#pragma once

#include <oaidl.h>

// Every method but GetDocumentation, which the proxy's type information answers itself.
#define QUELLMAR_TYPEINFO_METHODS_BUT_DOCUMENTATION(X)                                                        \
    X(HRESULT, GetTypeAttr, (TYPEATTR** a), (a))                                                            \
    X(HRESULT, GetTypeComp, (ITypeComp** a), (a))                                                           \
    X(HRESULT, GetFuncDesc, (UINT a, FUNCDESC** b), (a, b))                                                  \
    X(HRESULT, GetVarDesc, (UINT a, VARDESC** b), (a, b))                                                    \
    X(HRESULT, GetNames, (MEMBERID a, BSTR* b, UINT c, UINT* d), (a, b, c, d))                             \
    X(HRESULT, GetRefTypeOfImplType, (UINT a, HREFTYPE* b), (a, b))                                         \
    X(HRESULT, GetImplTypeFlags, (UINT a, INT* b), (a, b))                                                  \
    X(HRESULT, GetIDsOfNames, (LPOLESTR* a, UINT b, MEMBERID* c), (a, b, c))                               \
    X(HRESULT, Invoke, (PVOID a, MEMBERID b, WORD c, DISPPARAMS* d, VARIANT* e, EXCEPINFO* f, UINT* g),  \
      (a, b, c, d, e, f, g))                                                                                 \
    X(HRESULT, GetDllEntry, (MEMBERID a, INVOKEKIND b, BSTR* c, BSTR* d, WORD* e), (a, b, c, d, e))       \
    X(HRESULT, GetRefTypeInfo, (HREFTYPE a, ITypeInfo** b), (a, b))                                         \
    X(HRESULT, AddressOfMember, (MEMBERID a, INVOKEKIND b, PVOID* c), (a, b, c))                            \
    X(HRESULT, CreateInstance, (IUnknown* a, REFIID b, PVOID* c), (a, b, c))                               \
    X(HRESULT, GetMops, (MEMBERID a, BSTR* b), (a, b))                                                      \
    X(HRESULT, GetContainingTypeLib, (ITypeLib** a, UINT* b), (a, b))                                      \
    X(void, ReleaseTypeAttr, (TYPEATTR* a), (a))                                                            \
    X(void, ReleaseFuncDesc, (FUNCDESC* a), (a))                                                            \
    X(void, ReleaseVarDesc, (VARDESC* a), (a))

// It is kept as an entry of its own, in the same X shape, so that a forwarding class can expand
// the other list mechanically and write this one method by hand. The parenthesised groups each
// travel as one macro argument despite their commas. With QUELLMAR_DECLARE_TYPEINFO_METHOD as X,
// this yields STDMETHOD_(HRESULT, GetDocumentation) (MEMBERID a, BSTR* b, BSTR* c, DWORD* d, BSTR*
// e) override; while a forwarding X can append (a, b, c, d, e) to a call.
#define QUELLMAR_TYPEINFO_DOCUMENTATION(X) \
    X(HRESULT, GetDocumentation, (MEMBERID a, BSTR* b, BSTR* c, DWORD* d, BSTR* e), (a, b, c, d, e))

// Here GetDocumentation comes last, whereas ITypeInfo itself has it between Invoke and
// GetDllEntry. That does no harm to overrides, whose slots follow the base interface, but an
// expansion must not derive a slot number from its position in the list. The methods of IUnknown
// are not included, so an implementing class declares them itself. The three Release methods
// return void, so an X that stores a result in a variable does not compile for them.
#define QUELLMAR_TYPEINFO_METHODS(X)               \
    QUELLMAR_TYPEINFO_METHODS_BUT_DOCUMENTATION(X) \
    QUELLMAR_TYPEINFO_DOCUMENTATION(X)

// X for a declaration in a class that implements the method.
#define QUELLMAR_DECLARE_TYPEINFO_METHOD(ret, name, params, args) STDMETHOD_(ret, name) params override;
