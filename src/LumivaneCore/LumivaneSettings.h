#pragma once

#include "Decoded.h"
#include "DisplaySettings.h"
#include "KeyCombo.h"
#include "KeyTarget.h"
#include "SolarTimes.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>

namespace Lumivane {

// Every user preference of the application in one value: the application-wide choices and, by display
// key, the settings of every display ever seen. Kept in "settings.json".
//
// Reading is strict for most members (a bad value makes the file unreadable, so that the store moves it
// aside and starts from the defaults) and tolerant for a few (a bad value falls back alone). An absent
// member or a null always takes the default.
struct LumivaneSettings
{
    enum class Appearance
    {
        system,
        light,
        dark,
    };
    static constexpr std::array allAppearances { Appearance::system, Appearance::light, Appearance::dark };
    static QString rawValue(Appearance appearance);
    static std::optional<Appearance> appearanceFromRawValue(const QString& rawValue);

    // The choices offered for how long the activity log stays open, in minutes.
    static constexpr std::array<qint64, 5> displayLogUnlockChoices { 0, 1, 5, 15, 60 };
    // Ctrl+Alt+Super+D.
    static constexpr KeyCombo defaultDarkModeShortcut { 2,
        KeyCombo::control | KeyCombo::option | KeyCombo::command };

    bool launchAtLogin = false;
    // Kept through load and save; the tray icon is shown whatever it says.
    bool showInMenuBar = true;
    // The application has an icon in the panel's task list and in the window switcher.
    bool showInDock = true;
    Appearance appearance = Appearance::system;
    bool showHUD = true;
    // How long the on-screen display stays, in seconds.
    double hudSeconds = 1.4;
    KeyTarget keyTarget = KeyTarget::displayUnderPointer;
    // The display key used when keyTarget is pinned.
    std::optional<QString> pinnedDisplay;
    bool interceptMediaKeys = true;
    // Level change per key press, as a fraction of full scale.
    double keyStep = 0.0625;
    // keyStep is divided by this for fine steps.
    double fineStepDivisor = 4.0;
    bool syncBrightness = false;
    bool roomLightOn = false;
    double roomLightDark = 0.15;
    double roomLightBright = 1.0;
    bool controlHDMIBridge = true;
    bool restoreAfterWake = true;
    double restoreDelaySeconds = 3.0;
    // The place whose sunrise and sunset the schedules use.
    std::optional<SolarTimes> solarLocation;
    bool hasSeenWelcome = false;
    bool reportSendingAllowed = false;
    bool rememberSettingsWindowPlace = true;
    bool rememberOtherWindowPlaces = true;
    bool displayLogLocked = true;
    qint64 displayLogUnlockMinutes = 5;
    qint64 displayLogKeepDays = 90;
    bool darkModeShortcutOn = true;
    KeyCombo darkModeShortcut = defaultDarkModeShortcut;
    std::map<QString, DisplaySettings> displays;

    // The stored settings of a display, or the defaults when there are none. Changes nothing.
    DisplaySettings settings(const QString& displayKey) const;
    // Edits a display's settings in place, starting from the defaults when there are none; the entry
    // exists afterwards even when `edit` changed nothing.
    void update(const QString& displayKey, const std::function<void(DisplaySettings&)>& edit);

    QJsonObject toJson() const;
    static Decoded<LumivaneSettings> fromJson(const QJsonValue& value);

    friend bool operator==(const LumivaneSettings&, const LumivaneSettings&) = default;
};

} // namespace Lumivane
