/*
 * Checks when PanelState lets go of a tapped preset and how it reports the key grant. showing()
 * returns a number for that showing, and refreshFinished() drops the tap only when it is given the
 * number of the showing still open. The last test feeds a run of grant readings and counts the
 * signals they raise.
 */
#include "Panel/PanelState.h"

#include <gtest/gtest.h>

using namespace Lumivane;

TEST(PanelStateTest, TapStaysLitUntilTheShowingsRefreshReturns)
{
    PanelState state(true);
    const quint64 first = state.showing();
    const QUuid preset = QUuid::createUuid();
    state.tapped(preset);
    EXPECT_EQ(state.applied(), preset);
    state.refreshFinished(first);
    EXPECT_EQ(state.applied(), std::nullopt);
}

TEST(PanelStateTest, RefreshOfAnEarlierShowingCountsForNothing)
{
    PanelState state(true);
    const quint64 first = state.showing();
    state.hiding();
    const quint64 second = state.showing();
    const QUuid preset = QUuid::createUuid();
    state.tapped(preset);
    state.refreshFinished(first);
    EXPECT_EQ(state.applied(), preset) << "the cancelled refresh returned late";
    state.refreshFinished(second);
    EXPECT_EQ(state.applied(), std::nullopt);
}

TEST(PanelStateTest, RefreshReturningAfterHidingKeepsTheTap)
{
    PanelState state(true);
    const quint64 first = state.showing();
    const QUuid preset = QUuid::createUuid();
    state.tapped(preset);
    state.hiding();
    state.refreshFinished(first);
    EXPECT_EQ(state.applied(), preset);
}

TEST(PanelStateTest, GrantAnnouncedOnceOnArrival)
{
    PanelState state(false);
    int arrivals = 0;
    int changes = 0;
    QObject::connect(&state, &PanelState::grantArrived, [&] { ++arrivals; });
    QObject::connect(&state, &PanelState::keysGrantedChanged, [&] { ++changes; });
    // Starting from false, the value flips at the third, fifth and seventh readings, which makes
    // three changes. Two of those, the third and the seventh, go to true and count as arrivals.
    for (const bool reading : { false, false, true, true, false, false, true })
        state.grantRead(reading);
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(state.keysGranted());
}
