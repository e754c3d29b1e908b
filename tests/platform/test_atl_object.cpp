// Class-library COM objects: creation, interface maps, aggregation, module lock.
#include <atlbase.h>
#include <atlcom.h>
#include <comdef.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Tests how ATL COM objects are created, queried, aggregated, locked and destroyed, and how smart
// pointers and plug-in modules count references and locks. Test classes append their construction
// and release steps to the shared journal g_events, and tests compare it with the expected order.
// ObjectTest clears the journal before each of its tests and checks afterwards that the module
// lock count is back at its starting value, so a leaked object fails the test. AggregationTest
// builds on that by creating an outer object with three aggregated parts. Objects from
// CreateInstance start at reference count zero, so a test must take a reference before it can
// release one.
class CTestAtlModule : public CAtlDllModuleT<CTestAtlModule> {
};
// Constructing this object sets the global _pAtlModule, through which the fixtures read the lock
// count. It has to exist before the first object is created.
CTestAtlModule _AtlModule;

}  // namespace

// Ties an IID to the interface ahead of its definition. Interface maps and smart pointer queries
// find an interface by this IID, so each one needs a different value.
DECLARE_INTERFACE_IID(ITestFoo, "6C3E0A51-2B1B-4D8E-9C0A-0D1E2F300001")
struct ITestFoo : public IUnknown {
    virtual int STDMETHODCALLTYPE Foo() = 0;
};
DECLARE_INTERFACE_IID(ITestBar, "6C3E0A51-2B1B-4D8E-9C0A-0D1E2F300002")
struct ITestBar : public IUnknown {
    virtual int STDMETHODCALLTYPE Bar() = 0;
};
// CFooBar does not offer this interface, so tests query it there to see a refusal. CInnerBaz
// implements it for the aggregation tests.
DECLARE_INTERFACE_IID(ITestBaz, "6C3E0A51-2B1B-4D8E-9C0A-0D1E2F300003")
struct ITestBaz : public IUnknown {
    virtual int STDMETHODCALLTYPE Baz() = 0;
};

namespace {

// Reads the count through the public interface: with 2 references, AddRef makes 3 and Release
// returns 2. The caller must hold a reference, because at count zero the Release here would
// destroy the object.
ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

// Lifecycle journal shared by the test classes.
std::vector<std::string> g_events;

// Holds no AddRef, Release or QueryInterface of its own; CComObject<CFooBar> supplies them, so it
// is created through that wrapper.
class ATL_NO_VTABLE CFooBar : public CComObjectRootEx<CComMultiThreadModel>, public ITestFoo, public ITestBar {
public:
    // Static because CreateInstance builds the object without arguments: a test sets these before
    // the call, and ObjectTest::SetUp puts them back so that one test cannot affect the next.
    static inline HRESULT s_finalConstructResult = S_OK;
    static inline bool s_touchSelfInFinalConstruct = false;

    CFooBar() { g_events.push_back("ctor"); }
    ~CFooBar() { g_events.push_back("dtor"); }

    // The order matters: the first entry, ITestFoo, also answers queries for IUnknown and so
    // defines the object's identity.
    BEGIN_COM_MAP(CFooBar)
        COM_INTERFACE_ENTRY(ITestFoo)
        COM_INTERFACE_ENTRY(ITestBar)
    END_COM_MAP()

    HRESULT FinalConstruct()
    {
        g_events.push_back("FinalConstruct");
        if (s_touchSelfInFinalConstruct) {
            // A reference taken and dropped here must not destroy the object.
            ITestBar* bar = nullptr;
            if (SUCCEEDED(QueryInterface(IID_ITestBar, reinterpret_cast<void**>(&bar)))) bar->Release();
        }
        // A failure code here makes CreateInstance destroy the object and return that same code.
        return s_finalConstructResult;
    }
    // Runs from the destructor of the CComObject wrapper, hence before ~CFooBar, while the members
    // are still alive.
    void FinalRelease() { g_events.push_back("FinalRelease"); }

    int STDMETHODCALLTYPE Foo() override { return 1; }
    int STDMETHODCALLTYPE Bar() override { return 2; }

