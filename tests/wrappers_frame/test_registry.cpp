// The plug-in's registry at exit: exposers still held are disconnected and
// waited for once, within the registry's budget, and may be released after
// the registry is gone.
#include "frame_fakes.h"
#include "WrappersModuleState.h"

#include <gtest/gtest.h>
#include <winplat/testing.h>

#include <mutex>
#include <string>

using namespace framefake;

namespace {

// Counts the disconnection passes of its lifetime (each opens with this marker).
class DisconnectPasses
{
public:
    DisconnectPasses() { winplat_SetDebugOutputHook(&DisconnectPasses::Hook, this); }
    ~DisconnectPasses() { winplat_SetDebugOutputHook(nullptr, nullptr); }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    static void Hook(const char* text, void* context)
    {
        auto* self = static_cast<DisconnectPasses*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (text && std::string(text) == "OVR_INTERNAL_DISABLE_EXCEPTION") ++self->m_count;
    }
    std::mutex m_mutex;
    int m_count = 0;
};

// Each test tears the process-wide registry down and leaves a fresh one.
class RegistryExitTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (!AcquireStubManager()) {
            ASSERT_EQ(CreateStubManager(), S_OK);
        }
    }
};

TEST_F(RegistryExitTest, EmptyRegistryGoesWithOnePass)
{
    DisconnectPasses passes;
    TearDownStubManager();
    EXPECT_EQ(passes.Count(), 1) << "the exit pass; the wait finds nobody";
    EXPECT_FALSE(AcquireStubManager());
    TearDownStubManager();  // a second exit step finds nothing to do
    EXPECT_EQ(passes.Count(), 1);
}

TEST_F(RegistryExitTest, HeldExposerIsWaitedForOnceAndMayGoAfterwards)
{
    CComObject<FakeExposer>* held = NewExposer();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(AcquireStubManager()->Contains(static_cast<IDispatch*>(held)));
    {
        DisconnectPasses passes;
        TearDownStubManager();
        // One wait of about a second at 50 ms a cycle, plus the exit pass;
        // a second wait in the registry's own final release would double it.
        const int budget = int(Quellmar::CStubManager::kReleaseBudgetMs / Quellmar::CStubManager::kReleasePauseMs);
        EXPECT_GE(passes.Count(), 2);
        EXPECT_LE(passes.Count(), budget + 2);
    }
    EXPECT_FALSE(AcquireStubManager()) << "cleared at exit";
    // The exposer kept its registry alive; leaving it now is safe, and frees it.
    EXPECT_EQ(held->Release(), 0u);

    // Made after the exit steps: it lives unregistered.
    CComObject<FakeExposer>* late = NewExposer();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->Release(), 0u);
}

// Without a registry to count its hold, an exposer holds its manager by a
// reference of its own, and gives it back when it goes.
TEST_F(RegistryExitTest, UnregisteredExposerHoldsItsManagerItself)
{
    TearDownStubManager();
    CComObject<CkvQtStaticWrappersManager>* manager = nullptr;
    ASSERT_EQ(CComObject<CkvQtStaticWrappersManager>::CreateInstance(&manager), S_OK);
    manager->AddRef();
    auto* notificator = new FakeNotificator;
    ASSERT_EQ(manager->SetDispatchNotificator(notificator), S_OK);
    CComPtr<IDispatch> exposer;
    ASSERT_EQ(manager->CreateWrapperByTypeName(u"QRect", nullptr, &exposer), S_OK);
    manager->Release();  // the host's reference
    EXPECT_EQ(notificator->refs.load(), 2) << "the exposer holds the manager";
    exposer.Release();
    EXPECT_EQ(notificator->Release(), 0u) << "the manager went with the exposer";
}

}  // namespace
