// Eight threads use a fresh type information at once: exactly one build runs,
// and no thread sees the tables before the build has finished. Build this
// target with -DKVQT_SANITIZE=thread to check it under ThreadSanitizer.
#include "base_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace basetest;

namespace {

// The start gate below waits for exactly this number, so as many threads as this must be started,
// or those that were would spin without end.
const int kThreads = 8;
// The recipe adds members 0 to 199, so a finished build shows cFuncs equal to 200 and the last
// name is member199.
const int kMembers = 200;

std::u16string MemberName(int i)
{
    std::u16string name = u"member";
    for (char c : std::to_string(i)) name += char16_t(c);
    return name;
}

TEST(BuildRace, ConcurrentFirstUseBuildsOnceAndNeverShowsPartialTables)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto registry = MakeRegistry();
        ASSERT_NE(registry.get(), nullptr);
        std::vector<std::u16string> names;
        for (int i = 0; i < kMembers; ++i) names.push_back(MemberName(i));
        // The recipe does not run here but inside the first query, on whichever thread gets there
        // first. It reads names by reference, so names has to outlive the threads and stay
        // unchanged while they run.
        TypeInfoRef info = MakeTypeInfo(registry.get(), u"Racy", [&](TestTypeInfo& t) {
            for (int i = 0; i < kMembers; ++i) {
                t.Method(names[i].c_str());
                if (FAILED(t.lastResult)) return t.lastResult;
                if (i == kMembers / 2) std::this_thread::yield();
            }
            return S_OK;
        });
        ASSERT_NE(info.get(), nullptr);

        // Each thread counts itself in and spins until all 8 have arrived, so that the first
        // queries fall close together.
        std::atomic<int> ready{0};
        std::atomic<int> partial{0}, failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                if (t % 2 == 0) {
                    TYPEATTR* attr = nullptr;
                    if (info->GetTypeAttr(&attr) != S_OK) {
                        ++failures;
                        return;
                    }
                    // A smaller count would mean that the attributes were read while the recipe
                    // was still adding members.
                    if (attr->cFuncs != kMembers) ++partial;
                    info->ReleaseTypeAttr(attr);
                } else {
                    // The last member added: found only once the build is complete.
                    MEMBERID id = 0;
                    LPOLESTR name[1] = {const_cast<LPOLESTR>(names[kMembers - 1].c_str())};
                    HRESULT hr = info->GetIDsOfNames(name, 1, &id);
                    if (hr == DISP_E_UNKNOWNNAME)
                        ++partial;
                    else if (hr != S_OK)
                        ++failures;
                }
            });
        }
        for (auto& thread : threads) thread.join();
        // The builds are counted per object, and each round makes a new one, so the count is 1 and
        // not the round number.
        EXPECT_EQ(info->builds.load(), 1);
        EXPECT_EQ(partial.load(), 0);
        EXPECT_EQ(failures.load(), 0);
    }
}

}  // namespace
