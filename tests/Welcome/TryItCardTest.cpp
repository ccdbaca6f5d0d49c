/*
 * Checks that a try-it card's remedy leaves out the advice to dim in software once that display's
 * settings allow it, and keeps the other advice.
 */
#include "Welcome/TryItCard.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

TEST(TryItCardTest, ADisplayDimmedInSoftwareIsNotAdvisedToBe)
{
    DisplayRow row;
    row.identity.name = QStringLiteral("Office 24");
    row.capability = Capability::unreachable(QStringLiteral("no answer"));
    // Both cases lean on this: if the capability's own remedy did not name the option, the dimmed
    // case would pass with nothing left out.
    ASSERT_TRUE(row.capability.remedy->contains(QStringLiteral("Dim in Software")));

    const struct
    {
        bool dimmed;
        bool advised;
    } cases[] = { { false, true }, { true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dimmed);
        LumivaneSettings settings;
        DisplaySettings display;
        display.allowSoftwareDimming = c.dimmed;
        // The display's settings are stored under the row's id.
        settings.displays[row.id()] = display;
        const QList<TryItCard> cards = TryItCard::of({ row }, settings);
        ASSERT_EQ(cards.size(), 1);
        const QString remedy = cards.constFirst().remedy;
        EXPECT_EQ(remedy.contains(QStringLiteral("Dim in Software")), c.advised);
        // The rest of the way out stays, whole sentences.
        EXPECT_TRUE(remedy.contains(QStringLiteral("Plug the monitor straight into the computer")));
        EXPECT_TRUE(remedy.contains(QStringLiteral("carry DDC/CI.")));
    }
}

} // namespace
} // namespace Lumivane
