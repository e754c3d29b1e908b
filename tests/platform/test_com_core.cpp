// COM run-time core: apartments, message filters, task memory, the
// free-threaded marshaler and disconnection.
#include <objbase.h>
#include <synchapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Drives the COM run-time calls with small stub objects and checks the returned codes,
// out-pointers and reference counts. Apartment state belongs to a thread, so bodies that
// initialise COM run through OnFreshThread, which joins before it returns; the test runner's
// thread stays uninitialised and lambdas may capture locals by reference. The stubs live on the
// stack, start at one reference and never delete themselves. Their refs counter thus tells what
// the run-time holds: one extra is a kept reference, and a return to 1 means it has let go.
template <class F>
void OnFreshThread(F f)
{
    std::thread(f).join();
}

TEST(ComApartment, InitialisationModes)
{
    OnFreshThread([] {
        APTTYPE type;
        APTTYPEQUALIFIER qual;
        EXPECT_EQ(CoGetApartmentType(&type, &qual), CO_E_NOTINITIALIZED);

        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // S_FALSE still counts as an initialisation and needs its own CoUninitialize, whereas the
        // refused change of model does not. That leaves two to undo below.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);  // same model again
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        ASSERT_EQ(CoGetApartmentType(&type, &qual), S_OK);
        EXPECT_EQ(type, APTTYPE_STA);

        CoUninitialize();
        ASSERT_EQ(CoGetApartmentType(&type, &qual), S_OK);  // one initialisation still open
        CoUninitialize();
        EXPECT_EQ(CoGetApartmentType(&type, &qual), CO_E_NOTINITIALIZED);
        CoUninitialize();  // unbalanced: ignored

        // S_OK shows that the surplus CoUninitialize did not drive the count below zero. The extra
        // flag has no influence on the threading model.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE), S_OK);
        ASSERT_EQ(CoGetApartmentType(&type, &qual), S_OK);
        EXPECT_EQ(type, APTTYPE_MTA);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
    });
    // The first parameter is reserved and must be null. The call fails, so making it on the
    // runner's thread leaves nothing to undo.
    int dummy = 0;
    EXPECT_EQ(CoInitializeEx(&dummy, COINIT_MULTITHREADED), E_INVALIDARG);
}

TEST(ComApartment, ApartmentsArePerThread)
{
    OnFreshThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        OnFreshThread([] {
            // The enclosing thread is still in its single-threaded apartment at this point. If the
            // model were kept per process, this would return RPC_E_CHANGED_MODE.
            EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            CoUninitialize();
        });
        CoUninitialize();
    });
}

// The tests only register and revoke this filter and look at refs, so the three handlers return
// fixed values.
class RecordingFilter : public IMessageFilter {
public:
    std::atomic<ULONG> refs{1};
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // The out-pointer is cleared before the interface is checked, so a refusal leaves null
        // behind. The reference is added only once a pointer is really handed out.
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IMessageFilter) return E_NOINTERFACE;
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return 0; }
    DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override { return 2; }
};

TEST(ComMessageFilter, RegistrationOnlyInSingleThreadedApartments)
{
    RecordingFilter f;
    OnFreshThread([&] {
        // The non-null starting value proves that a failing call also writes null to the
        // out-pointer.
        IMessageFilter* old = reinterpret_cast<IMessageFilter*>(0x1);
        EXPECT_EQ(CoRegisterMessageFilter(&f, &old), CO_E_NOT_SUPPORTED);  // no apartment
        EXPECT_EQ(old, nullptr);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoRegisterMessageFilter(&f, &old), CO_E_NOT_SUPPORTED);
        EXPECT_EQ(old, nullptr);
        CoUninitialize();
    });
    // A refused registration must not have kept a reference to the filter.
    EXPECT_EQ(f.refs, 1u);
}

TEST(ComMessageFilter, ReplacedFilterGoesToTheCallerAndUninitialiseRevokes)
{
    RecordingFilter a, b;
    OnFreshThread([&] {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        IMessageFilter* old = reinterpret_cast<IMessageFilter*>(0x1);
        // Registration takes a reference of its own, which moves a from 1 to 2.
        ASSERT_EQ(CoRegisterMessageFilter(&a, &old), S_OK);
        EXPECT_EQ(old, nullptr);
        EXPECT_EQ(a.refs, 2u);

        ASSERT_EQ(CoRegisterMessageFilter(&b, &old), S_OK);
        EXPECT_EQ(old, &a);  // the registration's reference, now the caller's
        EXPECT_EQ(a.refs, 2u);
        // The replaced filter came back with its reference still counted, so the caller has to
        // release it to bring a down to 1.
        old->Release();

        // Revoking with no out pointer releases the replaced filter.
        ASSERT_EQ(CoRegisterMessageFilter(nullptr, nullptr), S_OK);
        EXPECT_EQ(b.refs, 1u);

        ASSERT_EQ(CoRegisterMessageFilter(&b, nullptr), S_OK);
        EXPECT_EQ(b.refs, 2u);
        OnFreshThread([&] {
            ASSERT_EQ(CoInitialize(nullptr), S_OK);
            IMessageFilter* mine = reinterpret_cast<IMessageFilter*>(0x1);
            ASSERT_EQ(CoRegisterMessageFilter(nullptr, &mine), S_OK);
            EXPECT_EQ(mine, nullptr);  // the other thread's filter is not this thread's
            CoUninitialize();
        });
        // The last CoUninitialize on the thread drops the registered filter. This must happen
        // while b still exists, because b is a local of the test.
        CoUninitialize();
        EXPECT_EQ(b.refs, 1u);
    });
}

