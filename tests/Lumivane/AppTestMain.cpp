#include <QGuiApplication>
#include <gtest/gtest.h>

// The application's tests run with a GUI application object, as the application does, so that windows
// and screens exist: on the offscreen platform, never the desktop's (test discovery runs without the
// tests' environment).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
