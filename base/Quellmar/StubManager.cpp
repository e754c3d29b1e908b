#include "Quellmar/StubManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Quellmar {

namespace {

// The set lock guards the member set only; it is never held across a
// disconnection, the pump or the sleep.
class SetLock : public std::lock_guard<CShortLock>
{
public:
    explicit SetLock(CStubManager* owner) : std::lock_guard<CShortLock>(owner->MemberLock()) {}
};

HRESULT GuardedDisconnect(IUnknown* object)
{
    try {
        return CoDisconnectObject(object, 0);
    } catch (...) {
        return E_FAIL;
    }
}

// Lets a single-threaded apartment dispatch the releases a disconnection caused.
void PumpOnce()
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) return;
    DWORD index = 0;
    CoWaitForMultipleHandles(0, 0, 1, &event, &index);
    CloseHandle(event);
}

}  // namespace

bool CPointerSet::Insert(const void* p)
{
    if (2 * (m_size + 1) > m_slots.size()) {
        std::vector<const void*> old(std::max<size_t>(16, 2 * m_slots.size()), nullptr);
        old.swap(m_slots);
        for (const void* q : old)
            if (q) m_slots[Find(q)] = q;
    }
    const size_t at = Find(p);
    if (m_slots[at]) return false;
    m_slots[at] = p;
    ++m_size;
    return true;
}

bool CPointerSet::Erase(const void* p)
{
    if (m_slots.empty()) return false;
    size_t hole = Find(p);
    if (!m_slots[hole]) return false;
    m_slots[hole] = nullptr;
    --m_size;
    // Members after the hole that could not sit at their home move back into it.
    const size_t mask = m_slots.size() - 1;
    for (size_t at = (hole + 1) & mask; m_slots[at]; at = (at + 1) & mask) {
        const size_t home = Home(m_slots[at]);
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            m_slots[hole] = m_slots[at];
            m_slots[at] = nullptr;
            hole = at;
        }
    }
    return true;
}

void CStubManager::Add(IUnknown* object)
{
    SetLock lock(this);
    m_members.Insert(object);
}

void CStubManager::Remove(IUnknown* object)
{
    SetLock lock(this);
    m_members.Erase(object);
}

void CStubManager::Join(IUnknown* object)
{
    SetLock lock(this);
    JoinLocked(object);
}

bool CStubManager::JoinLocked(IUnknown* object)
{
    m_members.Insert(object);
    if (m_joined++ != 0) return false;
    AddRef();
    return true;
}

void CStubManager::Leave(IUnknown* object)
{
    bool last = false;
    {
        SetLock lock(this);
        last = LeaveLocked(object);
    }
    // Outside the lock: this may be the final release, which takes it again.
    if (last) Release();
}

bool CStubManager::LeaveLocked(IUnknown* object) noexcept
{
    m_members.Erase(object);  // gone already if its disconnection failed
    return --m_joined == 0;
}

bool CStubManager::Contains(IUnknown* object)
{
    SetLock lock(this);
    return m_members.Contains(object);
}

size_t CStubManager::Count()
{
    SetLock lock(this);
    return m_members.Size();
}

void CStubManager::DisconnectAll()
{
    OutputDebugStringA("OVR_INTERNAL_DISABLE_EXCEPTION");
    std::vector<IUnknown*> snapshot;
    {
        SetLock lock(this);
        snapshot.reserve(m_members.Size());
        m_members.ForEach([&](const void* p) { snapshot.push_back(static_cast<IUnknown*>(const_cast<void*>(p))); });
    }
    for (IUnknown* object : snapshot) {
        if (!Contains(object)) continue;  // unregistered since the snapshot
        if (GuardedDisconnect(object) != S_OK) Remove(object);
    }
    OutputDebugStringA("OVR_INTERNAL_ENABLE_EXCEPTION");
}

void CStubManager::WaitForRelease()
{
    const size_t count = Count();
    const DWORD start = GetTickCount();
    if (count == 0) return;
    DWORD now = start;
    for (;;) {
        // Unsigned difference: a tick count that wraps during the wait neither ends nor extends it.
        if (DWORD(now - start) > kReleaseBudgetMs) return;
        DisconnectAll();
        PumpOnce();
        if (Count() == 0) return;
        Sleep(kReleasePauseMs);
        now = GetTickCount();
    }
}

void CStubManager::FinalRelease()
{
    WaitForRelease();
}

}  // namespace Quellmar
