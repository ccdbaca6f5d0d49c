/*
 * Converts the application's settings to JSON and back, and looks up or edits the settings of
 * single displays. Writing puts each value under a fixed key; reading passes the same keys through
 * one JSONObjectReader, which gets a default, a strict or tolerant mode and, for numbers, limits.
 * A key has to be spelled alike in toJson() and fromJson(), or its value is lost between a save
 * and the next load.
 */
#include "LumivaneSettings.h"

#include "JSONCoding.h"
#include "JSONObjectReader.h"

namespace Lumivane {

namespace {

// Gives nothing for a value that is not a string or names no appearance, which leaves the choice
// of a fallback to the reader.
std::optional<LumivaneSettings::Appearance> appearanceFromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return LumivaneSettings::appearanceFromRawValue(json.toString());
}

// Limits for numbers that are read strictly but would do harm unbounded: a step of 0 or below, a
// divisor that makes fine steps coarse or infinite, a delay long enough to look like a hang. A value
// outside takes the default.
constexpr double minimumKeyStep = 0.01;
constexpr double maximumKeyStep = 1;
// A divisor of 1 makes the fine step equal to the normal one; 0.5 would double it.
constexpr double minimumFineStepDivisor = 1;
constexpr double maximumFineStepDivisor = 100;
// The lower limit for this and the next is the 0.0 passed in fromJson(), so no time at all is a
// valid setting.
constexpr double maximumHUDSeconds = 60;
constexpr double maximumRestoreDelaySeconds = 300;

// These three bound the displayLog numbers, which are whole numbers and read tolerantly. The
// unlock time may be 0 to 1440 minutes, which is 24 hours; the days kept start at 1, so 0 is out
// of range there.
constexpr qint64 maximumUnlockMinutes = 1440;
constexpr qint64 minimumKeepDays = 1;
constexpr qint64 maximumKeepDays = 3650;

} // namespace

// These texts are the stored form: after changing one, appearanceFromRawValue() no longer
// recognises it in files already saved.
QString LumivaneSettings::rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::system:
        return QStringLiteral("system");
    case Appearance::light:
        return QStringLiteral("light");
    case Appearance::dark:
        return QStringLiteral("dark");
    }
    Q_UNREACHABLE();
}

std::optional<LumivaneSettings::Appearance> LumivaneSettings::appearanceFromRawValue(const QString& rawValue)
{
    for (const Appearance appearance : allAppearances) {
        // The class name is needed because the parameter hides the function of the same name. The
        // comparison is exact, so "Dark" gives nothing.
        if (LumivaneSettings::rawValue(appearance) == rawValue)
            return appearance;
    }
    return std::nullopt;
}

DisplaySettings LumivaneSettings::settings(const QString& displayKey) const
{
    // Uses find() and not operator[], so asking about an unknown display gives defaults without
    // adding an entry that toJson() would then write.
    const auto found = displays.find(displayKey);
    return found == displays.end() ? DisplaySettings() : found->second;
}

void LumivaneSettings::update(const QString& displayKey, const std::function<void(DisplaySettings&)>& edit)
{
    // operator[] creates a default entry for a new key, so the edit has something to work on. The
    // display is written from then on, even if the edit changes nothing.
    edit(displays[displayKey]);
}

