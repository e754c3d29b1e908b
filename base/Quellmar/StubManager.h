// Registry of a plug-in's live COM objects, so that unload can cut the host's
// connections to them and wait a bounded time for them to go.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quellmar/ShortLock.h"

namespace Quellmar {

// A set of pointers in one open-addressed table (linear probing, at most half
// full): a member enters and leaves without an allocation of its own.
class CPointerSet
{
public:
    bool Insert(const void* p);  // may throw std::bad_alloc; false when already there
    bool Erase(const void* p);
    bool Contains(const void* p) const noexcept { return !m_slots.empty() && m_slots[Find(p)] == p; }
    size_t Size() const noexcept { return m_size; }
    template <class F>
    void ForEach(F&& f) const
    {
        for (const void* p : m_slots)
            if (p) f(p);
    }

private:
    size_t Home(const void* p) const noexcept
    {
        // Objects are aligned: the low bits say little.
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & (m_slots.size() - 1);
    }
    // The slot of p, or the empty slot where it would go.
    size_t Find(const void* p) const noexcept
    {
        size_t at = Home(p);
        while (m_slots[at] && m_slots[at] != p) at = (at + 1) & (m_slots.size() - 1);
        return at;
    }

    std::vector<const void*> m_slots;  // empty, or a power of two
    size_t m_size = 0;
};

class CStubManager : public CComObjectRootEx<CComMultiThreadModel>, public IUnknown
{
public:
    BEGIN_COM_MAP(CStubManager)
        COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()

    // Members are held without a reference; a member unregisters in its final release.
    void Add(IUnknown* object);
    void Remove(IUnknown* object);
    // The same for members that keep the registry alive without a reference
    // each: it holds itself from the first Join to the last Leave, also for
    // members dropped meanwhile. The caller of Join keeps the registry alive
    // through the call; each successful Join is followed by one Leave.
    void Join(IUnknown* object);   // may throw std::bad_alloc
    void Leave(IUnknown* object);  // may free the registry
    // Join and Leave for a caller that holds the member lock (see
    // ShareMemberLock). JoinLocked answers whether the object is the first
    // member and LeaveLocked whether the last one left: the caller then
    // releases the registry once it has given the lock back.
    bool JoinLocked(IUnknown* object);  // may throw std::bad_alloc
    bool LeaveLocked(IUnknown* object) noexcept;
    // Whether any member is joined, for a caller that holds the member lock.
    bool AnyJoinedLocked() const noexcept { return m_joined != 0; }
    bool Contains(IUnknown* object);
    size_t Count();

    // Disconnects every member still registered; one that cannot be disconnected is dropped.
    void DisconnectAll();
    // Disconnects and pumps until no member is left or about a second has passed.
    void WaitForRelease();

    void FinalRelease();

    // The member set is guarded by the registry's own lock unless the owner gives
    // one of its own, before the first member: the lock that guards the
    // owner's pointer to the registry, so that finding the registry and
    // joining it is one locked step. It must outlive the registry.
    void ShareMemberLock(CShortLock* lock) noexcept { m_memberLock = lock; }
    CShortLock& MemberLock() noexcept { return *m_memberLock; }

    static constexpr DWORD kReleaseBudgetMs = 1000;
    static constexpr DWORD kReleasePauseMs = 50;

private:
    CShortLock m_ownLock;
    CShortLock* m_memberLock = &m_ownLock;  // guards the set and m_joined; never held across a call out
    CPointerSet m_members;
    size_t m_joined = 0;  // Joins not yet left; guarded like the set
};

}  // namespace Quellmar
