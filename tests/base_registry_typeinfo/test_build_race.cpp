// Eight threads use a fresh type information at once: exactly one build runs,
// and no thread sees the tables before the build has finished. Build this
// target with -DKVQT_SANITIZE=thread to check it under ThreadSanitizer.
#include "base_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace basetest;

namespace {

const int kThreads = 8;
// The last name is member199. A full table therefore answers both ways of asking below: 200
// functions, and that name found.
const int kMembers = 200;

std::u16string MemberName(int i)
{
    std::u16string name = u"member";
    for (char c : std::to_string(i)) name += char16_t(c);
    return name;
}

// An object builds once in its life, so each of the 20 rounds needs a fresh one to race for. Half
// of the threads ask for the type attributes and half for a name, which checks the function count
// and the name lookup in the same race.
TEST(BuildRace, ConcurrentFirstUseBuildsOnceAndNeverShowsPartialTables)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto registry = MakeRegistry();
        ASSERT_NE(registry.get(), nullptr);
        std::vector<std::u16string> names;
        for (int i = 0; i < kMembers; ++i) names.push_back(MemberName(i));
        TypeInfoRef info = MakeTypeInfo(registry.get(), u"Racy", [&](TestTypeInfo& t) {
            for (int i = 0; i < kMembers; ++i) {
                // The member id is not needed here; lastResult carries the outcome, and returning
                // it ends the build at the first failure.
                t.Method(names[i].c_str());
                if (FAILED(t.lastResult)) return t.lastResult;
                // Giving up the time slice after 101 of the 200 members gives waiting threads a
                // chance to run in the middle of the build.
                if (i == kMembers / 2) std::this_thread::yield();
            }
            return S_OK;
        });
        ASSERT_NE(info.get(), nullptr);

        std::atomic<int> ready{0};
        // Threads only count what they saw, and the checks follow after the join. An unbuilt name
        // and any other failure are kept apart, since only the first points to a half-filled
        // table.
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
                    if (attr->cFuncs != kMembers) ++partial;
                    info->ReleaseTypeAttr(attr);
                } else {
                    // The last member added: found only once the build is complete.
                    MEMBERID id = 0;
                    // GetIDsOfNames takes a pointer to writable text, hence the cast. The names
                    // are shared by the threads, so the call must not alter them.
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
        EXPECT_EQ(info->builds.load(), 1);
        EXPECT_EQ(partial.load(), 0);
        EXPECT_EQ(failures.load(), 0);
    }
}

// Eight threads make the first call of a member two levels up at once: the
// first call finds where members are held while the others may be calling.
TEST(BuildRace, ConcurrentFirstCallsOfAnInheritedMember)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto registry = MakeRegistry();
        ASSERT_NE(registry.get(), nullptr);
        // The root's recipe writes these two locals when it runs. They are plain variables, so
        // that has to happen before threads read them.
        MEMBERID getter = 0;
        int getterIndex = -1;
        TypeInfoRef root = MakeTypeInfo(registry.get(), u"Root", [&](TestTypeInfo& t) {
            getter = t.Getter(u"value", &getterIndex);
            return t.lastResult;
        });
        TypeInfoRef middle = MakeTypeInfo(registry.get(), u"Middle", [&](TestTypeInfo& t) {
            return t.AddImplementedType(root.get());
        });
        // The leaf's 200 own members make its build longer and are never called. The getter is
        // reached only through middle, which adds no member of its own.
        TypeInfoRef leaf = MakeTypeInfo(registry.get(), u"Leaf", [&](TestTypeInfo& t) {
            for (int i = 0; i < kMembers; ++i) t.Method(MemberName(i).c_str());
            return t.AddImplementedType(middle.get());
        });
        ASSERT_TRUE(root.get() && middle.get() && leaf.get());
        // Only the root is built here. The builds of leaf and middle are left to the race,
        // together with the first search for the getter.
        ASSERT_EQ(root->EnsureBuilt(), S_OK);  // the getter's id is known before the race

        std::atomic<int> ready{0}, wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                // Only the address counts: it gives Invoke an instance that is not null. The
                // scripted operations ignore it, so all threads can share one.
                static int instance = 0;
                DISPPARAMS none{nullptr, nullptr, 0, 0};
                VARIANT result;
                VariantInit(&result);
                const HRESULT hr = leaf->Invoke(&instance, getter, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                                nullptr);
                // The root's getter answers 1000 plus its index, so index 0 gives 1000. Another
                // number would mean that a different table entry had run.
                if (hr != S_OK || V_VT(&result) != VT_I4 || V_I4(&result) != 1000 + getterIndex) ++wrong;
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(wrong.load(), 0);
        // Every call must reach the root once, neither lost nor repeated, which makes 8 recorded
        // operations.
        EXPECT_EQ(root->calls.size(), size_t(kThreads));
        // The level between translates each outcome on its way up although it does not hold the
        // member, so 8 calls give 8 translations.
        EXPECT_EQ(middle->translations, kThreads);
    }
}

}  // namespace
