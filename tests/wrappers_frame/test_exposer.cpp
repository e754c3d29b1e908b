// The exposer core: name and DISPID resolution over the levels, the level
// cache, instance access and the marshaler.
#include "frame_fakes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace framefake;

namespace {

// An exposer over three levels, root base first, each knowing its own names.
class ExposerTest : public ::testing::Test
{
protected:
    // Each FakeLevel starts with one reference, which the fixture keeps; the exposer takes its own
    // when AttachInstance adds the level. "shared" sits on two levels with different DISPIDs (11
    // and 21), so a test can tell which one answered.
    void SetUp() override
    {
        levels = {new FakeLevel({{u"base", 10}, {u"shared", 11}}),
                  new FakeLevel({{u"middle", 20}, {u"shared", 21}}),
                  new FakeLevel({{u"leaf", 30}})};
        exposer = NewExposer();
        ASSERT_NE(exposer, nullptr);
        // NextLevels is one static list shared by every FakeExposer. It is filled just before the
        // attach and emptied right after, or the next exposer attached in this process would pick
        // up these levels too.
        FakeExposer::NextLevels() = {levels.begin(), levels.end()};
        exposer->AttachInstance(&instance, nullptr);
        FakeExposer::NextLevels().clear();
    }
    void TearDown() override
    {
        // The exposer has to go first: while it lives it still holds a reference on each level,
        // and the Release calls below would return 1 instead of 0.
        EXPECT_EQ(exposer->Release(), 0u);
        for (FakeLevel* level : levels) EXPECT_EQ(level->Release(), 0u) << "the exposer released its levels";
    }
    // Passes locale 0x409 on purpose different from the 0 that the levels are expected to see, so
    // a test can tell whether the caller's locale was handed on.
    HRESULT Resolve(const WCHAR* name, DISPID* id)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        return exposer->GetIDsOfNames(IID_NULL, names, 1, 0x409, id);
    }
    HRESULT Call(DISPID id)
    {
        DISPPARAMS params = {nullptr, nullptr, 0, 0};
        VARIANT result;
        VariantInit(&result);
        return exposer->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    }
    // Reads and zeroes the counters in one step, so each expectation covers only the calls made
    // since the previous Invokes().
    std::vector<int> Invokes()
    {
        std::vector<int> n;
        for (FakeLevel* level : levels) n.push_back(level->invokes.exchange(0));
        return n;
    }

    int instance = 0;
    std::vector<FakeLevel*> levels;
    CComObject<FakeExposer>* exposer = nullptr;
};

TEST_F(ExposerTest, NamesResolveInChainOrder)
{
    struct Row {
        const WCHAR* name;
        HRESULT hr;
        DISPID id;
        std::vector<int> typeInfosAsked;  // name requests per level
    };
    const Row rows[] = {
        {u"base", S_OK, 10, {1, 0, 0}},
        {u"leaf", S_OK, 30, {1, 1, 1}},
        {u"shared", S_OK, 11, {1, 0, 0}},  // the more basic level wins
        {u"nowhere", DISP_E_UNKNOWNNAME, -1, {1, 1, 1}},
    };
    for (const Row& row : rows) {
        // Counters restart for each row, and no name appears twice, because a name that was
        // resolved before would start at its own level and change the counts.
        for (FakeLevel* level : levels) level->typeInfo->nameRequests = 0;
        // -1 is also DISPID_UNKNOWN, so the row for "nowhere" holds whether a failed lookup leaves
        // the slot alone or writes that value.
        DISPID id = -1;
        EXPECT_EQ(Resolve(row.name, &id), row.hr);
        EXPECT_EQ(id, row.id);
        for (size_t k = 0; k < levels.size(); ++k)
            EXPECT_EQ(levels[k]->typeInfo->nameRequests.load(), row.typeInfosAsked[k]) << "level " << k;
    }
    // The fake starts this field at 0xFFFF, so reading 0 shows that the level was really asked,
    // and not with the 0x409 that Resolve passes.
    EXPECT_EQ(levels[0]->lastTypeInfoLcid.load(), 0u) << "levels are asked with locale 0";
}

