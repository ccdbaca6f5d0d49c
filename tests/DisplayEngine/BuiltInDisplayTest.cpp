/*
 * Checks how BuiltInDisplay passes brightness to and from a backlight service, using
 * SimulatedBacklight in its place. Sets travel from the display to the service and are then
 * announced, while outside changes travel back as notices to the handler given to
 * observeChanges(). The fixture shares one backlight and one display between the helper and the
 * tests, and tests switch single service abilities off to see what the display then reports.
 */
#include "DisplayEngine/BuiltInDisplay.h"

#include "Platform/Simulated/SimulatedBacklight.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

using namespace Lumivane;

namespace {

constexpr std::uint32_t panel = 1;
constexpr std::uint32_t otherPanel = 2;

using Notices = std::vector<std::pair<std::uint32_t, double>>;

class BuiltInDisplayTest : public testing::Test
{
protected:
    BuiltInDisplayTest()
    {
        backlight.addPanel(panel, 0.5f);
        backlight.addPanel(otherPanel, 0.25f);
    }

    // The handler keeps a reference to the vector, so the vector must stay alive for as long as
    // notices can still be delivered.
    BuiltInDisplay::ChangeHandler recordInto(Notices& notices)
    {
        return [&notices](std::uint32_t displayID, double level) { notices.emplace_back(displayID, level); };
    }

