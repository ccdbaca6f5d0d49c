/*
 * Checks how URLs are parsed into what the application should open, by running one table of
 * addresses through the parser and comparing whole results. Each row pairs a URL with the complete
 * value expected, so a wrong host or path fails a row even when the pane or page is right. Two
 * small helpers build the expected values, one for settings and one for the welcome pages.
 */
#include "Lumivane/AppURL.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using Opens = AppURL::Opens;

TEST(AppURLTest, Table)
{
    struct Case
    {
        const char* url;
        // Empty when the URL must be rejected: another scheme, no scheme or no text at all.
        std::optional<AppURL> expected;
    };
    // The pane is optional because an unknown or absent host still opens settings, but with no
    // pane chosen; an unknown path under the settings host gives the general pane instead.
    const auto settings = [](const char* host, const char* path, std::optional<SettingsPane> pane) {
        return AppURL { Opens::settings, pane, std::nullopt, QString::fromUtf8(host),
            QString::fromUtf8(path) };
    };
    const auto welcome = [](const char* host, const char* path, std::optional<WelcomePage> page) {
        return AppURL { Opens::welcome, std::nullopt, page, QString::fromUtf8(host),
            QString::fromUtf8(path) };
    };
    // The host keeps the case it was written in, while the path is only the first segment,
    // lowercased and with a space turned into a hyphen: "Display%20Log" becomes "display-log", and
    // "keys/extra?x=1#y" becomes "keys".
    const Case cases[] {
        { "lumivane://settings/keyboard", settings("settings", "keyboard", SettingsPane::keys) },
        { "lumivane://settings/diagnostics", settings("settings", "diagnostics", SettingsPane::log) },
        { "lumivane://settings/activity", settings("settings", "activity", SettingsPane::log) },
        { "lumivane://settings/updates", settings("settings", "updates", SettingsPane::about) },
        { "lumivane://settings/dock", settings("settings", "dock", SettingsPane::general) },
        { "lumivane://settings/schedules", settings("settings", "schedules", SettingsPane::schedules) },
        { "lumivane://settings", settings("settings", "", SettingsPane::general) },
        { "lumivane://settings/", settings("settings", "", SettingsPane::general) },
        { "lumivane://settings/nowhere", settings("settings", "nowhere", SettingsPane::general) },
        { "lumivane://settings/keys/extra?x=1#y", settings("settings", "keys", SettingsPane::keys) },
        { "LUMIVANE://SETTINGS/Sound", settings("SETTINGS", "sound", SettingsPane::sound) },
        { "lumivane://settings/Display%20Log", settings("settings", "display-log", SettingsPane::log) },
        { "lumivane://welcome/try-it", welcome("welcome", "try-it", WelcomePage::tryIt) },
        { "lumivane://welcome/tryit", welcome("welcome", "tryit", WelcomePage::tryIt) },
        { "lumivane://welcome/tryIt", welcome("welcome", "tryit", WelcomePage::tryIt) },
        { "lumivane://welcome/permissions", welcome("welcome", "permissions", WelcomePage::permission) },
        { "lumivane://welcome/all-set", welcome("welcome", "all-set", WelcomePage::done) },
        { "lumivane://welcome", welcome("welcome", "", std::nullopt) },
        { "lumivane://Welcome/elsewhere", welcome("Welcome", "elsewhere", std::nullopt) },
        { "lumivane://other/keys", settings("other", "keys", std::nullopt) },
        { "lumivane:settings", settings("", "", std::nullopt) },
        { "lumivane:///keys", settings("", "keys", std::nullopt) },
        { "https://settings/keys", std::nullopt },
        { "file:///tmp/lumivane", std::nullopt },
        { "settings/keys", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        // All rows share one expectation, so the trace tells which URL failed.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(AppURL::parse(QString::fromUtf8(c.url)), c.expected);
    }
}

} // namespace
} // namespace Lumivane