TEST_F(ExposerTest, ResolvedNameSendsItsDispidStraightToItsLevel)
{
    DISPID id = 0;
    ASSERT_EQ(Resolve(u"leaf", &id), S_OK);
    // Resolving the name has already bound DISPID 30 to level index 2, before any Invoke. The call
    // below therefore skips levels 0 and 1 and the counts are 0, 0, 1.
    EXPECT_EQ(ExposerInspector::DispIds(exposer).at(30), 2u);
    EXPECT_EQ(Call(id), S_OK);
    EXPECT_EQ(Invokes(), (std::vector<int>{0, 0, 1}));
}

TEST_F(ExposerTest, InvokeWalksOnceAndRemembersTheLevelThatKnewTheDispid)
{
    // No name was resolved, so the first call has to walk: level 0 answers DISP_E_MEMBERNOTFOUND,
    // level 1 knows 20 and ends the walk, and level 2 is not reached. The second call goes
    // directly to level 1.
    EXPECT_EQ(Call(20), S_OK);
    EXPECT_EQ(Invokes(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(Call(20), S_OK);
    EXPECT_EQ(Invokes(), (std::vector<int>{0, 1, 0}));

    // An error about the call, not the member, still names the level.
    levels[2]->known[30] = DISP_E_BADPARAMCOUNT;
    // Only DISP_E_MEMBERNOTFOUND from levels 0 and 1 lets the walk go on. Level 2 fails for
    // another reason, which proves it owns DISPID 30, so the next call reaches it alone.
    EXPECT_EQ(Call(30), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Invokes(), (std::vector<int>{1, 1, 1}));
    levels[2]->known[30] = S_OK;
    EXPECT_EQ(Call(30), S_OK);
    EXPECT_EQ(Invokes(), (std::vector<int>{0, 0, 1}));
}

TEST_F(ExposerTest, UnknownDispidIsNeverRemembered)
{
    // A miss that was cached would show as fewer invokes from the second round on; every round
    // must ask all three levels again.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Call(999), DISP_E_MEMBERNOTFOUND);
        EXPECT_EQ(Invokes(), (std::vector<int>{1, 1, 1}));
    }
    EXPECT_TRUE(ExposerInspector::DispIds(exposer).empty());
}

// A level whose type information cannot be loaded just now answers E_FAIL for
// every DISPID; that answer is returned, but it must not bind the DISPID to
// that level for the rest of the exposer's life.
TEST_F(ExposerTest, TransientLevelFailureIsNotRemembered)
{
    // A scripted answer comes before the fake's known DISPIDs, so level 0, which does not know 20,
    // ends the walk with E_FAIL. Had 20 been bound to level 0, the call after the script is
    // cleared would not be tied to level 1, its real owner.
    levels[0]->scripted[20] = E_FAIL;
    EXPECT_EQ(Call(20), E_FAIL);
    EXPECT_TRUE(ExposerInspector::DispIds(exposer).empty());
    levels[0]->scripted.clear();
    EXPECT_EQ(Call(20), S_OK);
    EXPECT_EQ(ExposerInspector::DispIds(exposer).at(20), 1u);
}

TEST_F(ExposerTest, GetIDsOfNamesStopsAtALevelWithoutTypeInformation)
{
    // "base" is found on level 0 before the broken level matters. "leaf" has to pass level 1,
    // whose E_FAIL is returned as it is instead of being treated as an unknown name, so level 2 is
    // never asked.
    levels[1]->typeInfoResult = E_FAIL;
    DISPID id = -1;
    EXPECT_EQ(Resolve(u"base", &id), S_OK);
    EXPECT_EQ(Resolve(u"leaf", &id), E_FAIL);
    EXPECT_EQ(levels[2]->typeInfo->nameRequests.load(), 0);
}

TEST_F(ExposerTest, ArgumentChecks)
{
    DISPID id = -1;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"base")};
    EXPECT_EQ(exposer->GetIDsOfNames(IID_NULL, names, 0, 0, &id), E_INVALIDARG) << "no names";
    EXPECT_EQ(exposer->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_INVALIDARG);
    EXPECT_EQ(exposer->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr), E_POINTER);
    EXPECT_TRUE(ExposerInspector::DispIds(exposer).empty());

    UINT count = 0;
    EXPECT_EQ(exposer->GetTypeInfoCount(nullptr), E_POINTER);
    EXPECT_EQ(exposer->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 3u) << "the number of levels";
    EXPECT_EQ(exposer->GetTypeInfo(3, 0, nullptr), E_INVALIDARG) << "the index is checked first";
    EXPECT_EQ(exposer->GetTypeInfo(0, 0, nullptr), E_POINTER);
    for (UINT k = 0; k < 3; ++k) {
        // A fresh pointer for each pass: CComPtr's operator& expects to be empty, and its
        // destructor gives back the reference that GetTypeInfo handed out.
        CComPtr<ITypeInfo> typeInfo;
        EXPECT_EQ(exposer->GetTypeInfo(k, 0, &typeInfo), S_OK);
        EXPECT_EQ(typeInfo.p, levels[k]->typeInfo);
    }
    EXPECT_EQ(exposer->GetInstance(nullptr), E_POINTER);
}

