#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No platform theme: its native dialogs would escape the tests' modal closers.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    // Qt keeps its dialogs' settings (a file dialog's history, custom colours)
    // in the user's configuration: each run starts from none and leaves none.
    QTemporaryDir config;
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
