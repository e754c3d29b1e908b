// The aggregated thread-safe wrapper: reference counts and serialised forwarding.
#include "base_fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace basetest;

namespace {

// An outer object that is also the target: counts references and calls.
class FakeOuter : public ITypeInfo
{
public:
    // Both accepted ids get the same pointer, so identity checks on this object can compare
    // addresses; the reference is counted in refs. A refused id sets the output to null before
    // E_NOINTERFACE is returned.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *ppv = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Both just move the counter and return its new value. Reaching zero deletes nothing, which
    // lets the tests keep this object on the stack.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }

    // The methods numbered this way ignore their arguments and report a fixed number through Note,
    // so a test may pass null for each pointer.
    STDMETHODIMP GetTypeAttr(TYPEATTR**) override { return Note(1); }
    STDMETHODIMP GetTypeComp(ITypeComp**) override { return Note(2); }
    STDMETHODIMP GetFuncDesc(UINT, FUNCDESC**) override { return Note(3); }
    STDMETHODIMP GetVarDesc(UINT, VARDESC**) override { return Note(4); }
    STDMETHODIMP GetNames(MEMBERID, BSTR*, UINT, UINT*) override { return Note(5); }
    STDMETHODIMP GetRefTypeOfImplType(UINT, HREFTYPE*) override { return Note(6); }
    STDMETHODIMP GetImplTypeFlags(UINT, INT*) override { return Note(7); }
    STDMETHODIMP GetIDsOfNames(LPOLESTR*, UINT, MEMBERID*) override { return Note(8); }
    // Records how many calls overlap. A call that finds another one still inside leaves a maximum
    // above 1, which stays readable after the threads have ended.
    STDMETHODIMP Invoke(PVOID, MEMBERID memid, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // The increment returns the number of calls now inside, this one included. The loop raises
        // maxInside to it without losing a larger value from another thread: a failed exchange
        // reloads seen, and the loop stops once seen is at least now. With now = 2 and seen = 1 it
        // stores 2.
        int now = ++inside;
        int seen = maxInside.load();
        while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
        }
        // Holds the call open for a while, so that calls which are not serialised have time to
        // overlap and show up in maxInside.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --inside;
        // Member id 1 takes the numbered path like the other methods and gives 0x109. Any other id
        // comes back as the result itself and leaves last alone, which matters because last is a
        // plain int and the threaded test calls this method with id 2.
        return memid == 1 ? Note(9) : HRESULT(memid);
    }
    STDMETHODIMP GetDocumentation(MEMBERID, BSTR*, BSTR*, DWORD*, BSTR*) override { return Note(10); }
    STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return Note(11); }
    STDMETHODIMP GetRefTypeInfo(HREFTYPE, ITypeInfo**) override { return Note(12); }
    STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return Note(13); }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, PVOID*) override { return Note(14); }
    STDMETHODIMP GetMops(MEMBERID, BSTR*) override { return Note(15); }
    STDMETHODIMP GetContainingTypeLib(ITypeLib**, UINT*) override { return Note(16); }
    STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR*) override { Note(17); }
    STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC*) override { Note(18); }
    STDMETHODIMP_(void) ReleaseVarDesc(VARDESC*) override { Note(19); }

    HRESULT Note(int method)
    {
        // The three Release...Desc and Release...Attr methods return void, so for them this field
        // is the one trace that the call arrived.
        last = method;
        return HRESULT(0x100 + method);  // a distinct code per method proves the result is passed on
    }

    // Starts at 1 for the reference that the test itself stands for; the expected counts build on
    // that.
    std::atomic<ULONG> refs{1};
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    int last = 0;
};

TEST(ThreadSafeWrapper, AggregationRoutesReferenceCountsToTheOuterObject)
{
    FakeOuter outer;
    IUnknown* inner = nullptr;
    ASSERT_EQ(Quellmar::CMultiThreadTypeInfoImpl::CreateAggregated(static_cast<ITypeInfo*>(&outer), &inner), S_OK);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(RefCount(inner), 1u) << "the creator's one reference";
    EXPECT_EQ(outer.refs.load(), 1u) << "no reference on the outer object";

    // The pointer asked for here belongs to the contained object. It has its own address, but its
    // AddRef and Release land on the outer object, so outer goes from 1 to 2 while the aggregate
    // stays at 1.
    ITypeInfo* contained = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&contained)), S_OK);
    EXPECT_NE(static_cast<void*>(contained), static_cast<void*>(inner));
    EXPECT_EQ(outer.refs.load(), 2u) << "the reference goes to the outer object";
    EXPECT_EQ(RefCount(inner), 1u) << "not to the aggregate";

    IUnknown* unknown = nullptr;
    ASSERT_EQ(contained->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(&outer)) << "the contained object's IUnknown is the outer's";
    unknown->Release();
    contained->Release();
    EXPECT_EQ(outer.refs.load(), 1u);

    // The same question put to the inner pointer has a different answer: it keeps its own identity
    // and its own count, which is how the creator can hold and end the aggregate apart from the
    // outer object.
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, inner) << "the inner IUnknown answers IUnknown with itself";
    EXPECT_EQ(RefCount(inner), 2u);
    unknown->Release();
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(inner->QueryInterface(IID_IMarshal, &none), E_NOINTERFACE);
    EXPECT_EQ(inner->QueryInterface(IID_ITypeInfo, nullptr), E_POINTER);

    // The creator's reference is the last one on the aggregate, so the count drops to 0. The outer
    // count must not move, since the aggregate took no reference on it.
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(outer.refs.load(), 1u);
    EXPECT_EQ(Quellmar::CMultiThreadTypeInfoImpl::CreateAggregated(static_cast<ITypeInfo*>(&outer), nullptr),
              E_POINTER);
}

