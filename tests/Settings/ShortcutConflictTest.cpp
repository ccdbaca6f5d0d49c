/*
 * Checks who is named when a shortcut is already in use. reason() considers the application's own
 * keys first, then the desktop, the sibling applications and last any other application, and
 * returns the message for the first claim, or nullopt when the combination is free. The lookup in
 * sibling settings is tested separately: holds() searches a JSON value for the combination, and
 * siblingUse() looks for it in the settings.json of the named folders under a configuration
 * directory.
 */
#include "Settings/ShortcutConflict.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

using namespace ShortcutConflict;

// Ctrl+Alt+Super+D.
constexpr KeyCombo combo { 2, KeyCombo::control | KeyCombo::option | KeyCombo::command };

// Yields an object or an array, whichever the text has at its top level. Text that does not parse
// comes back as an empty array, which holds no combination.
QJsonValue json(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

TEST(ShortcutConflictTest, TheFirstSourceThatClaimsTheCombinationAnswers)
{
    // Each helper builds a source that gives one fixed answer for whatever combination it is asked
    // about. The answer is captured by copy because the returned lambda outlives the helper's
    // parameter.
    const auto desktop = [](std::optional<DesktopUse> use) { return [use](const KeyCombo&) { return use; }; };
    const auto sibling = [](std::optional<QString> app) { return [app](const KeyCombo&) { return app; }; };
    const auto taken = [](bool yes) { return [yes](const KeyCombo&) { return yes; }; };
    const struct
    {
        // Filled in the order desktop, sibling, other application. In the first row all three
        // claim the combination and only GNOME may appear in the text. An empty action drops the
        // "for" part of the sentence, and an empty desktop name turns into "Your desktop".
        Sources sources;
        std::optional<QString> reason;
    } cases[] = {
        { { desktop(DesktopUse { "GNOME", "Lock screen" }), sibling("Tidewell"), taken(true) },
            QStringLiteral("GNOME already uses Ctrl+Alt+Super+D for Lock screen. Press another.") },
        { { desktop(DesktopUse { "KDE Plasma", {} }), {}, {} },
            QStringLiteral("KDE Plasma already uses Ctrl+Alt+Super+D. Press another.") },
        { { desktop(DesktopUse {}), {}, {} },
            QStringLiteral("Your desktop already uses Ctrl+Alt+Super+D. Press another.") },
        { { desktop(std::nullopt), sibling("Tidewell"), taken(true) },
            QStringLiteral("Tidewell already uses Ctrl+Alt+Super+D. Press another.") },
        { { desktop(std::nullopt), sibling(std::nullopt), taken(true) },
            QStringLiteral("Another app on this computer already uses Ctrl+Alt+Super+D. Press another.") },
        { { desktop(std::nullopt), sibling(std::nullopt), taken(false) }, std::nullopt },
        // A source that is not there is not asked.
        { {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(reason(combo, c.sources), c.reason)
            << c.reason.value_or(QStringLiteral("free")).toStdString();
}

// The keys the panel and the Settings window answer are the application's own: taken for the whole desktop
// they would stop working there, and the panel would show the same caps on two rows.
TEST(ShortcutConflictTest, TheApplicationsOwnKeysAreRefusedBeforeAnySourceIsAsked)
{
    constexpr std::uint16_t qKey = 12;
    constexpr std::uint16_t commaKey = 43;
    const QString quit
        = QStringLiteral("Lumivane already uses Ctrl+Q for \u201CQuit Lumivane\u201D. Press another.");
    const QString settings
        = QStringLiteral("Lumivane already uses Ctrl+Comma for \u201CSettings\u201D. Press another.");
    // If a source were asked first, the message would name GNOME. Getting the same text with these
    // claims as with no sources shows that the application's own keys are decided earlier.
    const Sources claimsAll { .desktopUse =
                                  [](const KeyCombo&) {
                                      return std::optional(DesktopUse { "GNOME", "Lock screen" });
                                  },
        .siblingUse = [](const KeyCombo&) { return std::optional<QString>("Tidewell"); },
        .takenByAnotherApp = [](const KeyCombo&) { return true; } };
    const struct
    {
        // Several rows expect the same text or none, so a failure needs this name to tell them
        // apart.
        const char* name;
        KeyCombo combo;
        Sources sources;
        std::optional<QString> reason;
    } cases[] = {
        { "Ctrl+Q, no sources", { qKey, KeyCombo::control }, {}, quit },
        { "Ctrl+Q, every source claims it", { qKey, KeyCombo::control }, claimsAll, quit },
        { "Ctrl+,", { commaKey, KeyCombo::control }, {}, settings },
        { "Ctrl+, with the desktop's claim", { commaKey, KeyCombo::control }, claimsAll, settings },
        // Other modifiers make other keys.
        { "Ctrl+Shift+Q", { qKey, KeyCombo::control | KeyCombo::shift }, {}, std::nullopt },
        { "Ctrl+Alt+Q", { qKey, KeyCombo::control | KeyCombo::option }, {}, std::nullopt },
        { "Super+Q", { qKey, KeyCombo::command }, {}, std::nullopt },
        { "Ctrl+Alt+,", { commaKey, KeyCombo::control | KeyCombo::option }, {}, std::nullopt },
        { "Ctrl+W", { 13, KeyCombo::control }, {}, std::nullopt },
        { "the default shortcut", combo, {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(reason(c.combo, c.sources), c.reason) << c.name;
}

TEST(ShortcutConflictTest, ASiblingsSettingsHoldTheCombinationAtAnyDepth)
{
    // 1835008 is 0x1C0000, the Ctrl, Alt and Super bits of combo. 1900552 adds 0x10008, which must
    // be masked away, while 1703936 is 0x1A0000, with 0x20000 for Shift where Ctrl has 0x40000.
    // The negative number has to be refused before any masking: in two's complement, -262144 has
    // exactly the modifier bits 0x1C0000 and would match. A key code of 2.0 equals 2, but 2.5 and
    // numbers written as strings do not count.
    const struct
    {
        const char* json;
        bool held;
    } cases[] = {
        { R"({"keyCode": 2, "modifiers": 1835008})", true },
        // Nested in an array inside an object; lock and device bits besides the modifiers.
        { R"({"shortcuts": {"list": [{"x": 1}, {"keyCode": 2, "modifiers": 1900552}]}})", true },
        { R"([[{"keyCode": 2.0, "modifiers": 1835008}]])", true },
        { R"({"keyCode": 2, "modifiers": 1703936})", false }, // Shift in place of Ctrl
        { R"({"keyCode": 3, "modifiers": 1835008})", false },
        { R"({"keyCode": "2", "modifiers": 1835008})", false },
        { R"({"keyCode": 2, "modifiers": "1835008"})", false },
        { R"({"keyCode": 2.5, "modifiers": 1835008})", false },
        { R"({"keyCode": 2, "modifiers": -262144})", false },
        { R"({"keyCode": 2})", false },
        { R"([1, "two", null, true])", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(holds(json(c.json), combo), c.held) << c.json;
    // json() returns only objects and arrays, so a bare number is built directly. It has no
    // members to compare and must simply give false.
    EXPECT_FALSE(holds(QJsonValue(2), combo));
}

TEST(ShortcutConflictTest, TheEarliestSiblingThatHoldsItIsNamedAndBrokenFilesArePassedOver)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const auto write = [&](const QString& app, const QByteArray& content) {
        ASSERT_TRUE(QDir(config.path()).mkpath(app));
        QFile file(QDir(config.path()).filePath(app + QStringLiteral("/settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when the lambda returns and the QFile is destroyed, so the content is
        // on disk before siblingUse() reads it.
        file.write(content);
    };
    const QByteArray holding = R"({"darkModeShortcut": {"keyCode": 2, "modifiers": 1835008}})";
    write(QStringLiteral("Lumivane"), holding);
    write(QStringLiteral("Broken"), "{ not json");
    write(QStringLiteral("Tidewell"), holding);
    write(QStringLiteral("Harbourlight"), holding);

    // The order of this list decides the answer. Lumivane holds the combination but is skipped,
    // Missing has no folder and Broken does not parse, so Tidewell is named ahead of Harbourlight,
    // which holds it too.
    const QStringList apps { "Lumivane", "Missing", "Broken", "Tidewell", "Harbourlight" };
    EXPECT_EQ(siblingUse(combo, config.path(), apps), QStringLiteral("Tidewell"));
    EXPECT_EQ(siblingUse(KeyCombo(3, KeyCombo::command), config.path(), apps), std::nullopt);
    // This product's own settings never count.
    EXPECT_EQ(siblingUse(combo, config.path(), { "Lumivane" }), std::nullopt);
    // Tidewell and Harbourlight still hold the combination on disk, so this stays empty only while
    // siblingApps() names neither of them.
    EXPECT_EQ(siblingUse(combo, config.path(), siblingApps()), std::nullopt);
}

} // namespace
} // namespace Lumivane
