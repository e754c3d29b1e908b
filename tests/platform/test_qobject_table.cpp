// The process-wide live-QObject table fed by Qt's object hooks.
#include <windows.h>
#include <winplat/qobject_adds.h>
#include <winplat/qobjects.h>

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

TEST(QObjectTable, FollowsConstructionAndDestruction)
{
    ASSERT_TRUE(winplat_QObjectTableActive());
    QThread::currentThread();  // Qt's object for this thread comes with its first object
    const ULONGLONG made = winplat_QObjectsMade();
    auto parent = std::make_unique<QObject>();
    auto* child = new QObject(parent.get());
    EXPECT_EQ(winplat_QObjectsMade(), made + 2);
    EXPECT_EQ(winplat_QObjectState(parent.get()), WINPLAT_QOBJECT_LIVE);
    EXPECT_EQ(winplat_QObjectState(child), WINPLAT_QOBJECT_LIVE);
    const void* parentAddress = parent.get();
    const void* childAddress = child;
    parent.reset();  // deletes the child too
    EXPECT_EQ(winplat_QObjectState(parentAddress), WINPLAT_QOBJECT_GONE) << "not left to a probe of freed memory";
    EXPECT_EQ(winplat_QObjectState(childAddress), WINPLAT_QOBJECT_GONE);
    EXPECT_EQ(winplat_QObjectsMade(), made + 2) << "a count of objects made, not of objects live";
}

TEST(QObjectTable, NullAndForeignMemory)
{
    int notAnObject = 0;
    EXPECT_EQ(winplat_QObjectState(nullptr), WINPLAT_QOBJECT_GONE);
    EXPECT_EQ(winplat_QObjectState(&notAnObject), WINPLAT_QOBJECT_UNKNOWN);
    QObject o;
    EXPECT_EQ(winplat_QObjectState(reinterpret_cast<const char*>(&o) + 8), WINPLAT_QOBJECT_UNKNOWN);
}

// Look-ups take no lock: a reader on another thread keeps seeing a live
// object as live while the table grows under thousands of new objects, and
// every address keeps its own state through the growth.
TEST(QObjectTable, StatesSurviveGrowthWhileReadersLook)
{
    QObject watched;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done.load())
            if (winplat_QObjectState(&watched) != WINPLAT_QOBJECT_LIVE) ++wrong;
    });
    std::vector<std::unique_ptr<QObject>> objects;
    for (int i = 0; i < 20000; ++i) objects.push_back(std::make_unique<QObject>());
    std::vector<const void*> freed;
    for (size_t i = 0; i < objects.size(); i += 2) {
        freed.push_back(objects[i].get());
        objects[i].reset();
    }
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    int states[3] = {};
    for (size_t i = 1; i < objects.size(); i += 2) ++states[winplat_QObjectState(objects[i].get())];
    EXPECT_EQ(states[WINPLAT_QOBJECT_LIVE], 10000);
    int gone = 0;
    for (const void* p : freed) gone += winplat_QObjectState(p) == WINPLAT_QOBJECT_GONE;
    EXPECT_EQ(gone, int(freed.size())) << "an address freed and not taken again stays gone";
}

// Every live object is visited once, none that is gone, and a visit that
// answers FALSE ends the walk; a visit may itself make and delete objects.
TEST(QObjectTable, VisitsTheLiveObjects)
{
    std::vector<std::unique_ptr<QObject>> objects;
    for (int i = 0; i < 3000; ++i) objects.push_back(std::make_unique<QObject>());
    std::vector<const void*> gone;
    for (size_t i = 0; i < objects.size(); i += 3) {
        gone.push_back(objects[i].get());
        objects[i].reset();
    }
    struct Seen {
        std::vector<const void*> visited;
        size_t stopAfter = SIZE_MAX;
    } seen;
    auto visit = [](void* o, void* context) -> BOOL {
        auto* s = static_cast<Seen*>(context);
        s->visited.push_back(o);
        delete new QObject;  // changes the table while it is walked
        return s->visited.size() < s->stopAfter ? TRUE : FALSE;
    };
    EXPECT_TRUE(winplat_QObjectsForEach(visit, &seen));
    std::sort(seen.visited.begin(), seen.visited.end());
    EXPECT_EQ(std::adjacent_find(seen.visited.begin(), seen.visited.end()), seen.visited.end()) << "visited twice";
    auto visited = [&](const void* p) { return std::binary_search(seen.visited.begin(), seen.visited.end(), p); };
    for (const auto& o : objects)
        EXPECT_TRUE(!o || visited(o.get()));
    for (const void* p : gone)
        EXPECT_TRUE(winplat_QObjectState(p) != WINPLAT_QOBJECT_GONE || !visited(p));

    Seen few;
    few.stopAfter = 5;
    EXPECT_TRUE(winplat_QObjectsForEach(visit, &few));
    EXPECT_EQ(few.visited.size(), 5u);
    EXPECT_TRUE(winplat_QObjectsForEach(nullptr, nullptr));  // nothing to call: no effect
}

// What a caller that follows the table reads: each object made since its
// count and still there, once (an address freed and taken again too), none
// gone before the look, none made before the count; past what the table
// keeps in order it says so and leaves the count as it was.
TEST(QObjectTable, ObjectsMadeSinceACount)
{
    const auto since = [](ULONGLONG* count, std::vector<const void*>* seen) {
        return winplat_QObjectsMadeSince(
            count,
            [](void* o, void* context) -> BOOL {
                static_cast<std::vector<const void*>*>(context)->push_back(o);
                return TRUE;
            },
            seen);
    };
    QObject before;
    ULONGLONG count = winplat_QObjectsMade();
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    const void* goneAddress = gone.get();
    gone.reset();
    alignas(QObject) unsigned char place[sizeof(QObject)];
    (new (place) QObject)->~QObject();
    auto* again = new (place) QObject;  // the freed address taken again
    std::vector<const void*> seen;
    ASSERT_TRUE(since(&count, &seen));
    EXPECT_EQ(count, winplat_QObjectsMade());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kept.get()), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<const void*>(place)), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), &before), 0);
    if (winplat_QObjectState(goneAddress) == WINPLAT_QOBJECT_GONE)  // not taken again by one of the others
        EXPECT_EQ(std::count(seen.begin(), seen.end(), goneAddress), 0);
    again->~QObject();

    seen.clear();
    ASSERT_TRUE(since(&count, &seen));
    EXPECT_TRUE(seen.empty()) << "none made since";

    const ULONGLONG old = count;
    std::vector<std::unique_ptr<QObject>> many;
    for (int i = 0; i < 10000; ++i) many.push_back(std::make_unique<QObject>());
    EXPECT_FALSE(since(&count, &seen));
    EXPECT_EQ(count, old);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(since(nullptr, &seen));
}
