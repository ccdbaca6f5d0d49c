#include <QCoreApplication>
#include <gtest/gtest.h>

// Every test program runs with an application object, so that event loops, timers and coroutines work.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
