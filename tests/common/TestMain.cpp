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
    TestApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