TEST_F(ExposerTest, ConcurrentCallsShareTheCacheSafely)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // Unknown DISPIDs make every call a walk and a cache miss.
                if (Call(5000 + t * 1000 + i) != DISP_E_MEMBERNOTFOUND) ++failures;
                if (Call(i % 2 ? 20 : 30) != S_OK) ++failures;
                DISPID id = 0;
                if (Resolve(t % 2 ? u"middle" : u"leaf", &id) != S_OK) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // The threads use separate ranges of unknown DISPIDs (5000 to 5499 for the first, 8000 to 8499
    // for the last), and none of them may stay in the cache. Only 20 and 30 remain, whether they
    // got there by Invoke or by name.
    EXPECT_EQ(ExposerInspector::DispIds(exposer).size(), 2u);
}

TEST_F(ExposerTest, ANameResolvedBeforeStartsAtItsLevel)
{
    // Like Invokes(), this reads and resets, but it counts name requests to the type information
    // instead of calls to the level.
    const auto asked = [&] {
        std::vector<int> n;
        for (FakeLevel* level : levels) n.push_back(level->typeInfo->nameRequests.exchange(0));
        return n;
    };
    DISPID id = -1;
    ASSERT_EQ(Resolve(u"leaf", &id), S_OK);
    EXPECT_EQ(asked(), (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(Resolve(u"leaf", &id), S_OK);
    EXPECT_EQ(id, 30);
    EXPECT_EQ(asked(), (std::vector<int>{0, 0, 1}));
    // Named arguments come from the same level; another spelling walks again.
    LPOLESTR named[] = {const_cast<LPOLESTR>(u"leaf"), const_cast<LPOLESTR>(u"Par0")};
    DISPID ids[2] = {};
    // The level is chosen by the first name alone. The fake looks up only that one and numbers the
    // rest itself, so "Par0" gets 101 without being searched for on the other levels.
    ASSERT_EQ(exposer->GetIDsOfNames(IID_NULL, named, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 30);
    EXPECT_EQ(asked(), (std::vector<int>{0, 0, 1}));
    // The fake compares names exactly, so no level knows "LEAF". The counts show that the
    // remembered level of "leaf" was not used for the other spelling.
    ASSERT_EQ(Resolve(u"LEAF", &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(asked(), (std::vector<int>{1, 1, 1}));
    // A level that cannot give its type information just now is still reported.
    levels[2]->typeInfoResult = E_FAIL;
    EXPECT_EQ(Resolve(u"leaf", &id), E_FAIL);
    levels[2]->typeInfoResult = S_OK;
}

// Many DISPIDs make the cache grow while other threads read it.
TEST(ExposerCache, GrowsUnderConcurrentReaders)
{
    std::map<std::u16string, DISPID> names;
    // The last character, 0x100 + d, makes every name unique, since the letter repeats after 26.
    // DISPIDs run from 1000 to 3793 in steps of 7 and never meet the root level's 1.
    for (DISPID d = 0; d < 400; ++d) names[u"m" + std::u16string(1, char16_t(u'A' + d % 26)) + char16_t(0x100 + d)] = 1000 + d * 7;
    std::vector<FakeLevel*> levels = {new FakeLevel({{u"root", 1}}), new FakeLevel(names)};
    CComObject<FakeExposer>* exposer = NewExposer();
    ASSERT_NE(exposer, nullptr);
    FakeExposer::NextLevels() = {levels.begin(), levels.end()};
    exposer->AttachInstance(nullptr, nullptr);
    FakeExposer::NextLevels().clear();

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            for (int round = 0; round < 3; ++round)
                for (DISPID d = 0; d < 400; ++d) {
                    // 13 and 400 share no factor, so each thread visits all 400 DISPIDs once per
                    // round, in an order shifted by its number: thread 0 begins with 1000 and
                    // 1091, thread 1 with 1707.
                    const DISPID id = 1000 + ((d * 13 + t * 101) % 400) * 7;
                    VARIANT r;
                    VariantInit(&r);
                    // The fake level writes the DISPID it was called with into the result, so S_OK
                    // alone is not enough; the value must match as well.
                    if (exposer->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr) != S_OK ||
                        r.lVal != id)
                        ++wrong;
                }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ExposerInspector::DispIds(exposer).size(), 400u);
    for (DISPID d = 0; d < 400; ++d) EXPECT_EQ(ExposerInspector::DispIds(exposer).at(1000 + d * 7), 1u);
    // DISPID 1 belongs to the root level but was never called or resolved, so it must be absent
    // from the cache although a level knows it.
    EXPECT_THROW(ExposerInspector::DispIds(exposer).at(1), std::out_of_range);
    EXPECT_EQ(exposer->Release(), 0u);
    for (FakeLevel* level : levels) EXPECT_EQ(level->Release(), 0u);
}

TEST(ExposerBare, WithoutLevels)
{
    CComObject<FakeExposer>* exposer = NewExposer();
    ASSERT_NE(exposer, nullptr);
    UINT count = 7;
    EXPECT_EQ(exposer->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo* typeInfo = nullptr;
    EXPECT_EQ(exposer->GetTypeInfo(0, 0, &typeInfo), E_INVALIDARG);
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"x")};
    DISPID id = 0;
    EXPECT_EQ(exposer->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    // With no level to ask, the null DISPPARAMS is never passed on and the walk ends at once with
    // its default answer.
    EXPECT_EQ(exposer->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(exposer->Release(), 0u);
}

TEST(ExposerBare, InstanceMarshalerAndIdentity)
{
    CComObject<FakeExposer>* exposer = NewExposer();
    ASSERT_NE(exposer, nullptr);
    void* marshal = nullptr;
    EXPECT_EQ(exposer->QueryInterface(IID_IMarshal, &marshal), E_NOINTERFACE) << "no marshaler before attach";

    int object = 0;
    // The same exposer is attached twice, the second time to null. A null instance is still an
    // answer: GetInstance returns S_OK and overwrites the 1 preset in the slot.
    for (void* instance : {static_cast<void*>(&object), static_cast<void*>(nullptr)}) {
        exposer->AttachInstance(instance, nullptr);
        CComPtr<IkvInstanceProxy> proxy;
        ASSERT_EQ(exposer->QueryInterface(__uuidof(IkvInstanceProxy), reinterpret_cast<void**>(&proxy)), S_OK);
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(proxy->GetInstance(&out), S_OK);
        EXPECT_EQ(out, instance);
        // From the second interface back to the identity, the IDispatch.
        CComPtr<IUnknown> identity;
        ASSERT_EQ(proxy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity.p, static_cast<IUnknown*>(static_cast<IDispatch*>(exposer)));
    }

    CComPtr<IMarshal> marshaler;
    ASSERT_EQ(exposer->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshaler)), S_OK);
    CComPtr<IUnknown> outer;
    ASSERT_EQ(marshaler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&outer)), S_OK);
    EXPECT_EQ(outer.p, static_cast<IUnknown*>(static_cast<IDispatch*>(exposer))) << "aggregated on the exposer";
    // An aggregated marshaler counts its references on the exposer, so both pointers must be let
    // go before the exposer's last Release can return 0.
    outer.Release();
    marshaler.Release();
    EXPECT_EQ(exposer->Release(), 0u);
}