    long m_guarded = 0;  // changed only under the object lock
};

struct ObjectTest : ::testing::Test {
    void SetUp() override
    {
        g_events.clear();
        CFooBar::s_finalConstructResult = S_OK;
        CFooBar::s_touchSelfInFinalConstruct = false;
        // Tests compare against this baseline instead of zero, so locks that already exist in the
        // process do not disturb them.
        baseLocks = _pAtlModule->GetLockCount();
    }
    // Each live CComObject holds one module lock, so a missing Release in a test shows up here as
    // a higher count.
    void TearDown() override { EXPECT_EQ(_pAtlModule->GetLockCount(), baseLocks); }
    LONG baseLocks = 0;
};

TEST_F(ObjectTest, CreateInstanceHandsOutCountZeroAndHoldsTheModuleLock)
{
    EXPECT_EQ(CComObject<CFooBar>::CreateInstance(nullptr), E_POINTER);
    EXPECT_TRUE(g_events.empty());

    // Starts from a non-null junk value, so the later checks prove that CreateInstance wrote the
    // pointer.
    CComObject<CFooBar>* p = reinterpret_cast<CComObject<CFooBar>*>(0x1);
    ASSERT_EQ(CComObject<CFooBar>::CreateInstance(&p), S_OK);
    ASSERT_NE(p, nullptr);
    // The caller gets no reference yet. The AddRef below takes the count from 0 to 1, and the
    // matching Release destroys the object.
    EXPECT_EQ(p->m_dwRef, 0);
    EXPECT_EQ(_pAtlModule->GetLockCount(), baseLocks + 1);
    EXPECT_EQ(p->AddRef(), 1u);
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"ctor", "FinalConstruct", "FinalRelease", "dtor"}));
}

TEST_F(ObjectTest, FailedFinalConstructDestroysAndReturnsItsResult)
{
    CFooBar::s_finalConstructResult = E_ACCESSDENIED;
    CComObject<CFooBar>* p = reinterpret_cast<CComObject<CFooBar>*>(0x1);
    EXPECT_EQ(CComObject<CFooBar>::CreateInstance(&p), E_ACCESSDENIED);
    // The object is already gone, so the out pointer must be null and not dangle. FinalRelease ran
    // even though FinalConstruct failed, so it has to cope with a half-built object.
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"ctor", "FinalConstruct", "FinalRelease", "dtor"}));
}

// FinalConstruct takes and drops a reference while the count has not yet been handed to anyone.
// The object must survive that and still come out with count zero; it is destroyed only by the
// later AddRef and Release pair.
TEST_F(ObjectTest, SelfReferenceInsideFinalConstructDoesNotDestroy)
{
    CFooBar::s_touchSelfInFinalConstruct = true;
    CComObject<CFooBar>* p = nullptr;
    ASSERT_EQ(CComObject<CFooBar>::CreateInstance(&p), S_OK);
    EXPECT_EQ(p->m_dwRef, 0);
    EXPECT_EQ(g_events.back(), "FinalConstruct");
    p->AddRef();
    p->Release();
    EXPECT_EQ(g_events.back(), "dtor");
}

TEST_F(ObjectTest, QueryInterfaceAnswersExactlyTheMap)
{
    CComPtr<ITestFoo> foo;
    {
        CComObject<CFooBar>* p = nullptr;
        ASSERT_EQ(CComObject<CFooBar>::CreateInstance(&p), S_OK);
        // The assignment takes the first reference, 0 to 1. From here on foo owns the object and
        // the raw pointer is not needed.
        foo = p;
    }
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(foo->QueryInterface(IID_ITestBaz, &out), E_NOINTERFACE);
    // A refused query must clear the out pointer; it held a junk value before the call.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(foo->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(foo->QueryInterface(IID_ITestFoo, nullptr), E_POINTER);

    IUnknown* unk = nullptr;
    ASSERT_EQ(foo->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    EXPECT_EQ(static_cast<void*>(unk), static_cast<void*>(foo.p));  // the first entry
    CComPtr<ITestBar> bar;
    ASSERT_EQ(foo.QueryInterface(&bar), S_OK);
    EXPECT_EQ(bar->Bar(), 2);
    IUnknown* unk2 = nullptr;
    ASSERT_EQ(bar->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk2)), S_OK);
    // COM identity: asking for IUnknown through different interfaces of one object must give the
    // same pointer.
    EXPECT_EQ(unk, unk2);
    EXPECT_EQ(RefCount(foo), 4u);  // foo, bar, unk, unk2
    // These two are raw pointers, so their references must be dropped by hand; otherwise the
    // object outlives the test and the lock check in TearDown fails.
    unk->Release();
    unk2->Release();
}

