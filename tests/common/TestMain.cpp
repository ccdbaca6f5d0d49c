#include <gtest/gtest.h>

#ifdef LUMIVANE_GUI_TEST_MAIN
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test program runs with an application object, so that event loops, timers and coroutines work.
int main(int argc, char** argv)
{
#ifdef LUMIVANE_GUI_TEST_MAIN
    // Tests never draw on the desktop, also when the test list is read without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
