// Registry of a plug-in's live COM objects, so that unload can cut the host's
// connections to them and wait a bounded time for them to go.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <cstddef>
#include <unordered_set>

namespace Quellmar {

class CStubManager : public CComObjectRootEx<CComMultiThreadModel>, public IUnknown
{
public:
    BEGIN_COM_MAP(CStubManager)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()

    // Members are held without a reference; a member unregisters in its final release.
    void Add(IUnknown* object);
    void Remove(IUnknown* object);
    bool Contains(IUnknown* object);
    size_t Count();

    // Disconnects every member still registered; one that cannot be disconnected is dropped.
    void DisconnectAll();
    // Disconnects and pumps until no member is left or about a second has passed.
    void WaitForRelease();

    void FinalRelease();

    static constexpr DWORD kReleaseBudgetMs = 1000;
    static constexpr DWORD kReleasePauseMs = 50;

private:
    std::unordered_set<IUnknown*> m_members;
};

}  // namespace Quellmar