TEST(ExposerBare, FirstMarshalerRequestsAtOnceShareOneMarshaler)
{
    CComObject<FakeExposer>* exposer = NewExposer();
    ASSERT_NE(exposer, nullptr);
    int object = 0;
    exposer->AttachInstance(&object, nullptr);
    constexpr int kThreads = 8;
    IMarshal* marshalers[kThreads] = {};
    HRESULT results[kThreads] = {};
    // Holds the threads back until all have been created, so that their first requests overlap as
    // far as possible. Each thread writes only its own array slot.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            results[i] = exposer->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshalers[i]));
        });
    go = true;
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(results[i], S_OK);
        EXPECT_EQ(marshalers[i], marshalers[0]) << "request " << i;
    }
    CComPtr<IUnknown> outer;
    ASSERT_EQ(marshalers[0]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&outer)), S_OK);
    EXPECT_EQ(outer.p, static_cast<IUnknown*>(static_cast<IDispatch*>(exposer)));
    outer.Release();
    for (IMarshal* m : marshalers)
        if (m) m->Release();
    EXPECT_EQ(exposer->Release(), 0u) << "each request's reference is on the exposer";
}

// ---------------------------------------------------------------- levels made on first need

// Levels of a plan: FakeLevels whose makings and lives are counted; a
// maker can be told to fail.
std::atomic<int> g_made[3];
// Raised in MakePlanned but lowered in the destructor, so a PlannedLevel created in some other way
// would push the count below zero.
std::atomic<int> g_living{0};
std::atomic<bool> g_failMiddle{false};