TEST(ComTaskMemory, AllocReallocFree)
{
    auto* p = static_cast<char*>(CoTaskMemAlloc(16));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "0123456789abcdef", 16);
    // Growing the block may move it, so p is replaced. Only the first 16 bytes are compared, as
    // the content of the added part is undefined.
    p = static_cast<char*>(CoTaskMemRealloc(p, 4096));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    // Size 0 releases the block and returns null, so p must not be used or freed after this line.
    EXPECT_EQ(CoTaskMemRealloc(p, 0), nullptr);  // frees
    // A request for 0 bytes still yields a real pointer that has to be freed.
    void* z = CoTaskMemAlloc(0);
    EXPECT_NE(z, nullptr);
    CoTaskMemFree(z);
    CoTaskMemFree(nullptr);
    // Reallocating from null behaves like a plain allocation.
    void* fresh = CoTaskMemRealloc(nullptr, 8);
    EXPECT_NE(fresh, nullptr);
    CoTaskMemFree(fresh);
}

// An object that counts its own references and, when asked, aggregates the
// free-threaded marshaler or answers IMarshal itself.
class Outer : public IUnknown {
public:
    std::atomic<ULONG> refs{1};
    // Holds the marshaler's inner unknown once a test has created one. There is no destructor to
    // release it, so the test does that itself; while it is null, IMarshal is refused.
    IUnknown* ftm = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // The inner object hands out its IMarshal, but the reference this adds is counted on the
        // outer object.
        if (riid == IID_IMarshal && ftm) return ftm->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ComFreeThreadedMarshaler, AggregatedInnerRoutesCountsToTheOuterObject)
{
    Outer outer;
    EXPECT_EQ(CoCreateFreeThreadedMarshaler(&outer, nullptr), E_INVALIDARG);
    // The outer object is passed as the controlling unknown, and what comes back is the inner
    // object's own unknown, whose count is separate from outer.refs.
    ASSERT_EQ(CoCreateFreeThreadedMarshaler(&outer, &outer.ftm), S_OK);
    ASSERT_NE(outer.ftm, nullptr);
    EXPECT_EQ(outer.refs, 1u);  // creating the inner object holds no outer reference

    IMarshal* marshal = nullptr;
    // Every count on marshal is forwarded to outer: the query takes it from 1 to 2, AddRef to 3,
    // Release back to 2.
    ASSERT_EQ(outer.QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    EXPECT_EQ(marshal->AddRef(), 3u);
    EXPECT_EQ(marshal->Release(), 2u);
    IUnknown* identity = nullptr;
    // Asking the aggregated interface for IUnknown must lead to the outer object, or COM's
    // identity rule would be broken.
    ASSERT_EQ(marshal->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();

    // Only DisconnectObject does anything; marshalling is not offered.
    DWORD size = 7;
    EXPECT_EQ(marshal->GetMarshalSizeMax(IID_IUnknown, &outer, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &size),
              E_NOTIMPL);
    EXPECT_EQ(marshal->MarshalInterface(nullptr, IID_IUnknown, &outer, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL),
              E_NOTIMPL);
    EXPECT_EQ(marshal->DisconnectObject(0), S_OK);
    marshal->Release();
    EXPECT_EQ(outer.refs, 1u);

    // The inner unknown answers for itself.
    IUnknown* inner = nullptr;
    // This unknown does not forward: the query raises the inner object's own count from 1 to 2, so
    // the Release gives 1 and outer stays unaffected.
    ASSERT_EQ(outer.ftm->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    EXPECT_EQ(inner, outer.ftm);
    EXPECT_EQ(inner->Release(), 1u);
    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(outer.ftm->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // This ends the inner object. outer.ftm now dangles, so outer must not be asked for IMarshal
    // again.
    EXPECT_EQ(outer.ftm->Release(), 0u);
    EXPECT_EQ(outer.refs, 1u);
}

TEST(ComFreeThreadedMarshaler, StandsAloneWithoutAnOuterObject)
{
    IUnknown* ftm = nullptr;
    ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &ftm), S_OK);
    IMarshal* marshal = nullptr;
    ASSERT_EQ(ftm->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    // Creation gave 1 and the query 2, so AddRef returns 3. The two releases that follow leave
    // only the reference in ftm.
    EXPECT_EQ(marshal->AddRef(), 3u);  // counted on the inner object itself
    marshal->Release();
    marshal->Release();
    EXPECT_EQ(ftm->Release(), 0u);
}

// Acts as its own marshaler. A test sets result to choose what DisconnectObject returns, then
// reads how often it was called and with what argument; lastReserved starts non-zero so that a
// passed 0 can be told from no call.
class CountingMarshal : public IMarshal {
public:
    HRESULT result = S_OK;
    int disconnects = 0;
    DWORD lastReserved = 0xFFFF;
    std::atomic<ULONG> refs{1};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IMarshal) return E_NOINTERFACE;
        *ppv = static_cast<IMarshal*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnmarshalInterface(IStream*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DisconnectObject(DWORD dwReserved) override
    {
        ++disconnects;
        lastReserved = dwReserved;
        return result;
    }
};

TEST(ComDisconnect, CallsDisconnectObjectOfTheObjectsMarshaler)
{
    EXPECT_EQ(CoDisconnectObject(nullptr, 0), E_INVALIDARG);

    CountingMarshal m;
    EXPECT_EQ(CoDisconnectObject(&m, 0), S_OK);
    EXPECT_EQ(m.disconnects, 1);
    EXPECT_EQ(m.lastReserved, 0u);
    // The object's own failure code has to reach the caller unchanged.
    m.result = RPC_E_DISCONNECTED;
    EXPECT_EQ(CoDisconnectObject(&m, 0), RPC_E_DISCONNECTED);
    // Each disconnect obtains IMarshal through QueryInterface, and a count of 1 shows that this
    // reference was released again, after the failing call too.
    EXPECT_EQ(m.refs, 1u);

    Outer plain;  // no IMarshal: nothing to disconnect
    EXPECT_EQ(CoDisconnectObject(&plain, 0), S_OK);
    EXPECT_EQ(plain.refs, 1u);

    Outer withFtm;
    ASSERT_EQ(CoCreateFreeThreadedMarshaler(&withFtm, &withFtm.ftm), S_OK);
    // Here IMarshal comes from the aggregated marshaler, so the temporary reference lands on
    // withFtm and has to be gone afterwards.
    EXPECT_EQ(CoDisconnectObject(&withFtm, 0), S_OK);
    EXPECT_EQ(withFtm.refs, 1u);
    withFtm.ftm->Release();
}

struct Events {
    HANDLE h[3];
    Events()
    {
        // Manual reset matters: the tests wait on the same events several times and rely on a
        // signal staying set after a successful wait.
        for (HANDLE& e : h) e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    // The handles close at scope exit, so a thread that signals one of them must be joined before
    // then.
    ~Events()
    {
        for (HANDLE e : h) CloseHandle(e);
    }
};

TEST(ComWait, ReturnsTheSignalledIndexOrCallPending)
{
    Events ev;
    // No valid index is 99, so a call that failed to store one would show up.
    DWORD index = 99;
    // A timeout of 0 only polls. Running out of time is reported as RPC_S_CALLPENDING, with or
    // without an actual wait.
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 3, ev.h, &index), RPC_S_CALLPENDING);
    EXPECT_EQ(CoWaitForMultipleHandles(0, 20, 3, ev.h, &index), RPC_S_CALLPENDING);

    SetEvent(ev.h[2]);
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 3, ev.h, &index), S_OK);
    EXPECT_EQ(index, 2u);
    // Only the third event is set, which satisfies a wait for any but not a wait for all. Once the
    // other two are set, even an infinite wait returns at once.
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_WAITALL, 0, 3, ev.h, &index), RPC_S_CALLPENDING);
    SetEvent(ev.h[0]);
    SetEvent(ev.h[1]);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_WAITALL, INFINITE, 3, ev.h, &index), S_OK);
    EXPECT_EQ(index, 0u);
}