QJsonObject LumivaneSettings::toJson() const
{
    // Filled beforehand so that it can go into the object below as one value; with no displays it
    // is an empty object.
    QJsonObject displaysJson;
    for (const auto& [key, display] : displays)
        displaysJson.insert(key, display.toJson());

    QJsonObject json {
        { QStringLiteral("launchAtLogin"), launchAtLogin },
        { QStringLiteral("showInMenuBar"), showInMenuBar },
        { QStringLiteral("showInDock"), showInDock },
        { QStringLiteral("appearance"), rawValue(appearance) },
        { QStringLiteral("showHUD"), showHUD },
        { QStringLiteral("hudSeconds"), hudSeconds },
        { QStringLiteral("keyTarget"), keyTarget.toJson() },
        { QStringLiteral("interceptMediaKeys"), interceptMediaKeys },
        { QStringLiteral("keyStep"), keyStep },
        { QStringLiteral("fineStepDivisor"), fineStepDivisor },
        { QStringLiteral("syncBrightness"), syncBrightness },
        { QStringLiteral("roomLightOn"), roomLightOn },
        { QStringLiteral("roomLightDark"), roomLightDark },
        { QStringLiteral("roomLightBright"), roomLightBright },
        { QStringLiteral("controlHDMIBridge"), controlHDMIBridge },
        { QStringLiteral("restoreAfterWake"), restoreAfterWake },
        { QStringLiteral("restoreDelaySeconds"), restoreDelaySeconds },
        { QStringLiteral("hasSeenWelcome"), hasSeenWelcome },
        { QStringLiteral("reportSendingAllowed"), reportSendingAllowed },
        { QStringLiteral("rememberSettingsWindowPlace"), rememberSettingsWindowPlace },
        { QStringLiteral("rememberOtherWindowPlaces"), rememberOtherWindowPlaces },
        { QStringLiteral("displayLogLocked"), displayLogLocked },
        { QStringLiteral("displayLogUnlockMinutes"), displayLogUnlockMinutes },
        { QStringLiteral("displayLogKeepDays"), displayLogKeepDays },
        { QStringLiteral("darkModeShortcutOn"), darkModeShortcutOn },
        { QStringLiteral("darkModeShortcut"), darkModeShortcut.toJson() },
        { QStringLiteral("displays"), displaysJson },
    };
    // An unset value leaves its key out of the object and is not written as null; the same goes
    // for the location below.
    if (pinnedDisplay)
        json.insert(QStringLiteral("pinnedDisplay"), *pinnedDisplay);
    if (solarLocation)
        json.insert(QStringLiteral("solarLocation"), solarLocation->toJson());
    return json;
}

