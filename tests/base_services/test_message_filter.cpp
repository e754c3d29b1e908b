// The restricted message filter, the scopes that install and suspend
// filters, and the pump of pending calls.
#include <Quellmar/MessageFilter.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace Quellmar;

// The test program's module object, so that module locks can be counted.
class BasemiscTestModule : public CAtlDllModuleT<BasemiscTestModule> {
};
BasemiscTestModule _AtlModule;

namespace {

// A filter with answers of its own, so that forwarding and registration
// can be told apart.
class FakeFilter : public IMessageFilter {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMessageFilter) {
            *ppv = static_cast<IMessageFilter*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override
    {
        return SERVERCALL_ISHANDLED;
    }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD tickCount, DWORD) override { return tickCount + 1; }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD pendingType) override { return 40 + pendingType; }

    std::atomic<ULONG> refs{1};
};

// The thread's current filter, with a reference for the caller.
IMessageFilter* CurrentFilter()
{
    IMessageFilter* current = nullptr;
    if (FAILED(CoRegisterMessageFilter(nullptr, &current))) return nullptr;
    CoRegisterMessageFilter(current, nullptr);
    return current;
}

// Answers of the thread's filter to an asynchronous call: the restricted
// filter says retry later, the fake handles everything. 0xFF: no filter.
DWORD AsyncAnswer()
{
    IMessageFilter* current = CurrentFilter();
    if (!current) return 0xFF;
    const DWORD answer = current->HandleInComingCall(CALLTYPE_ASYNC, nullptr, 0, nullptr);
    current->Release();
    return answer;
}

// Runs body on a new thread in the given apartment (or none).
void OnThread(int coInit, const std::function<void()>& body)
{
    std::thread([&] {
        if (coInit >= 0) {
            ASSERT_EQ(CoInitializeEx(nullptr, DWORD(coInit)), S_OK);
        }
        body();
        if (coInit >= 0) CoUninitialize();
    }).join();
}
constexpr int kNoCom = -1;

TEST(RestrictedMessageFilter, ServesOnlyTopLevelAndNestedCalls)
{
    CComObject<CovRestrictedMessageFilter>* filter = nullptr;
    EXPECT_EQ(CovRestrictedMessageFilter::CreateInstance(nullptr), E_POINTER);
    const LONG locks = _AtlModule.GetLockCount();
    ASSERT_EQ(CovRestrictedMessageFilter::CreateInstance(&filter), S_OK);
    CComPtr<IMessageFilter> held(filter);
    EXPECT_EQ(_AtlModule.GetLockCount(), locks + 1);

    const struct {
        DWORD callType;
        DWORD answer;
    } calls[] = {
        {CALLTYPE_TOPLEVEL, SERVERCALL_ISHANDLED},           {CALLTYPE_NESTED, SERVERCALL_ISHANDLED},
        {CALLTYPE_ASYNC, SERVERCALL_RETRYLATER},             {CALLTYPE_TOPLEVEL_CALLPENDING, SERVERCALL_RETRYLATER},
        {CALLTYPE_ASYNC_CALLPENDING, SERVERCALL_RETRYLATER}, {0, SERVERCALL_RETRYLATER},
    };
    FakeFilter previous;
    for (int withPrevious = 0; withPrevious < 2; ++withPrevious) {
        if (withPrevious) filter->SetPreviousFilter(&previous);
        for (const auto& c : calls) EXPECT_EQ(held->HandleInComingCall(c.callType, nullptr, 0, nullptr), c.answer);
    }
    filter->SetPreviousFilter(nullptr);
    EXPECT_EQ(held->RetryRejectedCall(nullptr, 10, 1), 0u);
    EXPECT_EQ(held->MessagePending(nullptr, 10, PENDINGTYPE_TOPLEVEL), DWORD(PENDINGMSG_WAITDEFPROCESS));
    filter->SetPreviousFilter(&previous);
    EXPECT_EQ(previous.refs, 2u);
    EXPECT_EQ(held->RetryRejectedCall(nullptr, 10, 1), 11u);
    EXPECT_EQ(held->MessagePending(nullptr, 10, PENDINGTYPE_NESTED), 42u);

    void* p = nullptr;
    EXPECT_EQ(held->QueryInterface(IID_IDispatch, &p), E_NOINTERFACE);
    held.Release();
    EXPECT_EQ(previous.refs, 1u);
    EXPECT_EQ(_AtlModule.GetLockCount(), locks);
}

TEST(MessageFilterScope, RegistersNothingOutsideAnApartmentThread)
{
    for (int coInit : {kNoCom, int(COINIT_MULTITHREADED)}) {
        SCOPED_TRACE(coInit);
        MessageFilterScope scope;
        OnThread(coInit, [&] {
            EXPECT_FALSE(IsApartmentThreaded());
            scope.Enter();
            scope.Enter();
            scope.Leave();
            scope.Leave();
        });
        // Left as often as entered: another thread gets in at once.
        OnThread(int(COINIT_APARTMENTTHREADED), [&] {
            scope.Enter();
            EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_RETRYLATER));
            scope.Leave();
        });
    }
}