class PlannedLevel : public FakeLevel
{
public:
    using FakeLevel::FakeLevel;
    ~PlannedLevel() override { --g_living; }
};

template <int N>
CComPtr<IDispatch> MakePlanned(void*, CStaticWrappersManager*) noexcept
{
    static const std::map<std::u16string, DISPID> names[3] = {
        {{u"base", 10}}, {{u"middle", 20}}, {{u"leaf", 30}}};
    if (N == 1 && g_failMiddle) return nullptr;
    ++g_made[N];
    ++g_living;
    CComPtr<IDispatch> level;
    // Attach takes over the one reference a new level starts with. Assigning the raw pointer would
    // add a second that nobody releases, and g_living would never return to 0.
    level.Attach(new PlannedLevel(names[N]));
    return level;
}

const LevelMaker kPlannedMakers[] = {&MakePlanned<0>, &MakePlanned<1>, &MakePlanned<2>};
// The last level's maker is beyond the table: it is never made.
constexpr unsigned kPlan[] = {0, 1, 2, 7};

class PlannedExposer : public CBaseWrapperExposer
{
public:
    HRESULT AttachInstance(void* instance, CStaticWrappersManager* manager) override
    {
        // The two counts are the lengths of kPlan and kPlannedMakers and have to change with them.
        // Plan entries are indexes into the maker table, so 7 falls outside its 3 makers.
        return AttachLevels(instance, manager, kPlan, 4, kPlannedMakers, 3);
    }
};

