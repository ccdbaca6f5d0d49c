/*
 * Checks which of two shortcut sources is asked first about a key combination, and what happens
 * when a source has no answer. The sources are lambdas, and those whose calls matter note them in
 * a vector, so a test sees who was asked as well as what came back. The last test takes the
 * sources built for the application and checks that the probe handed in is the one that gets
 * called.
 */
#include "Settings/DesktopShortcuts.h"

#include <gtest/gtest.h>
#include <vector>

namespace Lumivane {
namespace {

using ShortcutConflict::DesktopUse;

constexpr KeyCombo lockCombo { 37, KeyCombo::command };

// The first known desktop in the colon-separated text decides, in capitals or not. XFCE:KDE puts
// KDE first because XFCE has no source here, while KDE-like is not a whole entry that matches and
// falls back to GNOME.
TEST(DesktopShortcutsTest, TheRunningDesktopIsAskedFirst)
{
    const struct
    {
        const char* desktop;
        bool kdeFirst;
    } cases[] = {
        { "GNOME", false },
        { "ubuntu:GNOME", false },
        { "KDE", true },
        { "kde", true },
        { "KDE:GNOME", true },
        { "GNOME:KDE", false },
        { "XFCE:KDE", true },
        { "XFCE", false },
        { "", false },
        { "KDE-like", false },
    };
    for (const auto& c : cases) {
        const QString desktop = QString::fromLatin1(c.desktop);
        EXPECT_EQ(DesktopShortcuts::kdeFirst(desktop), c.kdeFirst) << c.desktop;

        // Made anew for each case, so a single entry at the end proves that the second source was
        // not called.
        std::vector<QString> asked;
        const auto source = [&asked](const char* name) -> DesktopShortcuts::Source {
            return [&asked, name](const KeyCombo&) -> std::optional<DesktopUse> {
                asked.push_back(QString::fromLatin1(name));
                return DesktopUse { QString::fromLatin1(name), QStringLiteral("Lock screen") };
            };
        };
        // Both sources would claim the combination and their places in the call stay the same, so
        // only the desktop text can change the result.
        const std::optional<DesktopUse> use
            = DesktopShortcuts::use(lockCombo, desktop, source("GNOME"), source("KDE Plasma"));
        ASSERT_TRUE(use.has_value());
        const QString first = c.kdeFirst ? QStringLiteral("KDE Plasma") : QStringLiteral("GNOME");
        EXPECT_EQ(use->desktop, first) << c.desktop;
        EXPECT_EQ(asked, std::vector<QString> { first }) << "the first claim wins: " << c.desktop;
    }
}

TEST(DesktopShortcutsTest, ADesktopThatCannotAnswerCountsAsFree)
{
    std::vector<QString> asked;
    const DesktopShortcuts::Source unanswered = [&asked](const KeyCombo&) -> std::optional<DesktopUse> {
        asked.push_back(QStringLiteral("unanswered"));
        return std::nullopt;
    };
    const DesktopShortcuts::Source claims = [](const KeyCombo&) -> std::optional<DesktopUse> {
        return DesktopUse { QStringLiteral("GNOME"), QStringLiteral("Lock screen") };
    };

    // The one that cannot answer is passed over, whichever goes first.
    const std::optional<DesktopUse> afterKde = DesktopShortcuts::use(lockCombo, u"KDE", claims, unanswered);
    // KDE is asked first and gives nothing, so the claim comes from the GNOME source.
    ASSERT_TRUE(afterKde.has_value());
    EXPECT_EQ(afterKde->action, QStringLiteral("Lock screen"));
    EXPECT_EQ(asked.size(), 1u);

    EXPECT_FALSE(DesktopShortcuts::use(lockCombo, u"GNOME", unanswered, unanswered).has_value());
    EXPECT_FALSE(DesktopShortcuts::use(lockCombo, u"GNOME", {}, {}).has_value()) << "no source at all";
    // One call from the KDE case and two from the unanswered pair; the empty sources add none.
    EXPECT_EQ(asked.size(), 3u);
}

TEST(DesktopShortcutsTest, TheApplicationsSourcesEndWithTheInjectedProbe)
{
    std::vector<KeyCombo> probed;
    const ShortcutConflict::Sources sources = DesktopShortcuts::sources([&probed](const KeyCombo& combo) {
        probed.push_back(combo);
        return true;
    });
    ASSERT_TRUE(sources.desktopUse);
    ASSERT_TRUE(sources.siblingUse);
    ASSERT_TRUE(sources.takenByAnotherApp);
    EXPECT_TRUE(sources.takenByAnotherApp(lockCombo));
    // One question leads to one probe, with the combination passed on unchanged.
    EXPECT_EQ(probed, std::vector<KeyCombo> { lockCombo });
    // No sibling application is known, so none claims anything.
    EXPECT_FALSE(sources.siblingUse(lockCombo).has_value());
}

} // namespace
} // namespace Lumivane
