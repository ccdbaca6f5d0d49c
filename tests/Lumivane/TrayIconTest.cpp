#include "Lumivane/TrayIcon.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Look = TrayIcon::Look;

// The desktop colours the icon where its tray can (a StatusNotifierItem host with the symbolic icon
// installed); elsewhere the mark follows the desktop's scheme, which the application's own appearance
// does not enter.
TEST(TrayIcon, ColouredByTheDesktopElseInTheInkOfItsScheme)
{
    const struct
    {
        bool hostColours;
        bool installed;
        std::optional<bool> desktopDark;
        Look look;
    } cases[] = {
        { true, true, std::nullopt, Look::symbolic },
        { true, true, true, Look::symbolic },
        { true, true, false, Look::symbolic },
        // Not installed (a build run from its folder): nothing for the host to find by name.
        { true, false, true, Look::forDarkDesktop },
        { true, false, false, Look::forLightDesktop },
        // An XEmbed tray shows the pictures it is given.
        { false, true, true, Look::forDarkDesktop },
        { false, true, false, Look::forLightDesktop },
        { false, true, std::nullopt, Look::forLightDesktop },
        { false, false, true, Look::forDarkDesktop },
        { false, false, std::nullopt, Look::forLightDesktop },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayIcon::lookFor(c.hostColours, c.installed, c.desktopDark), c.look)
            << c.hostColours << ' ' << c.installed << ' ' << c.desktopDark.value_or(-1);
    }
}

TEST(TrayIcon, TheInstalledSymbolicIconsName)
{
    EXPECT_EQ(TrayIcon::symbolicIconName(), QStringLiteral("lumivane-symbolic"));
}

TEST(TrayIcon, MenuTitlesShowTheirAmpersands)
{
    const struct
    {
        QString title;
        QString text;
    } cases[] = {
        { QStringLiteral("Welcome & Permissions\u2026"), QStringLiteral("Welcome && Permissions\u2026") },
        { QStringLiteral("Settings\u2026"), QStringLiteral("Settings\u2026") },
        { QStringLiteral("&&"), QStringLiteral("&&&&") },
        { QString(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrayIcon::actionText(c.title), c.text) << c.title.toStdString();
}

} // namespace
} // namespace Lumivane