    // Declared before the display that is built on it, so it is also destroyed after it.
    SimulatedBacklight backlight;
    BuiltInDisplay display { backlight };
};

TEST_F(BuiltInDisplayTest, SetClampsThenAnnouncesTheValueSet)
{
    const struct
    {
        double requested;
        float passed;
    } cases[] = {
        { 1.7, 1.0f },
        { -0.2, 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { std::numeric_limits<double>::infinity(), 1.0f },
        { 0.35, 0.35f },
    };
    // A new backlight for each case keeps its logs to a single entry. Asking for 1.7 must log 1.0f
    // both as request and as announcement, so other listeners hear the clamped value and not the
    // one asked for. NaN becomes 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        SimulatedBacklight fresh;
        fresh.addPanel(panel, 0.5f);
        EXPECT_TRUE(BuiltInDisplay(fresh).setBrightness(c.requested, panel));
        const std::vector<std::pair<std::uint32_t, float>> expected { { panel, c.passed } };
        EXPECT_EQ(fresh.setRequests(), expected);
        EXPECT_EQ(fresh.announcements(), expected);
        EXPECT_EQ(fresh.panelLevel(panel), c.passed);
    }
}

TEST_F(BuiltInDisplayTest, RefusedOrUnannouncedSets)
{
    // A refused set must not be announced, or listeners would be told of a level the panel never
    // took.
    backlight.setSetFails(panel, true);
    EXPECT_FALSE(display.setBrightness(0.8, panel));
    EXPECT_TRUE(backlight.announcements().empty());

    // A service without a way to announce still sets.
    backlight.setSetFails(panel, false);
    backlight.setAnnounces(false);
    EXPECT_TRUE(display.setBrightness(0.8, panel));
    EXPECT_EQ(backlight.panelLevel(panel), 0.8f);
    EXPECT_TRUE(backlight.announcements().empty());
}

TEST_F(BuiltInDisplayTest, CanChangeFollowsTheServiceAndDefaultsToYes)
{
    // No answer from the service is different from a no: nullopt counts as changeable, false does
    // not.
    const struct
    {
        std::optional<bool> serviceAnswer;
        bool expected;
    } cases[] = { { true, true }, { false, false }, { std::nullopt, true } };
    for (const auto& c : cases) {
        backlight.setCanChange(panel, c.serviceAnswer);
        EXPECT_EQ(display.canChangeBrightness(panel), c.expected);
    }
}

TEST_F(BuiltInDisplayTest, ReadsAreWidenedAndNotClamped)
{
    // 1.25 is exact in both float and double, so the comparison needs no tolerance. It lies above
    // 1 to show that reads skip the clamping that sets go through.
    backlight.addPanel(panel, 1.25f);
    EXPECT_EQ(display.brightness(panel), 1.25);
    backlight.setReadFails(panel, true);
    EXPECT_EQ(display.brightness(panel), std::nullopt);
}

TEST_F(BuiltInDisplayTest, WithoutTheServiceEverythingIsQuiet)
{
    backlight.setAvailable(false);
    EXPECT_FALSE(display.isAvailable());
    // The default of yes applies only to a service that is there but gives no answer. With no
    // service at all the result is no.
    EXPECT_FALSE(display.canChangeBrightness(panel));
    EXPECT_EQ(display.brightness(panel), std::nullopt);
    EXPECT_FALSE(display.setBrightness(0.5, panel));
    EXPECT_TRUE(backlight.setRequests().empty());
}

TEST_F(BuiltInDisplayTest, EachObservationReplacesTheLastOne)
{
    Notices first;
    Notices second;
    display.observeChanges({ panel, otherPanel }, recordInto(first));
    EXPECT_TRUE(backlight.changeFromOutside(panel, 0.75f));

    display.observeChanges({ otherPanel }, recordInto(second));
    EXPECT_EQ(backlight.registeredDisplays(), std::vector<std::uint32_t> { otherPanel });
    // False means that the panel has no registration left, so the 0.1 reaches neither vector.
    EXPECT_FALSE(backlight.changeFromOutside(panel, 0.1f));
    EXPECT_TRUE(backlight.changeFromOutside(otherPanel, 0.5f));

    EXPECT_EQ(first, (Notices { { panel, 0.75 } }));
    EXPECT_EQ(second, (Notices { { otherPanel, 0.5 } }));

    // An empty list drops every registration but still installs the handler.
    Notices third;
    display.observeChanges({}, recordInto(third));
    EXPECT_TRUE(backlight.registeredDisplays().empty());
    EXPECT_FALSE(backlight.changeFromOutside(otherPanel, 0.2f));
    EXPECT_TRUE(third.empty());
}

TEST_F(BuiltInDisplayTest, CopiesShareOneRegistration)
{
    Notices notices;
    display.observeChanges({ panel }, recordInto(notices));
    const BuiltInDisplay copy = display;
    // Copies share their observation state: an empty list given to the copy also removes the
    // registration made through the original.
    copy.observeChanges({}, {});
    EXPECT_TRUE(backlight.registeredDisplays().empty());
}

TEST_F(BuiltInDisplayTest, WithoutChangeNoticesTheEarlierObservationStays)
{
    Notices earlier;
    Notices later;
    display.observeChanges({ panel }, recordInto(earlier));
    backlight.setChangeNoticesAvailable(false);
    display.observeChanges({ otherPanel }, recordInto(later));

    // With notices unavailable the second call changes nothing. Both the registration and the
    // first handler stay, so the 0.3 lands in the earlier vector.
    EXPECT_EQ(backlight.registeredDisplays(), std::vector<std::uint32_t> { panel });
    backlight.changeFromOutside(panel, 0.3f);
    EXPECT_EQ(earlier.size(), 1u);
    EXPECT_TRUE(later.empty());
}

TEST_F(BuiltInDisplayTest, AFailedRegistrationIsLeftOut)
{
    backlight.setRegistrationFails(otherPanel, true);
    Notices notices;
    // The failing panel comes first in the list, which shows that a failure does not stop the
    // panels after it from being registered.
    display.observeChanges({ otherPanel, panel }, recordInto(notices));
    EXPECT_EQ(backlight.registeredDisplays(), std::vector<std::uint32_t> { panel });
}

TEST_F(BuiltInDisplayTest, OnlyANumericValueReachesTheHandler)
{
    Notices notices;
    display.observeChanges({ panel }, recordInto(notices));

    // Several of these would pass a mere conversion: QVariant turns the string "0.5" into 0.5 and
    // true into 1. The type itself therefore has to be checked, and the number must also be
    // finite.
    const QVariantMap ignored[] = {
        {},
        { { QStringLiteral("level"), 0.5 } },
        { { QStringLiteral("value"), QStringLiteral("0.5") } },
        { { QStringLiteral("value"), true } },
        { { QStringLiteral("value"), QVariant() } },
        { { QStringLiteral("value"), QVariantList { 0.5 } } },
        { { QStringLiteral("value"), std::numeric_limits<double>::quiet_NaN() } },
        { { QStringLiteral("value"), std::numeric_limits<double>::infinity() } },
    };
    // True shows that the notice was delivered, so it is the display that drops it and not the
    // simulation.
    for (const QVariantMap& details : ignored)
        EXPECT_TRUE(backlight.postNotice(panel, details));
    EXPECT_TRUE(notices.empty());

    // An int and a float count as numbers too, and 1.5 arrives as it is, since notices are not
    // clamped.
    backlight.postNotice(panel, { { QStringLiteral("value"), 1 } });
    backlight.postNotice(panel, { { QStringLiteral("value"), 0.25f } });
    backlight.postNotice(panel, { { QStringLiteral("value"), 1.5 } });
    EXPECT_EQ(notices, (Notices { { panel, 1.0 }, { panel, 0.25 }, { panel, 1.5 } }));
}

TEST_F(BuiltInDisplayTest, NoticesFromAnotherThreadReachTheHandler)
{
    Notices notices;
    display.observeChanges({ panel }, recordInto(notices));
    std::thread service([this] { backlight.changeFromOutside(panel, 0.6f); });
    // No event loop runs here, so the handler must have been called by the time the thread ends.
    // Joining also makes it sound to read the vector from this thread.
    service.join();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(notices.front().second), 0.6f);
}

TEST_F(BuiltInDisplayTest, NoticesStopWhenEveryHandleIsGone)
{
    Notices notices;
    {
        BuiltInDisplay shortLived(backlight);
        shortLived.observeChanges({ panel }, recordInto(notices));
    }
    // The service still has its registration and accepts the change, but with the last handle gone
    // the handler is no longer called.
    EXPECT_TRUE(backlight.changeFromOutside(panel, 0.6f));
    EXPECT_TRUE(notices.empty());
}

} // namespace
