#include "Lumivane/TrayIcon.h"

#include "Lumivane/TrayColours.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Look = TrayIcon::Look;

// The desktop colours the icon where its tray can (a StatusNotifierItem host with the symbolic icon
// installed), an XEmbed tray where it publishes its colours; elsewhere the mark follows the desktop's
// scheme, which the application's own appearance does not enter, and on an XEmbed tray it has a rim of
// the other tone, since the tray's own colour is not known.
TEST(TrayIcon, ColouredByTheDesktopOrTheTrayElseDrawnToStandOut)
{
    const struct
    {
        bool hostColours;
        bool installed;
        bool trayColours;
        std::optional<bool> desktopDark;
        Look look;
    } cases[] = {
        { true, true, false, std::nullopt, Look::symbolic },
        { true, true, false, true, Look::symbolic },
        { true, true, false, false, Look::symbolic },
        // Not installed (a build run from its folder): nothing for the host to find by name.
        { true, false, false, true, Look::forDarkDesktop },
        { true, false, false, false, Look::forLightDesktop },
        { true, false, false, std::nullopt, Look::forLightDesktop },
        // An XEmbed tray shows the pictures it is given: in its own colour where it says one...
        { false, true, true, true, Look::trayForeground },
        { false, false, true, std::nullopt, Look::trayForeground },
        // ... else with a rim, light ink unless the desktop says it is light.
        { false, true, false, true, Look::outlinedLight },
        { false, true, false, false, Look::outlinedDark },
        { false, true, false, std::nullopt, Look::outlinedLight },
        { false, false, false, true, Look::outlinedLight },
        { false, false, false, std::nullopt, Look::outlinedLight },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayIcon::lookFor(c.hostColours, c.installed, c.trayColours, c.desktopDark), c.look)
            << c.hostColours << ' ' << c.installed << ' ' << c.trayColours << ' '
            << c.desktopDark.value_or(-1);
    }
}

// _NET_SYSTEM_TRAY_COLORS: foreground, error, warning and success, three 16-bit channels each.
TEST(TrayIcon, TheTraysForegroundIsTheFirstOfItsFourColours)
{
    const std::vector<std::uint32_t> light { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0,
        0xFFFF, 0 };
    EXPECT_EQ(TrayColours::foregroundFrom(light), QColor(255, 255, 255));
    const std::vector<std::uint32_t> grey { 0x2020, 0x4040, 0x8080, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(TrayColours::foregroundFrom(grey), QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(TrayColours::foregroundFrom({}), std::nullopt);
    EXPECT_EQ(TrayColours::foregroundFrom({ 0xFFFF, 0xFFFF, 0xFFFF }), std::nullopt);
    // Values past 16 bits are held at full.
    const std::vector<std::uint32_t> over { 0x1FFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(TrayColours::foregroundFrom(over), QColor(255, 0, 0));
}

// The menu is drawn in the application's own palette: dark with a dark appearance.
TEST(TrayIcon, TheMenuTakesTheApplicationsLightOrDarkPalette)
{
    for (const bool dark : { false, true }) {
        const QPalette palette = TrayIcon::menuPalette(dark);
        const int surface = qGray(palette.color(QPalette::Window).rgb());
        const int text = qGray(palette.color(QPalette::WindowText).rgb());
        EXPECT_EQ(surface < 80, dark) << surface;
        EXPECT_EQ(text > 180, dark) << text;
        EXPECT_GT(std::abs(surface - text), 120);
        EXPECT_EQ(palette.color(QPalette::Highlight), palette.color(QPalette::WindowText));
        EXPECT_EQ(palette.color(QPalette::HighlightedText), palette.color(QPalette::Window));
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
