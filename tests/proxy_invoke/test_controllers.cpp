// Liveness controllers of both kinds, and the listener base they rest on.
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <thread>

#include "ObjectControllers.h"
#include "ObjectListener.h"
#include "invoke_fixture.h"

namespace {

const char16_t* const kRealQtCore[] = {u"libQt5Core.so.5"};
// Neither name is loaded in this process, so a probe limited to them reports Qt core as missing.
// The count passed along with an array must match its length, here 2.
const char16_t* const kNoQtCore[] = {u"libQt5CoreMissing.so.5", u"QtCore4.dll"};

// The state of Qt core decides which controller gets made: a guarded pointer when it is found, a
// listener when it is not.
enum class Kind { kGuardedPointer, kListener };

// Makes the process look as if the named Qt core were loaded or not.
class ControllerTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Kind::kGuardedPointer)
            ResetQtCoreState(kRealQtCore, 1);
        else
            ResetQtCoreState(kNoQtCore, 2);
    }
    // The state outlives the test, so the real name goes back in; otherwise later tests would run
    // as if Qt core were missing.
    void TearDown() override { ResetQtCoreState(kRealQtCore, 1); }

    // Returns the sole holder of a new controller. It checks with EXPECT because the ASSERT macros
    // need a function that returns void.
    static CComPtr<IkvQtObjectController> Make(QObject* obj)
    {
        CComPtr<IkvQtObjectController> controller;
        EXPECT_EQ(CreateObjectController(obj, &controller), S_OK);
        EXPECT_TRUE(controller);
        return controller;
    }
};

std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    // Becomes the end of the test name, where GoogleTest takes only letters, digits and
    // underscores.
    return info.param == Kind::kGuardedPointer ? "GuardedPointer" : "Listener";
}

}  // namespace

TEST(QtCoreProbe, FindsTheLoadedQtCoreOnce)
{
    ResetQtCoreState(kRealQtCore, 1);
    EXPECT_EQ(GetQtCoreState(), kQtCoreLoaded);
    // Both answers come from one process, so a reset has to drop what the previous probe found.
    ResetQtCoreState(kNoQtCore, 2);
    EXPECT_EQ(GetQtCoreState(), kQtCoreMissing);
    ResetQtCoreState(kRealQtCore, 1);
}

TEST_P(ControllerTest, FollowsTheObjectUntilItIsDeleted)
{
    auto* object = new QTimer;
    CComPtr<IkvQtObjectController> first = Make(object);
    // A second controller on the same object shows that releasing one leaves the other working.
    CComPtr<IkvQtObjectController> second = Make(object);
    EXPECT_EQ(first->IsAlive(), VARIANT_TRUE);
    EXPECT_EQ(second->IsAlive(), VARIANT_TRUE);
    second.Release();  // released while the object lives: its destruction must reach nothing of it
    delete object;
    EXPECT_EQ(first->IsAlive(), VARIANT_FALSE);
    EXPECT_EQ(first->IsAlive(), VARIANT_FALSE) << "and stays so";
}

TEST_P(ControllerTest, NothingToWatchIsNeverAlive)
{
    // Readable memory with null where a QObject keeps its virtual table and private data pointers,
    // so the check can read it and must still say no.
    struct NotAnObject {
        void* a = nullptr;
        void* b = nullptr;
    } plain;
    EXPECT_EQ(Make(nullptr)->IsAlive(), VARIANT_FALSE);
    EXPECT_EQ(Make(reinterpret_cast<QObject*>(&plain))->IsAlive(), VARIANT_FALSE);
    // The missing out pointer is the error here; a null object alone still yields a controller, as
    // the lines above show.
    EXPECT_EQ(CreateObjectController(nullptr, nullptr), E_POINTER);
}