class PlannedLevels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These globals outlive a test and are reset here. g_living is not: TearDown requires each
        // test to bring it back to 0.
        for (auto& n : g_made) n = 0;
        g_failMiddle = false;
        CBaseWrapperExposer* made = nullptr;
        ASSERT_EQ(CreateWrapperExposer<PlannedExposer>(&made), S_OK);
        exposer = made;
        exposer->AttachInstance(&instance, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(exposer->Release(), 0u);
        EXPECT_EQ(g_living.load(), 0) << "the exposer released every level it made";
    }
    std::vector<int> Made() const { return {g_made[0], g_made[1], g_made[2]}; }
    HRESULT Resolve(const WCHAR* name, DISPID* id)
    {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        return exposer->GetIDsOfNames(IID_NULL, names, 1, 0x409, id);
    }

    int instance = 0;
    CBaseWrapperExposer* exposer = nullptr;
};

// Nothing is made until a level is needed, and then only the levels a
// request reaches, each once.
TEST_F(PlannedLevels, MadeOnFirstNeedOnly)
{
    UINT count = 0;
    EXPECT_EQ(exposer->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(Made(), (std::vector<int>{0, 0, 0}));

    CComPtr<ITypeInfo> info;
    EXPECT_EQ(exposer->GetTypeInfo(1, 0, &info), S_OK);
    EXPECT_EQ(Made(), (std::vector<int>{0, 1, 0}));

    DISPID id = 0;
    // The walk to "leaf" makes levels 0 and 2 but reuses level 1, made by the GetTypeInfo above,
    // so each count is 1.
    EXPECT_EQ(Resolve(u"leaf", &id), S_OK);
    EXPECT_EQ(id, 30);
    EXPECT_EQ(Made(), (std::vector<int>{1, 1, 1}));
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(exposer->Invoke(30, IID_NULL, 0x409, DISPATCH_METHOD, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.lVal, 30);
    EXPECT_EQ(Made(), (std::vector<int>{1, 1, 1}));

    // The level whose maker is beyond the table answers nothing.
    CComPtr<ITypeInfo> none3;
    // Index 3 is within the four planned levels but cannot be made, hence E_FAIL; index 4 is past
    // the plan, hence E_INVALIDARG. A name walk merely skips the unmade level and ends as unknown.
    EXPECT_EQ(exposer->GetTypeInfo(3, 0, &none3), E_FAIL);
    EXPECT_EQ(exposer->GetTypeInfo(4, 0, &none3), E_INVALIDARG);
    EXPECT_EQ(Resolve(u"nowhere", &id), DISP_E_UNKNOWNNAME);
}

// A level that cannot be made is passed over and tried again next time.
TEST_F(PlannedLevels, UnmadeLevelIsPassedOverAndRetried)
{
    g_failMiddle = true;
    DISPID id = 0;
    EXPECT_EQ(Resolve(u"leaf", &id), S_OK);
    EXPECT_EQ(Resolve(u"middle", &id), DISP_E_UNKNOWNNAME);
    CComPtr<ITypeInfo> info;
    EXPECT_EQ(exposer->GetTypeInfo(1, 0, &info), E_FAIL);
    g_failMiddle = false;
    EXPECT_EQ(Resolve(u"middle", &id), S_OK);
    EXPECT_EQ(id, 20);
    // Failed attempts are not counted, because the maker returns before it touches g_made. The
    // middle level therefore shows 1, from the retry that succeeded.
    EXPECT_EQ(Made(), (std::vector<int>{1, 1, 1}));
}

// Threads that need one level at once all get the one level kept; the
// copies made meanwhile are released.
TEST_F(PlannedLevels, OneLevelKeptUnderConcurrentFirstUse)
{
    constexpr int kThreads = 8;
    std::vector<ITypeInfo*> seen(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready < kThreads) std::this_thread::yield();
            exposer->GetTypeInfo(2, 0, &seen[size_t(t)]);
        });
    for (auto& thread : threads) thread.join();
    for (ITypeInfo* info : seen) {
        // Every FakeLevel creates its own type information, so equal pointers mean that all
        // threads were served by the same level.
        EXPECT_EQ(info, seen[0]);
        if (info) info->Release();
    }
    // Between one and eight copies may have been made, depending on timing, but once the threads
    // have ended only the kept one may be alive.
    EXPECT_GE(g_made[2].load(), 1);
    EXPECT_EQ(g_living.load(), 1);
}

}  // namespace