TEST_F(ObjectTest, MultiThreadedCountAndObjectLockHoldUnderContention)
{
    CComObject<CFooBar>* p = nullptr;
    ASSERT_EQ(CComObject<CFooBar>::CreateInstance(&p), S_OK);
    // Holds the object for the whole test. Without it, the count could fall to zero when one
    // thread releases bar while others still use p.
    p->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([p] {
            for (int i = 0; i < 5000; ++i) {
                ITestBar* bar = nullptr;
                ASSERT_EQ(p->QueryInterface(IID_ITestBar, reinterpret_cast<void**>(&bar)), S_OK);
                // m_guarded is a plain long, so the increment needs the object lock; without it,
                // concurrent updates could be lost and the total would fall short of 8 * 5000 =
                // 40000.
                p->Lock();
                ++p->m_guarded;
                p->Unlock();
                bar->Release();
            }
        });
    for (std::thread& t : threads) t.join();
    // Each of the 40000 queries was paired with a Release, so just the reference taken before the
    // threads started is left.
    EXPECT_EQ(p->m_dwRef, 1);
    EXPECT_EQ(p->m_guarded, 8 * 5000);
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(g_events.back(), "dtor");
}

// ---------------------------------------------------------------- aggregation
class ATL_NO_VTABLE CInnerBar : public CComObjectRootEx<CComMultiThreadModel>, public ITestBar {
public:
    // Listing ITestBar suffices: when aggregated, queries made through this interface go to the
    // outer object, which decides what else is available.
    BEGIN_COM_MAP(CInnerBar)
        COM_INTERFACE_ENTRY(ITestBar)
    END_COM_MAP()
    DECLARE_GET_CONTROLLING_UNKNOWN()
    void FinalRelease() { g_events.push_back("inner FinalRelease"); }
    ~CInnerBar() { g_events.push_back("inner dtor"); }
    int STDMETHODCALLTYPE Bar() override { return 20; }
};

// Reached through the blind entry of COuter, and also created without an outer object to show both
// uses of CComPolyObject.
class ATL_NO_VTABLE CInnerBaz : public CComObjectRootEx<CComSingleThreadModel>, public ITestBaz {
public:
    BEGIN_COM_MAP(CInnerBaz)
        COM_INTERFACE_ENTRY(ITestBaz)
    END_COM_MAP()
    int STDMETHODCALLTYPE Baz() override { return 30; }
};

// Aggregates a CInnerBar for ITestBar and the free-threaded marshaler for
// IMarshal; passes every other IID blindly to a CInnerBaz.
class ATL_NO_VTABLE COuter : public CComObjectRootEx<CComMultiThreadModelNoCS>, public ITestFoo {
public:
    // Entries are tried in order. The blind entry accepts any IID, so it stands last and sees just
    // those that the entries before it did not match.
    BEGIN_COM_MAP(COuter)
        COM_INTERFACE_ENTRY(ITestFoo)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_ITestBar, m_pInner)
        COM_INTERFACE_ENTRY_AGGREGATE(IID_IMarshal, m_pMarshaler.p)
        COM_INTERFACE_ENTRY_AGGREGATE_BLIND(m_pBlind)
    END_COM_MAP()
    DECLARE_GET_CONTROLLING_UNKNOWN()

    HRESULT FinalConstruct()
    {
        // Passing the controlling unknown makes the inner object's interfaces count and query on
        // the outer object.
        CComAggObject<CInnerBar>* inner = nullptr;
        HRESULT hr = CComAggObject<CInnerBar>::CreateInstance(GetControllingUnknown(), &inner);
        if (FAILED(hr)) return hr;
        m_pInner = inner;
        // CreateInstance hands out count zero, so this takes the reference that FinalRelease
        // drops. The stored pointer is the inner object's own unknown, which keeps a count
        // separate from the outer one.
        m_pInner->AddRef();
        // Unlike the ATL creators, this call returns a pointer that already carries a reference,
        // so no AddRef follows.
        hr = CoCreateFreeThreadedMarshaler(GetControllingUnknown(), &m_pMarshaler);
        if (FAILED(hr)) return hr;
        // With an outer object given, CComPolyObject acts as an aggregate; with a null one it
        // would stand alone.
        CComPolyObject<CInnerBaz>* baz = nullptr;
        hr = CComPolyObject<CInnerBaz>::CreateInstance(GetControllingUnknown(), &baz);
        if (FAILED(hr)) return hr;
        m_pBlind = baz;
        m_pBlind->AddRef();
        return S_OK;
    }
    void FinalRelease()
    {
        // The null checks matter when FinalConstruct fails early: FinalRelease still runs, with
        // the later parts not yet created.
        if (m_pInner) m_pInner->Release();
        if (m_pBlind) m_pBlind->Release();
        // Released here and not left to the member's destructor, so the part goes away while the
        // outer object's members still exist.
        m_pMarshaler.Release();
        g_events.push_back("outer FinalRelease");
    }
    int STDMETHODCALLTYPE Foo() override { return 10; }

    IUnknown* m_pInner = nullptr;
    IUnknown* m_pBlind = nullptr;
    CComPtr<IUnknown> m_pMarshaler;
};

