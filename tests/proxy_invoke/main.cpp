/*
 * Runs the whole suite under one QApplication, on the offscreen platform unless the environment
 * names another, and calls ReleaseAll while that application still exists.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "invoke_fixture.h"

namespace {

class ReleasePlugin : public ::testing::Environment
{
public:
    void TearDown() override { invoke_test::PluginTest::ReleaseAll(); }
};

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, because that is when the platform is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Native widgets in the tests stay alone: their siblings remain plain.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ReleasePlugin);
    return RUN_ALL_TESTS();
}