TEST_P(ControllerTest, AskedFromAHostThreadWhileTheGuiThreadDeletes)
{
    // Repeated because the moment of the deletion, relative to the polling, differs from round to
    // round.
    for (int round = 0; round < 20; ++round) {
        auto* object = new QWidget;
        // Declared outside the host thread so that it survives the join and a second thread can do
        // the release.
        CComPtr<IkvQtObjectController> controller;
        std::atomic<bool> made{false}, sawDeath{false};
        std::thread host([&] {
            controller = Make(object);
            made = true;
            while (controller->IsAlive() == VARIANT_TRUE) std::this_thread::yield();
            sawDeath = true;
        });
        // The object may go only once the host has its controller; deleting it earlier would hand
        // Make a dangling pointer. The GUI thread keeps running events meanwhile.
        invoke_test::PumpUntil([&] { return made.load(); });
        delete object;
        // The host loop ends only when the controller stops answering VARIANT_TRUE, so a missed
        // deletion shows up as a hang here, not as a failed check.
        host.join();
        EXPECT_TRUE(sawDeath);
        // Made and released on the host thread: a listener goes on the GUI thread.
        std::thread([&] { controller.Release(); }).join();
        // Deferred deletions are not carried out by the join, so they are delivered by hand before
        // the next round starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(ControllerTest, ReleasedOnAHostThreadBeforeTheObjectGoes)
{
    auto* object = new QTimer;
    // The GUI thread is blocked in join and runs no events, so making, asking and releasing here
    // must all finish without its help.
    std::thread([&] {
        CComPtr<IkvQtObjectController> controller = Make(object);
        EXPECT_EQ(controller->IsAlive(), VARIANT_TRUE);
    }).join();
    // The controller is already released, so the destruction must not call back into it.
    delete object;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ControllerTest, ::testing::Values(Kind::kGuardedPointer, Kind::kListener),
                         KindName);

namespace {

class ControllersThroughThePlugin : public invoke_test::PluginTest
{
};

}  // namespace

TEST_F(ControllersThroughThePlugin, ManagerMakesControllers)
{
    auto* object = new QTimer;
    CComPtr<IkvQtObjectController> controller, none;
    ASSERT_EQ(objects->CreateController(object, &controller), S_OK);
    // A null object is no error for the manager: it succeeds and gives a controller that reports
    // nothing alive.
    ASSERT_EQ(objects->CreateController(nullptr, &none), S_OK);
    EXPECT_EQ(controller->IsAlive(), VARIANT_TRUE);
    EXPECT_EQ(none->IsAlive(), VARIANT_FALSE);
    delete object;
    EXPECT_EQ(controller->IsAlive(), VARIANT_FALSE);
}

namespace {

// A notifier that records what a listener tells it.
class RecordingNotifier : public hostfake::ComFake<IkvQtEventsNotifierInternal>
{
public:
    // The GUIDs are copied because the pointers are the caller's and need not outlast the call.
    // Just lVal of the value is kept, so tests should fire 32-bit integers.
    STDMETHODIMP FireEvent(QObject* sender, const GUID* kind, const GUID* eventId, VARIANT value,
                           LONG_PTR extra) override
    {
        fired.push_back({sender, *kind, *eventId, value.lVal, extra});
        return S_OK;
    }
    // Records the request without dropping anything, so the listener can still be examined after
    // its object is gone.
    STDMETHODIMP RemoveListener(QObject* object) override
    {
        removed.push_back(object);
        return S_OK;
    }
    struct Fired {
        QObject* sender;
        GUID kind;
        GUID eventId;
        LONG value;
        LONG_PTR extra;
    };
    std::vector<Fired> fired;
    std::vector<QObject*> removed;
};

}  // namespace

TEST(ObjectListener, ReportsThroughItsNotifierAndFollowsDestruction)
{
    // Starts with one reference, the test's own, which the Release at the end gives back. Init
    // adds the listener's, which makes 2.
    auto* notifier = new RecordingNotifier;
    auto* object = new QTimer;
    const GUID kind = ::winplat::GuidFromString("11111111-2222-3333-4444-555555555555");
    const GUID event = ::winplat::GuidFromString("66666666-7777-8888-9999-AAAAAAAAAAAA");
    {
        // The inner block ends the listener's life before the last count is taken, bringing the
        // references from 2 back to 1.
        CQObjectListener listener;
        listener.Init(object, &kind, notifier);
        EXPECT_EQ(notifier->refs.load(), 2) << "the listener holds the notifier";
        EXPECT_TRUE(listener.IsAttached());
        EXPECT_TRUE(listener.IsWatching());

        VARIANT value = invoke_test::Int(5);
        EXPECT_EQ(listener.Fire(&event, value, 9), S_OK);
        ASSERT_EQ(notifier->fired.size(), 1u);
        EXPECT_EQ(notifier->fired[0].sender, object);
        EXPECT_TRUE(notifier->fired[0].kind == kind);
        EXPECT_TRUE(notifier->fired[0].eventId == event);
        EXPECT_EQ(notifier->fired[0].value, 5);
        EXPECT_EQ(notifier->fired[0].extra, 9);

        // No events are run between the deletion and the checks, so the request to be dropped has
        // to arrive during the deletion itself.
        delete object;
        ASSERT_EQ(notifier->removed.size(), 1u);
        EXPECT_EQ(notifier->removed[0], object) << "the listener asks to be dropped, naming its object";
        EXPECT_EQ(listener.Object(), nullptr);
    }
    EXPECT_EQ(notifier->refs.load(), 1) << "released with the listener";
    notifier->Release();
}