TEST(ComWait, WakesWhenAnotherThreadSignals)
{
    Events ev;
    // The sleep gives the main thread time to block. The result does not depend on it, since the
    // event stays set if the signal comes first.
    std::thread setter([&] {
        Sleep(20);
        SetEvent(ev.h[1]);
    });
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(0, INFINITE, 3, ev.h, &index), S_OK);
    EXPECT_EQ(index, 1u);
    setter.join();
}

TEST(ComWait, RejectsBadArguments)
{
    Events ev;
    DWORD index = 99;
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, ev.h, nullptr), E_INVALIDARG);
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 1, nullptr, &index), E_INVALIDARG);
    // A count of zero has an error code of its own, distinct from the one for null pointers.
    EXPECT_EQ(CoWaitForMultipleHandles(0, 0, 0, ev.h, &index), RPC_E_NO_SYNC);
    HANDLE bogus = reinterpret_cast<HANDLE>(0x7777);
    EXPECT_TRUE(FAILED(CoWaitForMultipleHandles(0, 0, 1, &bogus, &index)));
}

TEST(ComCurrentProcess, StableWithinTheProcess)
{
    // The value is not predictable, so only being non-zero and repeatable can be checked.
    EXPECT_NE(CoGetCurrentProcess(), 0u);
    EXPECT_EQ(CoGetCurrentProcess(), CoGetCurrentProcess());
}

}  // namespace