struct AggregationTest : ObjectTest {
    void SetUp() override
    {
        // Must come first: it records the lock baseline before the outer object adds its own
        // locks.
        ObjectTest::SetUp();
        CComObject<COuter>* p = nullptr;
        ASSERT_EQ(CComObject<COuter>::CreateInstance(&p), S_OK);
        outer = p;
        // outer, aggregated bar, marshaler and poly object
        EXPECT_EQ(_pAtlModule->GetLockCount(), baseLocks + 3);
    }
    void TearDown() override
    {
        // Must precede the base TearDown, which compares lock counts; the member's own destructor
        // would run too late for that.
        outer.Release();
        ObjectTest::TearDown();
    }
    CComPtr<ITestFoo> outer;
};

TEST_F(AggregationTest, InterfacesOfTheInnerObjectCountOnTheOuterObject)
{
    auto* obj = static_cast<CComObject<COuter>*>(outer.p);
    ASSERT_EQ(obj->m_dwRef, 1);
    // m_pInner is the non-delegating unknown, so this reads the inner object's private count and
    // not the outer one.
    const ULONG innerBefore = RefCount(obj->m_pInner);

    CComPtr<ITestBar> bar;
    ASSERT_EQ(outer.QueryInterface(&bar), S_OK);
    EXPECT_EQ(bar->Bar(), 20);
    EXPECT_EQ(obj->m_dwRef, 2);
    EXPECT_EQ(RefCount(obj->m_pInner), innerBefore);
    // Three references on the outer object: outer, bar and this one. AddRef through the inner
    // interface is forwarded there.
    EXPECT_EQ(bar->AddRef(), 3u);
    EXPECT_EQ(bar->Release(), 2u);

    // The inner interface leads back to the outer identity and its other interfaces.
    CComPtr<IUnknown> idFromBar, idFromOuter;
    ASSERT_EQ(bar.QueryInterface(&idFromBar), S_OK);
    ASSERT_EQ(outer.QueryInterface(&idFromOuter), S_OK);
    EXPECT_EQ(idFromBar, idFromOuter);
    CComPtr<ITestFoo> fooFromBar;
    ASSERT_EQ(bar.QueryInterface(&fooFromBar), S_OK);
    EXPECT_EQ(fooFromBar, outer);

    // The inner unknown itself answers IUnknown with itself.
    CComPtr<IUnknown> innerUnk;
    ASSERT_EQ(obj->m_pInner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&innerUnk)), S_OK);
    // This is the one interface of the inner object that does not lead to the outer identity. The
    // outer object needs it to control the inner lifetime.
    EXPECT_EQ(innerUnk.p, obj->m_pInner);
    EXPECT_EQ(obj->m_pInner->QueryInterface(IID_ITestBar, nullptr), E_POINTER);

    auto* agg = static_cast<CComAggObject<CInnerBar>*>(obj->m_pInner);
    EXPECT_EQ(agg->m_contained.GetControllingUnknown(), idFromOuter.p);
}

