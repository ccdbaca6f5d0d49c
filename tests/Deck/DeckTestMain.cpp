#include <QGuiApplication>
#include <gtest/gtest.h>

// The design system's views need a GUI application; this main takes the place of the shared one.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
