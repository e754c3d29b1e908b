#include "Quellmar/StubManager.h"

#include <vector>

namespace Quellmar {

namespace {

// The object lock guards the member set only; it is never held across a
// disconnection, the pump or the sleep.
class SetLock
{
public:
    explicit SetLock(CStubManager* owner) : m_owner(owner) { m_owner->Lock(); }
    ~SetLock() { m_owner->Unlock(); }
    SetLock(const SetLock&) = delete;
    SetLock& operator=(const SetLock&) = delete;

private:
    CStubManager* m_owner;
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

void CStubManager::Add(IUnknown* object)
{
    SetLock lock(this);
    m_members.insert(object);
}

void CStubManager::Remove(IUnknown* object)
{
    SetLock lock(this);
    m_members.erase(object);
}

bool CStubManager::Contains(IUnknown* object)
{
    SetLock lock(this);
    return m_members.count(object) != 0;
}

size_t CStubManager::Count()
{
    SetLock lock(this);
    return m_members.size();
}

void CStubManager::DisconnectAll()
{
    OutputDebugStringA("OVR_INTERNAL_DISABLE_EXCEPTION");
    std::vector<IUnknown*> snapshot;
    {
        SetLock lock(this);
        snapshot.assign(m_members.begin(), m_members.end());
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
