/*
 * Runs the tests with the QApplication on the main thread, or, given --foreign-gui-thread, the
 * separate check before any application exists here.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>

int RunForeignGuiThreadCheck(int argc, char** argv);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--foreign-gui-thread") == 0)
        return RunForeignGuiThreadCheck(argc, argv);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