Decoded<LumivaneSettings> LumivaneSettings::fromJson(const QJsonValue& value)
{
    // Without this test an array or a number would look just like an empty object to the reader.
    if (!value.isObject())
        return DecodeError { {}, QStringLiteral("expected an object") };
    JSONObjectReader reader(value.toObject());
    // Stays untouched as the source of the fallbacks while the other object is filled field by
    // field.
    const LumivaneSettings defaults;
    LumivaneSettings settings;
    // Shorthand for the strict booleans. Others, such as roomLightOn and displayLogLocked, call
    // tolerant() in full, so moving one to this helper changes how it is read.
    const auto boolean = [&reader](const QString& key, bool fallback) {
        return reader.strict(key, fallback, JSONRead::boolean);
    };

    settings.launchAtLogin = boolean(QStringLiteral("launchAtLogin"), defaults.launchAtLogin);
    settings.showInMenuBar = boolean(QStringLiteral("showInMenuBar"), defaults.showInMenuBar);
    settings.showInDock = boolean(QStringLiteral("showInDock"), defaults.showInDock);
    settings.appearance
        = reader.tolerant(QStringLiteral("appearance"), defaults.appearance, appearanceFromJson);
    settings.showHUD = boolean(QStringLiteral("showHUD"), defaults.showHUD);
    // A stored 75 lies outside 0 to 60, so the default is used and not the nearest limit.
    settings.hudSeconds
        = reader.strictWithin(QStringLiteral("hudSeconds"), defaults.hudSeconds, 0.0, maximumHUDSeconds);
    // Read strictly, unlike appearance above, although both take their value from a fixed set of
    // names.
    settings.keyTarget = reader.strict(QStringLiteral("keyTarget"), defaults.keyTarget, KeyTarget::fromJson);
    // Takes no fallback, since the field is optional and toJson() omits the key when it is unset.
    settings.pinnedDisplay = reader.strictOptional(QStringLiteral("pinnedDisplay"), JSONCoding::decodeString);
    settings.interceptMediaKeys = boolean(QStringLiteral("interceptMediaKeys"), defaults.interceptMediaKeys);
    settings.keyStep
        = reader.strictWithin(QStringLiteral("keyStep"), defaults.keyStep, minimumKeyStep, maximumKeyStep);
    settings.fineStepDivisor = reader.strictWithin(QStringLiteral("fineStepDivisor"),
        defaults.fineStepDivisor, minimumFineStepDivisor, maximumFineStepDivisor);
    settings.syncBrightness = boolean(QStringLiteral("syncBrightness"), defaults.syncBrightness);
    settings.roomLightOn
        = reader.tolerant(QStringLiteral("roomLightOn"), defaults.roomLightOn, JSONRead::boolean);
    // The two room light levels go through the clamping read with limits 0 and 1; the other
    // bounded numbers use the within reads.
    settings.roomLightDark
        = reader.tolerantClamped(QStringLiteral("roomLightDark"), defaults.roomLightDark, 0.0, 1.0);
    settings.roomLightBright
        = reader.tolerantClamped(QStringLiteral("roomLightBright"), defaults.roomLightBright, 0.0, 1.0);
    settings.controlHDMIBridge
        = reader.tolerant(QStringLiteral("controlHDMIBridge"), defaults.controlHDMIBridge, JSONRead::boolean);
    settings.restoreAfterWake = boolean(QStringLiteral("restoreAfterWake"), defaults.restoreAfterWake);
    settings.restoreDelaySeconds = reader.strictWithin(
        QStringLiteral("restoreDelaySeconds"), defaults.restoreDelaySeconds, 0.0, maximumRestoreDelaySeconds);
    settings.solarLocation = reader.strictOptional(QStringLiteral("solarLocation"), SolarTimes::fromJson);
    settings.hasSeenWelcome = boolean(QStringLiteral("hasSeenWelcome"), defaults.hasSeenWelcome);
    settings.reportSendingAllowed
        = boolean(QStringLiteral("reportSendingAllowed"), defaults.reportSendingAllowed);
    settings.rememberSettingsWindowPlace
        = boolean(QStringLiteral("rememberSettingsWindowPlace"), defaults.rememberSettingsWindowPlace);
    settings.rememberOtherWindowPlaces
        = boolean(QStringLiteral("rememberOtherWindowPlaces"), defaults.rememberOtherWindowPlaces);
    settings.displayLogLocked
        = reader.tolerant(QStringLiteral("displayLogLocked"), defaults.displayLogLocked, JSONRead::boolean);
    // The braces give the lower limit the same type as the upper one; a plain 0 would be an int.
    settings.displayLogUnlockMinutes = reader.tolerantWithin(QStringLiteral("displayLogUnlockMinutes"),
        defaults.displayLogUnlockMinutes, qint64 { 0 }, maximumUnlockMinutes);
    settings.displayLogKeepDays = reader.tolerantWithin(
        QStringLiteral("displayLogKeepDays"), defaults.displayLogKeepDays, minimumKeepDays, maximumKeepDays);
    settings.darkModeShortcutOn = boolean(QStringLiteral("darkModeShortcutOn"), defaults.darkModeShortcutOn);
    settings.darkModeShortcut
        = reader.strict(QStringLiteral("darkModeShortcut"), defaults.darkModeShortcut, KeyCombo::fromJson);
    // The lambda fits decodeMap(), which also needs the decoder for the entries, to the
    // one-argument form that strict() calls.
    settings.displays = reader.strict(QStringLiteral("displays"), defaults.displays,
        [](const QJsonValue& json) { return decodeMap(json, DisplaySettings::fromJson); });

    // The reads above hand back plain values, so a failure can surface only here, and this has to
    // follow the last of them.
    return reader.finish(std::move(settings));
}

} // namespace Lumivane
