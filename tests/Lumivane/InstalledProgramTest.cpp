/*
 * Checks that the login item starts the installed program when an executable is there and the
 * running one otherwise, so the expected path depends on the machine the test runs on.
 */
#include "Lumivane/InstalledProgram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(InstalledProgramTest, TheLoginItemStartsTheInstalledProgramWhenItIsThere)
{
    EXPECT_TRUE(installedProgram().endsWith(QStringLiteral("/bin/lumivane")));
    EXPECT_TRUE(QFileInfo(installedProgram()).isAbsolute());
    const QString expected = QFileInfo(installedProgram()).isExecutable()
        ? installedProgram()
        : QCoreApplication::applicationFilePath();
    EXPECT_EQ(loginItemProgram(), expected);
}

} // namespace
} // namespace Lumivane
