/*
 * Translates settings panes and welcome pages to their text names and back. One table per enum
 * serves both directions, so a name that rawValue returns is read back as the same value. The
 * public functions only choose the table for the two lookup templates.
 */
#include "SettingsPane.h"

#include <array>
#include <utility>

namespace Lumivane {

namespace {

// A pane needs a row here to be known in either direction; the compiler does not report a missing
// one.
constexpr std::array panes {
    std::pair { SettingsPane::general, "general" },
    std::pair { SettingsPane::displays, "displays" },
    std::pair { SettingsPane::sound, "sound" },
    std::pair { SettingsPane::keys, "keys" },
    std::pair { SettingsPane::presets, "presets" },
    std::pair { SettingsPane::schedules, "schedules" },
    std::pair { SettingsPane::log, "log" },
    std::pair { SettingsPane::about, "about" },
};

constexpr std::array pages {
    std::pair { WelcomePage::welcome, "welcome" },
    std::pair { WelcomePage::permission, "permission" },
    std::pair { WelcomePage::tryIt, "tryIt" },
    std::pair { WelcomePage::done, "done" },
};

template<typename Table, typename Value>
QString nameIn(const Table& table, Value value)
{
    for (const auto& [candidate, name] : table) {
        if (candidate == value)
            return QString::fromLatin1(name);
    }
    // A value without a row gives a null string.
    return {};
}

// Value comes first because it cannot be deduced from the arguments: callers name it and leave
// Table to the compiler.
template<typename Value, typename Table>
std::optional<Value> valueIn(const Table& table, const QString& text)
{
    for (const auto& [candidate, name] : table) {
        // The comparison is case-sensitive, so "tryit" does not find tryIt.
        if (text == QLatin1String(name))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QString rawValue(SettingsPane pane)
{
    return nameIn(panes, pane);
}

std::optional<SettingsPane> settingsPane(const QString& rawValue)
{
    return valueIn<SettingsPane>(panes, rawValue);
}

QString rawValue(WelcomePage page)
{
    return nameIn(pages, page);
}

std::optional<WelcomePage> welcomePage(const QString& rawValue)
{
    return valueIn<WelcomePage>(pages, rawValue);
}

} // namespace Lumivane
