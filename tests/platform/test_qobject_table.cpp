// The process-wide live-QObject table fed by Qt's object hooks.
#include <windows.h>
#include <winplat/qobjects.h>

#include <QtCore/QObject>

#include <gtest/gtest.h>

#include <memory>

TEST(QObjectTable, FollowsConstructionAndDestruction)
{
    ASSERT_TRUE(winplat_QObjectTableActive());
    auto parent = std::make_unique<QObject>();
    auto* child = new QObject(parent.get());
    EXPECT_EQ(winplat_QObjectState(parent.get()), WINPLAT_QOBJECT_LIVE);
    EXPECT_EQ(winplat_QObjectState(child), WINPLAT_QOBJECT_LIVE);
    const void* parentAddress = parent.get();
    const void* childAddress = child;
    parent.reset();  // deletes the child too
    // Gone, not "never seen": a caller must not read them.
    EXPECT_EQ(winplat_QObjectState(parentAddress), WINPLAT_QOBJECT_GONE);
    EXPECT_EQ(winplat_QObjectState(childAddress), WINPLAT_QOBJECT_GONE);
}

TEST(QObjectTable, NullAndForeignMemory)
{
    int notAnObject = 0;
    EXPECT_EQ(winplat_QObjectState(nullptr), WINPLAT_QOBJECT_GONE);
    EXPECT_EQ(winplat_QObjectState(&notAnObject), WINPLAT_QOBJECT_UNKNOWN);
    QObject o;
    EXPECT_EQ(winplat_QObjectState(reinterpret_cast<const char*>(&o) + 8), WINPLAT_QOBJECT_UNKNOWN);
}