TEST(ThreadSafeWrapper, ForwardsEveryMethodWithItsResult)
{
    FakeOuter outer;
    IUnknown* inner = nullptr;
    ASSERT_EQ(Quellmar::CMultiThreadTypeInfoImpl::CreateAggregated(static_cast<ITypeInfo*>(&outer), &inner), S_OK);
    ITypeInfo* w = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&w)), S_OK);

    // The expected value is 0x100 plus the number in FakeOuter, so GetTypeAttr gives 0x101 and
    // method 16 gives 0x110. A call forwarded to the wrong method would return another code.
    EXPECT_EQ(w->GetTypeAttr(nullptr), 0x101);
    EXPECT_EQ(w->GetTypeComp(nullptr), 0x102);
    EXPECT_EQ(w->GetFuncDesc(0, nullptr), 0x103);
    EXPECT_EQ(w->GetVarDesc(0, nullptr), 0x104);
    EXPECT_EQ(w->GetNames(0, nullptr, 0, nullptr), 0x105);
    EXPECT_EQ(w->GetRefTypeOfImplType(0, nullptr), 0x106);
    EXPECT_EQ(w->GetImplTypeFlags(0, nullptr), 0x107);
    EXPECT_EQ(w->GetIDsOfNames(nullptr, 0, nullptr), 0x108);
    EXPECT_EQ(w->Invoke(nullptr, 1, 0, nullptr, nullptr, nullptr, nullptr), 0x109);
    EXPECT_EQ(w->GetDocumentation(0, nullptr, nullptr, nullptr, nullptr), 0x10A);
    EXPECT_EQ(w->GetDllEntry(0, INVOKE_FUNC, nullptr, nullptr, nullptr), 0x10B);
    EXPECT_EQ(w->GetRefTypeInfo(0, nullptr), 0x10C);
    EXPECT_EQ(w->AddressOfMember(0, INVOKE_FUNC, nullptr), 0x10D);
    EXPECT_EQ(w->CreateInstance(nullptr, IID_IUnknown, nullptr), 0x10E);
    EXPECT_EQ(w->GetMops(0, nullptr), 0x10F);
    EXPECT_EQ(w->GetContainingTypeLib(nullptr, nullptr), 0x110);
    w->ReleaseTypeAttr(nullptr);
    EXPECT_EQ(outer.last, 17);
    w->ReleaseFuncDesc(nullptr);
    EXPECT_EQ(outer.last, 18);
    w->ReleaseVarDesc(nullptr);
    EXPECT_EQ(outer.last, 19);

    // The reference behind w is counted on the outer object and does not keep the aggregate alive.
    // It therefore has to be released before inner, whose release ends the object that w points
    // to.
    w->Release();
    inner->Release();
}

TEST(ThreadSafeWrapper, CallsFromSeveralThreadsReachTheTargetOneAtATime)
{
    FakeOuter outer;
    IUnknown* inner = nullptr;
    ASSERT_EQ(Quellmar::CMultiThreadTypeInfoImpl::CreateAggregated(static_cast<ITypeInfo*>(&outer), &inner), S_OK);
    ITypeInfo* w = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&w)), S_OK);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([w] {
            // Id 2 is returned unchanged by the target without writing last, so the one shared
            // state touched here is atomic. The threads hold no reference of their own on w;
            // joining them before the releases below keeps the pointer valid.
            for (int i = 0; i < 10; ++i) w->Invoke(nullptr, 2, 0, nullptr, nullptr, nullptr, nullptr);
        });
    for (auto& thread : threads) thread.join();
    // Forty calls of at least 2 ms each come from four threads, and a maximum of 1 means that no
    // two were inside together.
    EXPECT_EQ(outer.maxInside.load(), 1);

    w->Release();
    inner->Release();
}

}  // namespace
