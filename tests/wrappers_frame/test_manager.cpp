// The wrappers manager: its interfaces, and where wrap requests go with and
// without a dispatch notificator.
#include "frame_fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace framefake;

namespace {

// Pairs a manager with a fake notificator whose reference count serves as a probe: the fixture
// holds one reference, so a count of 2 means the manager holds one too, and 1 means it has let go
// or been destroyed.
class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CComObject<CkvQtStaticWrappersManager>::CreateInstance(&manager), S_OK);
        manager->AddRef();
        notificator = new FakeNotificator;
    }
    void TearDown() override
    {
        // The manager goes first, because it may still hold the notificator. Tests that release
        // the manager themselves set the pointer to null so that it is not released twice.
        if (manager) manager->Release();
        EXPECT_EQ(notificator->Release(), 0u) << "every reference the manager took was given back";
    }
    // CreateWrapper through this pointer goes to the notificator when one is set and to the
    // factory otherwise, whereas CreateWrapperByTypeName goes to the factory in both cases.
    CStaticWrappersManager* Plain() { return manager; }  // what exposers and wrapper objects hold

    CComObject<CkvQtStaticWrappersManager>* manager = nullptr;
    FakeNotificator* notificator = nullptr;
};

TEST_F(ManagerTest, AnswersItsTwoInterfacesOnly)
{
    // Walks from IUnknown to one interface, on to the other and back, so it checks that each can
    // be reached from the next and that the identity pointer is the same at the end.
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(manager->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    CComPtr<IkvQtDispatchNotificator> setter;
    ASSERT_EQ(unknown->QueryInterface(__uuidof(IkvQtDispatchNotificator), reinterpret_cast<void**>(&setter)), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(setter.p), unknown.p) << "IUnknown is the first entry";
    CComPtr<IWrappersManager> wrappers;
    ASSERT_EQ(setter->QueryInterface(__uuidof(IWrappersManager), reinterpret_cast<void**>(&wrappers)), S_OK);
    CComPtr<IUnknown> back;
    ASSERT_EQ(wrappers->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back.p, unknown.p);
    void* other = nullptr;
    // The manager hands out IDispatch objects but is not one itself.
    EXPECT_EQ(unknown->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
    EXPECT_EQ(unknown->QueryInterface(__uuidof(IkvInstanceProxy), &other), E_NOINTERFACE);
}

TEST_F(ManagerTest, WithoutNotificatorBothRoadsGoToTheFactory)
{
    for (const WCHAR* name : {u"QRect", u"QList<int>"}) {
        CComPtr<IDispatch> viaMember, viaHost;
        EXPECT_EQ(Plain()->CreateWrapper(name, nullptr, &viaMember), S_OK);
        EXPECT_EQ(manager->CreateWrapperByTypeName(name, nullptr, &viaHost), S_OK);
        // Compares entries rather than pointers, since each call creates an exposer of its own.
        EXPECT_EQ(static_cast<FakeExposer*>(viaMember.p)->factoryIndex,
                  static_cast<FakeExposer*>(viaHost.p)->factoryIndex);
        EXPECT_EQ(ExposerInspector::Manager(static_cast<FakeExposer*>(viaMember.p)), Plain());
    }
    // Both calls can share this plain pointer: a refusal hands out nothing, so there is nothing to
    // release.
    IDispatch* out = nullptr;
    EXPECT_EQ(Plain()->CreateWrapper(u"QTransform", nullptr, &out), E_NOINTERFACE);
    EXPECT_EQ(manager->CreateWrapperByTypeName(u"QTransform", nullptr, &out), E_NOINTERFACE);
}

TEST_F(ManagerTest, NotificatorReceivesMemberRequestsInTheHostFactoryShape)
{
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    EXPECT_EQ(notificator->queries, 0) << "the object is kept as given";
    int value = 5;
    const WCHAR* const names[] = {u"QRect", u"QTransform"};  // listed or not, all go to the notificator
    for (const WCHAR* name : names) {
        CComPtr<IDispatch> out;
        EXPECT_EQ(Plain()->CreateWrapper(name, &value, &out), S_OK);
        EXPECT_TRUE(out);
    }
    ASSERT_EQ(notificator->calls.size(), 2u);
    // Calls are recorded in request order, so call i belongs to names[i]. The two type names are
    // compared as pointers, which a copy with equal text would fail.
    for (size_t i = 0; i < 2; ++i) {
        const FakeNotificator::Call& call = notificator->calls[i];
        EXPECT_EQ(call.instance, &value);
        EXPECT_EQ(call.contextId, 0);
        EXPECT_EQ(call.typeName, names[i]) << "the caller's pointer itself, not a copy";
        for (VARIANT_BOOL flag : call.flags) EXPECT_EQ(flag, VARIANT_TRUE);
    }
    // QRect is in the factory's table, so getting E_NOTIMPL back also shows that a failing
    // notificator is not followed by a second try at the factory.
    notificator->result = E_NOTIMPL;
    IDispatch* out = nullptr;
    EXPECT_EQ(Plain()->CreateWrapper(u"QRect", &value, &out), E_NOTIMPL) << "its result comes back unchanged";
}

TEST_F(ManagerTest, HostRequestsNeverReachTheNotificator)
{
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    CComPtr<IDispatch> out;
    EXPECT_EQ(manager->CreateWrapperByTypeName(u"QRect", nullptr, &out), S_OK);
    // 268 is the entry for QRect, so the factory answered although a notificator was set.
    EXPECT_EQ(static_cast<FakeExposer*>(out.p)->factoryIndex, 268);
    IDispatch* none = nullptr;
    // The notificator would have accepted this name, as the member requests above show; the
    // refusal proves that host requests are not passed on to it.
    EXPECT_EQ(manager->CreateWrapperByTypeName(u"QTransform", nullptr, &none), E_NOINTERFACE);
    EXPECT_TRUE(notificator->calls.empty());
}

TEST_F(ManagerTest, ExposerRequestsFollowTheNotificatorOfTheMoment)
{
    // The exposer is made before any notificator is set, so the later steps show that the choice
    // is made at each request and not fixed when the exposer is created.
    CComPtr<IDispatch> exposer;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QWidget", nullptr, &exposer), S_OK);
    // Not counted: the pointer stays valid because the fixture and the exposer both hold the
    // manager.
    CStaticWrappersManager* held = ExposerInspector::Manager(static_cast<FakeExposer*>(exposer.p));

    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    CComPtr<IDispatch> viaNotificator;
    EXPECT_EQ(held->CreateWrapper(u"QRect", nullptr, &viaNotificator), S_OK);
    EXPECT_EQ(notificator->calls.size(), 1u);

    ASSERT_EQ(manager->SetDispatchNotificator(nullptr), S_OK);
    EXPECT_EQ(notificator->refs.load(), 1) << "null clears and releases";
    CComPtr<IDispatch> viaFactory;
    EXPECT_EQ(held->CreateWrapper(u"QRect", nullptr, &viaFactory), S_OK);
    // Still one call: after clearing, the same held pointer leads to the factory.
    EXPECT_EQ(notificator->calls.size(), 1u);
    EXPECT_EQ(static_cast<FakeExposer*>(viaFactory.p)->factoryIndex, 268);
}

TEST_F(ManagerTest, NotificatorReferences)
{
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    // One reference for the fixture and one for the manager.
    EXPECT_EQ(notificator->refs.load(), 2);
    // Setting the same object again must neither add a third reference nor drop the manager's, so
    // the count stays at 2.
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    EXPECT_EQ(notificator->refs.load(), 2) << "setting the object held keeps one reference";

    FakeNotificator* other = new FakeNotificator;
    ASSERT_EQ(manager->SetDispatchNotificator(other), S_OK);
    EXPECT_EQ(notificator->refs.load(), 1) << "replaced: released";
    EXPECT_EQ(other->refs.load(), 2);
    EXPECT_EQ(manager->SetDispatchNotificator(nullptr), S_OK);
    EXPECT_EQ(manager->SetDispatchNotificator(nullptr), S_OK) << "clearing twice is harmless";
    // Checked here because TearDown looks at the fixture's notificator alone.
    EXPECT_EQ(other->Release(), 0u);

    // Sets a notificator again and destroys the manager without clearing it, so the release has to
    // come from the manager's own destruction.
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    manager->Release();
    manager = nullptr;
    EXPECT_EQ(notificator->refs.load(), 1) << "the manager's destruction released it";
}

TEST_F(ManagerTest, TwoManagersKeepTheirOwnNotificator)
{
    CComObject<CkvQtStaticWrappersManager>* second = nullptr;
    ASSERT_EQ(CComObject<CkvQtStaticWrappersManager>::CreateInstance(&second), S_OK);
    second->AddRef();
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    CComPtr<IDispatch> out;
    // The second manager has no notificator, so its request reaches the factory even though the
    // first manager has one.
    EXPECT_EQ(static_cast<CStaticWrappersManager*>(second)->CreateWrapper(u"QRect", nullptr, &out), S_OK);
    EXPECT_TRUE(notificator->calls.empty());
    EXPECT_EQ(ExposerInspector::Manager(static_cast<FakeExposer*>(out.p)),
              static_cast<CStaticWrappersManager*>(second));
    // Gives back the test's reference while out still lives; the exposer holds this manager until
    // out goes at the end of the test.
    second->Release();
}

// A request on one thread while another replaces and clears the notificator:
// the request holds its own reference, so no notificator goes away under it.
TEST_F(ManagerTest, NotificatorCanChangeWhileRequestsRun)
{
    std::atomic<bool> stop{false};
    std::thread requester([&] {
        while (!stop) {
            CComPtr<IDispatch> out;
            // The result is not checked, since a notificator or the factory may serve it depending
            // on the moment. The exposer is released on each pass.
            Plain()->CreateWrapper(u"QRect", nullptr, &out);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        FakeNotificator* fresh = new FakeNotificator;
        manager->SetDispatchNotificator(fresh);
        // From here the next SetDispatchNotificator drops the last reference unless a running
        // request holds one, which is the overlap this test is after.
        fresh->Release();  // the manager's reference is the only one now
        // Clearing on every third pass also sends some requests down the factory road and makes
        // the switch between both roads happen while they run.
        if (i % 3 == 0) manager->SetDispatchNotificator(nullptr);
    }
    // The flag must be set before the join, or the requester would loop forever and the join would
    // never return.
    stop = true;
    requester.join();
    // The last pass has i = 1999, which is not a multiple of 3, so its notificator is still set
    // and is released here.
    manager->SetDispatchNotificator(nullptr);
}

}  // namespace

namespace {

// The host may release its manager while scripts still hold exposers: each
// exposer keeps the manager it came from alive until it goes itself.
TEST_F(ManagerTest, ExposersKeepTheirManagerAlive)
{
    // With the notificator set, its count tells whether the manager is alive even after the test
    // has given up its own pointer.
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    CComPtr<IDispatch> first, second;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QWidget", nullptr, &first), S_OK);
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QRect", nullptr, &second), S_OK);
    manager->Release();  // the host's reference
    manager = nullptr;

    // A member making a result exposer reaches the manager, and through it the notificator.
    CStaticWrappersManager* held = ExposerInspector::Manager(static_cast<FakeExposer*>(first.p));
    // Made after the host's release, so this call works because the two exposers still hold the
    // manager.
    CComPtr<IDispatch> made;
    EXPECT_EQ(held->CreateWrapper(u"QRect", nullptr, &made), S_OK);
    EXPECT_EQ(notificator->calls.size(), 1u);
    // The first exposer and the result go before the check, leaving second as the remaining hold.
    // From here on held depends on second and must not be used once that is released.
    first.Release();
    made.Release();
    EXPECT_EQ(notificator->refs.load(), 2) << "the last exposer still holds the manager";
    second.Release();
    EXPECT_EQ(notificator->refs.load(), 1) << "the manager went with the last exposer";
}

// The holds of exposers made and released on many threads at once, after
// the host let its manager go, add up: the manager lives while one is left
// and goes with the last, once.
TEST_F(ManagerTest, ExposersFromManyThreadsKeepTheManagerExactly)
{
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    // Holds the manager for the whole run, so the uncounted pointer below stays valid on all
    // threads after the host's reference is gone.
    CComPtr<IDispatch> keeper;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QRect", nullptr, &keeper), S_OK);
    CkvQtStaticWrappersManager* held = manager;
    manager->Release();  // the host's reference
    manager = nullptr;

    std::vector<std::thread> threads;
    // Atomic because four threads add to it; it is checked once, after they have been joined.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads with 400 passes each make up to two exposers a pass, 3200 in all. Both
            // pointers are local to the pass, so the holds are taken and dropped continually while
            // other threads do the same.
            for (int i = 0; i < 400; ++i) {
                CComPtr<IDispatch> made, nested;
                if (held->CreateWrapperByTypeName(i % 2 ? u"QWidget" : u"QRect", nullptr, &made) != S_OK) ++failures;
                // A result made through an exposer's own manager, as a member makes one.
                CStaticWrappersManager* plain = ExposerInspector::Manager(static_cast<FakeExposer*>(made.p));
                // The cast down is valid because the manager behind these exposers is the one the
                // fixture created. Using the host's call keeps the request at the factory although
                // a notificator is set, so the nested object is an exposer with its own hold.
                if (!plain || static_cast<CkvQtStaticWrappersManager*>(plain)->CreateWrapperByTypeName(
                                  u"QRect", nullptr, &nested) != S_OK)
                    ++failures;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // One Release too many would have destroyed the manager already and shown 1 here; a hold never
    // given back would leave 2 after the keeper goes below.
    EXPECT_EQ(notificator->refs.load(), 2) << "the keeper still holds the manager";
    keeper.Release();
    EXPECT_EQ(notificator->refs.load(), 1) << "the manager went with the last exposer";
}

}  // namespace
