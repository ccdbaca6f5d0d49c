#include <QGuiApplication>
#include <gtest/gtest.h>

// The application's tests run with a GUI application object, as the application does, so that windows
// and screens exist (on the offscreen platform).
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