TEST(MessageFilterScope, NestedEntriesRegisterOnceAndRestoreAtTheOutermostLeave)
{
    MessageFilterScope scope;
    FakeFilter previous;
    OnThread(COINIT_APARTMENTTHREADED, [&] {
        EXPECT_TRUE(IsApartmentThreaded());
        ASSERT_EQ(CoRegisterMessageFilter(&previous, nullptr), S_OK);
        EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_ISHANDLED));
        scope.Enter();
        IMessageFilter* restricted = CurrentFilter();
        EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_RETRYLATER));
        // The restricted filter asks the saved one.
        EXPECT_EQ(restricted->RetryRejectedCall(nullptr, 1, 0), 2u);
        scope.Enter();
        scope.Enter();
        EXPECT_EQ(CurrentFilter(), restricted);
        restricted->Release();
        scope.Leave();
        scope.Leave();
        EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_RETRYLATER));
        scope.Leave();
        restricted->Release();
        EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_ISHANDLED));
        // Registered by COM and nothing else: the restricted filter is gone.
        EXPECT_EQ(previous.refs, 2u);
        scope.Leave();  // unbalanced: ignored
        EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_ISHANDLED));
    });
    EXPECT_EQ(previous.refs, 1u);

    // Without an earlier filter the thread ends up without one.
    OnThread(COINIT_APARTMENTTHREADED, [&] {
        scope.Enter();
        EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_RETRYLATER));
        scope.Leave();
        EXPECT_EQ(AsyncAnswer(), 0xFFu);
    });
}

// Steps shared by two threads: each waits for the step it needs.
class Steps {
public:
    void Advance(int step)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_step = step;
        }
        m_changed.notify_all();
    }
    void WaitFor(int step)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_step >= step; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_step = 0;
};

TEST(MessageFilterScope, SecondThreadWaitsUntilTheFirstHasLeftCompletely)
{
    MessageFilterScope scope;
    Steps steps;
    std::atomic<bool> secondInside{false};
    DWORD secondAnswer = 0;

    std::thread first([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        scope.Enter();
        scope.Enter();
        steps.Advance(1);
        steps.WaitFor(2);
        scope.Leave();
        steps.Advance(3);
        steps.WaitFor(4);
        scope.Leave();
        CoUninitialize();
    });
    steps.WaitFor(1);
    std::thread second([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        scope.Enter();
        secondAnswer = AsyncAnswer();
        secondInside = true;
        scope.Leave();
        CoUninitialize();
    });
    // A short grace period in which the second thread must stay outside.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(secondInside);
    steps.Advance(2);
    steps.WaitFor(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(secondInside);
    steps.Advance(4);
    second.join();
    first.join();
    EXPECT_TRUE(secondInside);
    EXPECT_EQ(secondAnswer, DWORD(SERVERCALL_RETRYLATER));
}

TEST(MessageFilterSuspension, TakesTheFilterAwayForItsLifetime)
{
    FakeFilter previous;
    OnThread(COINIT_APARTMENTTHREADED, [&] {
        ASSERT_EQ(CoRegisterMessageFilter(&previous, nullptr), S_OK);
        {
            MessageFilterSuspension suspension;
            EXPECT_EQ(AsyncAnswer(), 0xFFu);
            EXPECT_EQ(previous.refs, 2u);  // kept by the suspension
        }
        EXPECT_EQ(AsyncAnswer(), DWORD(SERVERCALL_ISHANDLED));
        EXPECT_EQ(previous.refs, 2u);  // registered again
        CoRegisterMessageFilter(nullptr, nullptr);
        EXPECT_EQ(previous.refs, 1u);
    });
    // Outside an apartment thread it does nothing.
    OnThread(COINIT_MULTITHREADED, [] { MessageFilterSuspension suspension; });
}

TEST(PumpPendingCalls, ReturnsAtOnceWithCallPending)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // The event is never signalled: each call only looks and returns.
    EXPECT_EQ(PumpPendingCalls(), RPC_S_CALLPENDING);
    EXPECT_EQ(PumpPendingCalls(), RPC_S_CALLPENDING);
    CoUninitialize();
    // Without an apartment it still only looks once.
    OnThread(kNoCom, [] { EXPECT_EQ(PumpPendingCalls(), RPC_S_CALLPENDING); });
}

TEST(PumpPendingCalls, DispatchesWhatIsQueuedOnceOnTheGuiThread)
{
    int runs = 0;
    QMetaObject::invokeMethod(qApp, [&] { ++runs; }, Qt::QueuedConnection);
    EXPECT_EQ(PumpPendingCalls(), RPC_S_CALLPENDING) << "the event itself stays unsignalled";
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(PumpPendingCalls(), RPC_S_CALLPENDING);
    EXPECT_EQ(runs, 1) << "dispatched once";
}

}  // namespace
