/*
 * Tests the reading of KDE's global shortcuts in two steps: a key sequence written as text becomes
 * a stored combination, and a combination is looked up in a kglobalshortcutsrc file to learn which
 * action holds it. The first step runs on a plain table. The second writes its own file to a
 * temporary folder and passes the path along, so the user's real shortcuts play no part.
 */
#include "Settings/KdeGlobalShortcuts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Lumivane {
namespace {

constexpr std::uint64_t ctrl = KeyCombo::control;
constexpr std::uint64_t alt = KeyCombo::option;
constexpr std::uint64_t super = KeyCombo::command;
constexpr std::uint64_t shift = KeyCombo::shift;

TEST(KdeGlobalShortcutsTest, KeySequencesBecomeStoredCombinations)
{
    const struct
    {
        const char* sequence;
        // Empty when the sequence must be refused as a whole: Hyper+D does not become a plain D.
        // Letter case does not matter, as D and d both give key code 2.
        std::optional<KeyCombo> combo;
    } cases[] = {
        { "Meta+Alt+D", KeyCombo(2, super | alt) },
        { "Ctrl+Alt+Shift+Meta+d", KeyCombo(2, ctrl | alt | shift | super) },
        { "Meta+Space", KeyCombo(49, super) },
        { "Alt+Tab", KeyCombo(48, alt) },
        { "Ctrl+Esc", KeyCombo(53, ctrl) },
        { "Ctrl+,", KeyCombo(43, ctrl) },
        { "Meta+F5", KeyCombo(96, super) },
        { "Q", KeyCombo(12, 0) },
        // Keys and modifiers the stored form has no place for.
        { "Meta+Print", std::nullopt },
        { "Hyper+D", std::nullopt },
        { "Ctrl++", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(KdeGlobalShortcuts::combo(QString::fromUtf8(c.sequence)), c.combo) << c.sequence;
}

TEST(KdeGlobalShortcutsTest, OnlyEnabledShortcutsAreReadWithTheirDesktopWords)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("kglobalshortcutsrc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A value holds the keys in force, the default keys and a description, split at commas; a tab
    // separates alternative keys. In "Ctrl+,,none" the first comma is the key itself and the
    // second ends the field.
    file.write("[ksmserver]\n"
               "_k_friendly_name=Session Management\n"
               "Lock Session=Meta+L\tScreensaver,Meta+L\tScreensaver,Lock screen\n"
               "Log Out=none,Ctrl+Alt+Del,Show Logout Prompt\n"
               "\n"
               "[kwin]\n"
               "Window Close=Alt+F4,Alt+F4,Close Window\n"
               "Overview=Meta+W,Meta+W,Toggle Overview, with a comma\n"
               "Expose=Ctrl+F9,Ctrl+F9\n"
               "Switch Window Left=,Meta+Alt+Left,Switch to Window to the Left\n"
               "Show Desktop=Ctrl+,,none,Peek at Desktop\n");
    // Closing writes out the buffered text before use() opens the same path.
    file.close();

    using KdeGlobalShortcuts::use;
    const auto action = [&](const KeyCombo& combo) {
        const auto found = use(combo, path);
        return found ? found->desktop + QStringLiteral(": ") + found->action : QStringLiteral("free");
    };
    EXPECT_EQ(action(KeyCombo(37, super)), QStringLiteral("KDE Plasma: Lock screen"));
    // Only the two key fields are cut off at commas, so a comma in the description survives.
    EXPECT_EQ(action(KeyCombo(13, super)), QStringLiteral("KDE Plasma: Toggle Overview, with a comma"));
    EXPECT_EQ(action(KeyCombo(43, ctrl)), QStringLiteral("KDE Plasma: Peek at Desktop"));
    // Without a description, the shortcut's own name.
    EXPECT_EQ(action(KeyCombo(101, ctrl)), QStringLiteral("KDE Plasma: Expose"));
    // Switched off, or only a default the user did not keep.
    EXPECT_EQ(action(KeyCombo(51, ctrl | alt)), QStringLiteral("free"));
    EXPECT_EQ(action(KeyCombo(2, super | alt)), QStringLiteral("free"));
    EXPECT_EQ(use(KeyCombo(37, super), folder.filePath(QStringLiteral("missing"))), std::nullopt);
}

} // namespace
} // namespace Lumivane