TEST_F(AggregationTest, MarshalerDelegatesToTheOuterObjectAndDisconnects)
{
    auto* obj = static_cast<CComObject<COuter>*>(outer.p);
    CComPtr<IMarshal> marshal;
    ASSERT_EQ(outer.QueryInterface(&marshal), S_OK);
    EXPECT_EQ(obj->m_dwRef, 2);
    CComPtr<ITestFoo> foo;
    // IMarshal comes from the aggregated marshaler, yet the query is answered by the outer object,
    // which raises its count from 2 to 3.
    ASSERT_EQ(marshal.QueryInterface(&foo), S_OK);
    EXPECT_EQ(foo, outer);
    EXPECT_EQ(obj->m_dwRef, 3);
    CLSID clsid;
    EXPECT_EQ(marshal->GetUnmarshalClass(IID_ITestFoo, nullptr, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &clsid),
              E_NOTIMPL);
    EXPECT_EQ(CoDisconnectObject(outer, 0), S_OK);
    EXPECT_EQ(obj->m_dwRef, 3);  // disconnecting cuts no local reference
}

TEST_F(AggregationTest, BlindEntryForwardsEveryOtherIid)
{
    CComPtr<ITestBaz> baz;
    // COuter has no entry for ITestBaz, so the blind entry passes the IID to CInnerBaz, which
    // answers it.
    ASSERT_EQ(outer.QueryInterface(&baz), S_OK);
    EXPECT_EQ(baz->Baz(), 30);
    CComPtr<ITestFoo> back;
    ASSERT_EQ(baz.QueryInterface(&back), S_OK);
    EXPECT_EQ(back, outer);
    void* out = reinterpret_cast<void*>(0x1);
    // The blind part is asked too and refuses, so the whole walk ends in E_NOINTERFACE.
    EXPECT_EQ(outer->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

// COuter::FinalRelease drops the inner object before it logs itself, so the inner events come
// first. CInnerBaz logs nothing. The Release in TearDown then finds an empty pointer and does
// nothing.
TEST_F(AggregationTest, FinalReleaseOfTheOuterObjectTearsDownTheParts)
{
    g_events.clear();
    outer.Release();
    EXPECT_EQ(g_events, (std::vector<std::string>{"inner FinalRelease", "inner dtor", "outer FinalRelease"}));
}

TEST_F(ObjectTest, AggregateNeedsAnOuterObjectAndPolyObjectStandsAlone)
{
    CComAggObject<CInnerBar>* agg = reinterpret_cast<CComAggObject<CInnerBar>*>(0x1);
    // A CComAggObject forwards to its outer object and cannot work without one.
    EXPECT_EQ(CComAggObject<CInnerBar>::CreateInstance(nullptr, &agg), E_INVALIDARG);
    EXPECT_EQ(agg, nullptr);
    EXPECT_EQ(CComAggObject<CInnerBar>::CreateInstance(nullptr, nullptr), E_POINTER);

    CComPolyObject<CInnerBaz>* poly = nullptr;
    // Without an outer object the poly object becomes its own controlling unknown, so identity and
    // count are its own.
    ASSERT_EQ(CComPolyObject<CInnerBaz>::CreateInstance(nullptr, &poly), S_OK);
    CComPtr<IUnknown> unk(static_cast<IUnknown*>(poly));
    CComPtr<ITestBaz> baz;
    ASSERT_EQ(unk.QueryInterface(&baz), S_OK);
    EXPECT_EQ(RefCount(unk), 2u);  // counted on the poly object itself
    CComPtr<IUnknown> id;
    ASSERT_EQ(baz.QueryInterface(&id), S_OK);
    EXPECT_EQ(id, unk);
}

// ---------------------------------------------------------------- chains and function entries
class ATL_NO_VTABLE CChainBase : public CComObjectRootEx<CComSingleThreadModel>, public ITestBar {
public:
    BEGIN_COM_MAP(CChainBase)
        COM_INTERFACE_ENTRY(ITestBar)
    END_COM_MAP()
    int STDMETHODCALLTYPE Bar() override { return 200; }
};

// Inherits IUnknown twice, through ITestBar and ITestFoo, so a conversion to IUnknown must name
// one of the branches.
class ATL_NO_VTABLE CChained : public CChainBase, public ITestFoo {
public:
    // Map callback that returns the entry's dw value as its result, so one function can serve
    // entries that should fail and entries that should let the walk continue.
    static HRESULT WINAPI Refuse(void*, REFIID, LPVOID*, DWORD_PTR dw) { return HRESULT(dw); }

    BEGIN_COM_MAP(CChained)
        COM_INTERFACE_ENTRY_FUNC(IID_ITestBaz, E_ACCESSDENIED, Refuse)
        COM_INTERFACE_ENTRY_FUNC(IID_IDispatch, S_FALSE, Refuse)
        COM_INTERFACE_ENTRY_CHAIN(CChainBase)
        COM_INTERFACE_ENTRY(ITestFoo)
    END_COM_MAP()
    int STDMETHODCALLTYPE Foo() override { return 100; }
};

TEST_F(ObjectTest, ChainedMapAndFunctionEntries)
{
    CComObject<CChained>* p = nullptr;
    ASSERT_EQ(CComObject<CChained>::CreateInstance(&p), S_OK);
    CComPtr<IUnknown> unk(static_cast<ITestFoo*>(p));

    // IUnknown comes from the chained map, which precedes the own plain entry.
    CComPtr<IUnknown> id;
    ASSERT_EQ(unk.QueryInterface(&id), S_OK);
    // unk was made from the ITestFoo branch, but the canonical identity is the ITestBar branch, so
    // the two pointers need not be equal.
    EXPECT_EQ(static_cast<void*>(id.p), static_cast<void*>(static_cast<ITestBar*>(p)));
    CComPtr<ITestBar> bar;
    ASSERT_EQ(unk.QueryInterface(&bar), S_OK);
    EXPECT_EQ(bar->Bar(), 200);
    CComPtr<ITestFoo> foo;
    ASSERT_EQ(unk.QueryInterface(&foo), S_OK);
    EXPECT_EQ(foo->Foo(), 100);

    void* out = nullptr;
    EXPECT_EQ(unk->QueryInterface(IID_ITestBaz, &out), E_ACCESSDENIED);  // a failing entry ends the walk
    EXPECT_EQ(unk->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);  // S_FALSE goes on
    EXPECT_EQ(out, nullptr);
    // The holders are unk, id, bar and foo; the two refused queries added nothing.
    EXPECT_EQ(RefCount(unk), 4u);
}

// ---------------------------------------------------------------- creators
class ATL_NO_VTABLE CNotAggregatable : public CComObjectRootEx<CComSingleThreadModel>, public ITestFoo {
public:
    // Selects a _CreatorClass that rejects a non-null outer object with CLASS_E_NOAGGREGATION.
    DECLARE_NOT_AGGREGATABLE(CNotAggregatable)
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CNotAggregatable)
        COM_INTERFACE_ENTRY(ITestFoo)
    END_COM_MAP()
    int STDMETHODCALLTYPE Foo() override { return 5; }
};

class ATL_NO_VTABLE COnlyAggregatable : public CComObjectRootEx<CComSingleThreadModel>, public ITestFoo {
public:
    // The opposite choice: _CreatorClass fails with E_FAIL unless an outer object is passed.
    DECLARE_ONLY_AGGREGATABLE(COnlyAggregatable)
    BEGIN_COM_MAP(COnlyAggregatable)
        COM_INTERFACE_ENTRY(ITestFoo)
    END_COM_MAP()
    int STDMETHODCALLTYPE Foo() override { return 6; }
};

TEST_F(ObjectTest, CreatorClassesFollowTheAggregationDeclaration)
{
    CComPtr<ITestFoo> foo;
    ASSERT_EQ(CNotAggregatable::_CreatorClass::CreateInstance(nullptr, IID_ITestFoo, reinterpret_cast<void**>(&foo)),
              S_OK);
    EXPECT_EQ(foo->Foo(), 5);
    // Unlike CComObject::CreateInstance, a creator class queries for the requested IID and so
    // returns a pointer that already holds one reference.
    EXPECT_EQ(RefCount(foo), 1u);

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CNotAggregatable::_CreatorClass::CreateInstance(foo.p, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(COnlyAggregatable::_CreatorClass::CreateInstance(nullptr, IID_IUnknown, &out), E_FAIL);

    CComPtr<IUnknown> inner;
    // An aggregate must be requested as IUnknown, because the outer side needs the non-delegating
    // unknown to own it.
    ASSERT_EQ(COnlyAggregatable::_CreatorClass::CreateInstance(foo.p, IID_IUnknown, reinterpret_cast<void**>(&inner)),
              S_OK);
    // Declared after inner and foo, so it is destroyed first. Its Release goes to the outer
    // object, which foo must still keep alive.
    CComPtr<ITestFoo> innerFoo;
    ASSERT_EQ(inner.QueryInterface(&innerFoo), S_OK);
    EXPECT_EQ(innerFoo->Foo(), 6);
    EXPECT_EQ(RefCount(foo), 2u);  // counted on the outer object
    EXPECT_EQ(CNotAggregatable::UpdateRegistry(TRUE), S_OK);
}

// ---------------------------------------------------------------- smart pointers
TEST_F(ObjectTest, SmartPointersCountReferences)
{
    CComObject<CFooBar>* p = nullptr;
    ASSERT_EQ(CComObject<CFooBar>::CreateInstance(&p), S_OK);
    {
        CComPtr<ITestFoo> a(p);
        EXPECT_EQ(RefCount(a), 1u);
        CComPtr<ITestFoo> b = a;
        EXPECT_EQ(RefCount(a), 2u);
        // A move hands the reference over: b becomes null and the count stays at 2.
        CComPtr<ITestFoo> c(std::move(b));
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(RefCount(a), 2u);

        CComQIPtr<ITestBar> bar(a);
        ASSERT_TRUE(bar);
        EXPECT_EQ(RefCount(a), 3u);
        CComQIPtr<ITestBaz> none(a);
        EXPECT_FALSE(none);
        CComPtr<IUnknown> unk;
        unk = bar;  // by QueryInterface
        // Compares the IUnknown identities of both sides, so pointers to different interfaces of
        // one object are equal.
        EXPECT_TRUE(unk.IsEqualObject(a));
        EXPECT_FALSE(unk.IsEqualObject(nullptr));
        EXPECT_EQ(RefCount(a), 4u);

        // Detach gives up the pointer without Release and Attach takes it without AddRef, so the
        // pair leaves the count at 4 (a, c, bar, unk).
        ITestFoo* raw = c.Detach();
        EXPECT_EQ(RefCount(a), 4u);
        c.Attach(raw);
        ITestFoo* copy = nullptr;
        EXPECT_EQ(c.CopyTo(&copy), S_OK);
        // CopyTo adds a reference that belongs to the receiver, which is why copy is released by
        // hand next.
        EXPECT_EQ(RefCount(a), 5u);
        copy->Release();
        EXPECT_EQ(c.CopyTo(nullptr), E_POINTER);
        c = nullptr;
        // Releasing copy went from 5 to 4 and clearing c from 4 to 3, leaving a, bar and unk.
        EXPECT_EQ(RefCount(a), 3u);
        EXPECT_TRUE(g_events.back() != "dtor");
    }
    EXPECT_EQ(g_events.back(), "dtor");
}

// Defines ITestFooPtr and its siblings, _com_ptr_t types whose conversions from other interfaces
// query by the IID given here.
_COM_SMARTPTR_TYPEDEF(ITestFoo, __uuidof(ITestFoo));
_COM_SMARTPTR_TYPEDEF(ITestBar, __uuidof(ITestBar));
_COM_SMARTPTR_TYPEDEF(ITestBaz, __uuidof(ITestBaz));

TEST_F(ObjectTest, CompilerSmartPointerQueriesAndRaisesOnNull)
{
    CComObject<CFooBar>* p = nullptr;
    ASSERT_EQ(CComObject<CFooBar>::CreateInstance(&p), S_OK);
    {
        ITestFooPtr foo(static_cast<ITestFoo*>(p));
        EXPECT_EQ(RefCount(foo), 1u);
        ITestBarPtr bar(foo);  // by QueryInterface
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->Bar(), 2);
        EXPECT_EQ(RefCount(foo), 2u);
        ITestBazPtr baz(foo);
        EXPECT_FALSE(baz);
        // This pointer type throws _com_error when dereferenced while null, so the call does not
        // reach an invalid address.
        EXPECT_THROW(baz->Baz(), _com_error);
        try {
            // Release on an empty pointer throws as well, unlike CComPtr::Release, which ignores
            // null.
            baz.Release();
            FAIL();
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
        // The integer constructor exists so that 0 can stand for null; other values are refused.
        EXPECT_THROW(ITestFooPtr(1), _com_error);
        ITestFoo* raw = foo.Detach();
        foo.Attach(raw);
        ITestBar** slot = &bar;  // releases what it held
        EXPECT_EQ(*slot, nullptr);
        // Taking the address of bar dropped its reference, so the count fell from 2 to 1.
        EXPECT_EQ(RefCount(foo), 1u);
    }
    EXPECT_EQ(g_events.back(), "dtor");
}

// ---------------------------------------------------------------- locks and the module
TEST(AtlModule, LockCountRisesAndFallsAndGatesUnload)
{
    const LONG before = _pAtlModule->GetLockCount();
    // Unloading is allowed only at lock count zero. Other code may hold locks already, so the
    // expected answer depends on the starting value.
    EXPECT_EQ(_AtlModule.DllCanUnloadNow(), before == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(_pAtlModule->Lock(), before + 1);
    EXPECT_EQ(_AtlModule.DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(_pAtlModule->Unlock(), before);
    EXPECT_EQ(_pAtlModule, static_cast<CAtlModule*>(&_AtlModule));
    EXPECT_FALSE(CAtlBaseModule::m_bInitFailed);
    EXPECT_TRUE(_AtlModule.DllMain(DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(_AtlBaseModule.GetModuleInstance(), GetModuleHandleW(nullptr));  // this test program
}

TEST(AtlLocks, CritSecLockIsScopedAndRecursive)
{
    CComAutoCriticalSection cs;
    {
        CComCritSecLock<CComAutoCriticalSection> outer(cs);
        CComCritSecLock<CComAutoCriticalSection> inner(cs);  // same thread may enter again
        bool otherGotIt = true;
        // The probe needs another thread, since a critical section lets its owning thread enter
        // again. The immediate join keeps the captured locals valid.
        std::thread([&] {
            otherGotIt = ::TryEnterCriticalSection(&cs.m_sec) != FALSE;
            if (otherGotIt) ::LeaveCriticalSection(&cs.m_sec);
        }).join();
        EXPECT_FALSE(otherGotIt);
        // Leaves one of the two levels early, and the guard must not leave again in its
        // destructor. The outer guard leaves the other level at the end of the block.
        inner.Unlock();
    }
    bool otherGotIt = false;
    std::thread([&] {
        otherGotIt = ::TryEnterCriticalSection(&cs.m_sec) != FALSE;
        if (otherGotIt) ::LeaveCriticalSection(&cs.m_sec);
    }).join();
    EXPECT_TRUE(otherGotIt);

    CComSafeDeleteCriticalSection safe;
    EXPECT_EQ(safe.Term(), S_OK);  // never initialised: nothing to delete
    EXPECT_EQ(safe.Init(), S_OK);
    EXPECT_EQ(safe.Term(), S_OK);
    // A second Term must find nothing left to delete and still succeed.
    EXPECT_EQ(safe.Term(), S_OK);
}

// Each plug-in has its own module object and lock count.
TEST(AtlModule, EachPlugInKeepsItsOwnModuleObject)
{
    // Loads a plug-in and resolves its three exports; the function types here must match the
    // exported signatures. Each instance frees its handle in the destructor, so it should not be
    // copied.
    struct PlugIn {
        HMODULE h;
        HRESULT (*create)(IUnknown**);
        LONG (*locks)();
        void* (*module)();
        explicit PlugIn(const char* path) : h(LoadLibraryA(path))
        {
            create = reinterpret_cast<HRESULT (*)(IUnknown**)>(GetProcAddress(h, "AtlFixtureCreateObject"));
            locks = reinterpret_cast<LONG (*)()>(GetProcAddress(h, "AtlFixtureLockCount"));
            module = reinterpret_cast<void* (*)()>(GetProcAddress(h, "AtlFixtureModule"));
        }
        ~PlugIn() { FreeLibrary(h); }
    };
    PlugIn a(ATL_FIXTURE_A), b(ATL_FIXTURE_B);
    ASSERT_TRUE(a.h && a.create && a.locks && a.module);
    ASSERT_TRUE(b.h && b.create && b.locks && b.module);
    EXPECT_NE(a.module(), b.module());
    EXPECT_NE(a.module(), static_cast<void*>(_pAtlModule));
    const LONG ours = _pAtlModule->GetLockCount();

    IUnknown* obj = nullptr;
    ASSERT_EQ(a.create(&obj), S_OK);
    // Only the plug-in that created the object counts it: a goes from 0 to 1, while b and the test
    // program stay unchanged.
    EXPECT_EQ(a.locks(), 1);
    EXPECT_EQ(b.locks(), 0);
    EXPECT_EQ(_pAtlModule->GetLockCount(), ours);
    // Must happen before a goes out of scope, since the object's code lives in that plug-in.
    obj->Release();
    EXPECT_EQ(a.locks(), 0);
}

}  // namespace
