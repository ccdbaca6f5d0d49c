/*
 * Drives the displays pane without its QML, against simulated monitors and a virtual clock. A test
 * adds monitors, refreshes the model, acts through the pane, and then looks at the cards, the
 * settings, the saved stamp or the values the monitor received. Gates hold a monitor's writes back
 * so that the order of asynchronous work can be observed. Work that finishes later is awaited with
 * runUntil or by processing events.
 */
#include "Settings/DisplaysPane.h"

#include "AppModel/AppModelFixture.h"
#include "Deck/InlineMarkdown.h"
#include "Deck/SavedToast.h"

#include <QSignalSpy>

namespace Lumivane::Testing {
namespace {

constexpr std::uint16_t modelA = 0xA001;
constexpr std::uint16_t modelB = 0xB002;

// Keeps one toast and a pane that is made on first use, so a test can set up its monitors before
// the pane looks at the model.
class DisplaysPaneTest : public AppModelTest
{
protected:
    // The pane goes first, while the model, the toast and the clock it was built on still exist.
    ~DisplaysPaneTest() override
    {
        m_pane.reset();
        // The stamp's hide ends, so that nothing waits when the test ends.
        platform.virtualClock().advance(std::chrono::seconds(2));
        // Handling one event can post another, so a single round might leave work behind.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
    }

    DisplaysPane& pane()
    {
        if (!m_pane)
            m_pane = std::make_unique<DisplaysPane>(model(), toast);
        return *m_pane;
    }
    // The identifiers in the order the cards are drawn, which the tests compare as well as the
    // content.
    QStringList cardKeys()
    {
        QStringList keys;
        for (const auto& card : pane().cards()->cards())
            keys.append(card.first);
        return keys;
    }

    // Declared before the pane, so it is destroyed after it.
    SavedToast toast { platform.virtualClock() };

private:
    std::unique_ptr<DisplaysPane> m_pane;
};

// A display with no stored name gets a general description, and the rule is drawn between rows
// only: with three rows, the first two have one and the third has none.
TEST(DisplaysPaneRemembered, NamesEachDisplayAndRulesAllButTheLast)
{
    DisplaySettings named;
    named.name = QStringLiteral("Studio");
    const std::vector<std::pair<QString, DisplaySettings>> three { { QStringLiteral("10AC-0001-00000001"),
                                                                       named },
        { QStringLiteral("10AC-0002-00000002"), DisplaySettings {} },
        { QStringLiteral("10AC-0003-00000003"), named } };
    const QVariantList rows = DisplaysPane::rememberedRows(three);
    ASSERT_EQ(rows.size(), 3);
    const QStringList names { QStringLiteral("Studio"), QStringLiteral("A display seen before"),
        QStringLiteral("Studio") };
    for (int i = 0; i < 3; ++i) {
        const QVariantMap row = rows[i].toMap();
        EXPECT_EQ(row[QStringLiteral("key")].toString(), three[std::size_t(i)].first);
        EXPECT_EQ(row[QStringLiteral("name")].toString(), names[i]);
        EXPECT_EQ(row[QStringLiteral("ruleAfter")].toBool(), i < 2) << i;
    }
    EXPECT_TRUE(DisplaysPane::rememberedRows({}).isEmpty());
    // A single row is also the last one, so it has no rule, though the same entry had one in the
    // middle of three.
    const QVariantList one = DisplaysPane::rememberedRows({ three[1] });
    ASSERT_EQ(one.size(), 1);
    EXPECT_FALSE(one[0].toMap()[QStringLiteral("ruleAfter")].toBool());
}

// While the write for 0.1 is held, the steps from 0.2 to 0.9 replace one another instead of
// queueing. Once the gate opens only the newest is sent, so the monitor sees 10 and then 90.
TEST_F(DisplaysPaneTest, AFastDragKeepsOneWriteInFlightAndTheLastValueStays)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // Drops what the refresh logged, so that the values compared below come from the drag alone.
    monitors[1]->clearLog();
    const QString key = keyOf(modelA);

    gates[1]->close();
    pane().drag(key, false, 0.1);
    // The first write must have reached the gate before more steps follow; otherwise a later step
    // could replace it and the 10 would not be sent.
    ASSERT_TRUE(runUntil([&] { return gates[1]->waiting() > 0; }));
    for (int step = 2; step <= 9; ++step) {
        pane().drag(key, false, step / 10.0);
        QCoreApplication::processEvents();
        EXPECT_EQ(gates[1]->waiting(), 1) << "one write in flight per display and level";
    }
    gates[1]->open();
    // The level leaves this set only when no write for it is running or waiting, so the log is
    // complete from here on.
    ASSERT_TRUE(runUntil([&] { return model().drainingLevels().empty(); }));
    EXPECT_EQ(setValues(*monitors[1], 0x10), (std::vector<std::uint16_t> { 10, 90 }));
    EXPECT_LE(gates[1]->mostAtOnce(), 1);
    EXPECT_EQ(model().rows()[0].brightness, 0.9);
    EXPECT_FALSE(toast.isVisible()) << "levels show no stamp";
}

TEST_F(DisplaysPaneTest, CheckingTheDisplaysAgainSaysThatItRunsAndWhatItFound)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    EXPECT_EQ(pane().checkNote(), QString());
    pane().recheck();
    // Read right after the call with no events processed, so the note must change before the check
    // itself has finished.
    EXPECT_EQ(pane().checkNote(), QStringLiteral("Checking\u2026"));
    ASSERT_TRUE(runUntil([&] { return pane().checkNote() != QStringLiteral("Checking\u2026"); }));
    EXPECT_EQ(pane().checkNote(), QStringLiteral("Found 1 display"));
}

// A change to one display is reported as changed data for its row, which lets the view keep its
// items. Only a different set of displays resets the list.
TEST_F(DisplaysPaneTest, ACardIsRedrawnInPlaceWhileTheSameDisplaysStay)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    EXPECT_EQ(cardKeys(), (QStringList { keyOf(modelA), keyOf(modelB) }));

    // The spies start after the first refresh, so the filling of the list is not counted.
    QSignalSpy resets(pane().cards(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(pane().cards(), &QAbstractItemModel::dataChanged);
    pane().setExcluded(keyOf(modelB), true);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(pane().cards()->cards()[1].second[QStringLiteral("excluded")].toBool());
    EXPECT_TRUE(toast.isVisible());

    // With one display gone the list no longer matches, and this is the one reset expected.
    unplug(1);
    refresh(true);
    EXPECT_EQ(cardKeys(), (QStringList { keyOf(modelB) }));
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(DisplaysPaneTest, ForgettingAConnectedDisplayChangesNothingAndShowsNoStamp)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    addMonitor(2, QStringLiteral("DP-2"), modelB, QStringLiteral("Monitor B"));
    refresh();
    // Gives the display a stored setting, so that there is something that could be forgotten.
    pane().setExcluded(keyOf(modelA), true);
    // Excluding the display showed the stamp. It has to be gone before forget is called, or the
    // check for no stamp would fail for the wrong reason.
    platform.virtualClock().advance(std::chrono::seconds(2));
    QCoreApplication::processEvents();
    ASSERT_FALSE(toast.isVisible());

    const LumivaneSettings before = model().settings();
    pane().forget(keyOf(modelA));
    EXPECT_EQ(model().settings(), before);
    EXPECT_FALSE(toast.isVisible());

    // The same call works once the display is unplugged. Monitor B is still connected, so A is the
    // only one listed as remembered.
    unplug(1);
    refresh(true);
    const QVariantList remembered = pane().remembered();
    ASSERT_EQ(remembered.size(), 1);
    EXPECT_EQ(remembered[0].toMap()[QStringLiteral("key")].toString(), keyOf(modelA));
    pane().forget(keyOf(modelA));
    EXPECT_TRUE(pane().remembered().isEmpty());
    EXPECT_TRUE(toast.isVisible());
}

TEST_F(DisplaysPaneTest, TheRemedyIsStyledAndItsTextEscaped)
{
    // Built by hand and given straight to card(), so no monitor needs to be connected.
    DisplayRow row;
    row.identity = { 0x10AC, modelA, 1, QStringLiteral("A<B>"), false, 0 };
    row.capability.state = Capability::State::ddcDisabled;
    row.capability.explanation = QStringLiteral("It does not answer.");
    row.capability.remedy = QStringLiteral("Turn **DDC/CI** on in A<B>'s menu.\n• Then check again.");
    const QVariantMap card = pane().card(row);
    EXPECT_TRUE(card[QStringLiteral("remedyShown")].toBool());
    EXPECT_EQ(
        card[QStringLiteral("remedy")].toString(), InlineMarkdown::toStyledText(*row.capability.remedy));
    EXPECT_TRUE(card[QStringLiteral("remedy")].toString().contains(QStringLiteral("<b>DDC/CI</b>")));
    // The angle brackets belong to the text and must come out as entities, while the asterisks
    // become real bold tags.
    EXPECT_TRUE(card[QStringLiteral("remedy")].toString().contains(QStringLiteral("A&lt;B&gt;")));
    EXPECT_FALSE(card[QStringLiteral("levels")].toBool());
    // With no reading and no dimming there is no level to show, and the value is left invalid
    // instead of zero.
    EXPECT_FALSE(card[QStringLiteral("brightness")].isValid());

    LumivaneSettings settings = model().settings();
    // Only the settings change. The row is the same as before, so the difference in the second
    // card comes from the allowance stored under its identifier.
    settings.update(row.id(), [](DisplaySettings& d) { d.allowSoftwareDimming = true; });
    model().setSettings(settings);
    const QVariantMap dimmed = pane().card(row);
    EXPECT_TRUE(dimmed[QStringLiteral("levels")].toBool());
    EXPECT_EQ(dimmed[QStringLiteral("brightness")].toDouble(), 1.0);
    EXPECT_TRUE(dimmed[QStringLiteral("dimmingNote")].toBool());
}

TEST_F(DisplaysPaneTest, TheSyncAndAfterSleepSwitchesWriteThroughTheSettings)
{
    pane().setSyncBrightness(true);
    EXPECT_TRUE(model().settings().syncBrightness);
    EXPECT_TRUE(pane().syncBrightness());
    // Sync alone does not bring up the note; it also needs room light to be following.
    EXPECT_FALSE(pane().showsSyncNote()) << "room light is not following";
    pane().setRestoreAfterWake(false);
    EXPECT_FALSE(model().settings().restoreAfterWake);
    EXPECT_TRUE(toast.isVisible());
}

TEST_F(DisplaysPaneTest, ShowingThePaneReadsTheInputsOfEachDisplayThatCanSwitch)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    // Fetches the card anew on each call, because the inputs arrive later and a kept copy would
    // still say that it is asking.
    const auto card = [&] { return pane().cards()->cards().at(0).second; };
    ASSERT_TRUE(card()[QStringLiteral("inputShown")].toBool());
    EXPECT_TRUE(card()[QStringLiteral("inputAsking")].toBool());
    EXPECT_TRUE(model().inputStates().empty()) << "nothing is read before the pane shows";

    pane().appear();
    ASSERT_TRUE(runUntil([&] { return model().inputStates().count(keyOf(modelA)) == 1; }));
    // The model can have the inputs before the card is redrawn, so pending events run first.
    QCoreApplication::processEvents();
    EXPECT_FALSE(card()[QStringLiteral("inputAsking")].toBool());
    EXPECT_FALSE(card()[QStringLiteral("inputListNote")].toString().isEmpty());
    EXPECT_FALSE(card()[QStringLiteral("inputChoices")].toList().isEmpty());
}

TEST_F(DisplaysPaneTest, TheSyncNoteShowsOnlyWhileRoomLightIsFollowing)
{
    addMonitor(1, QStringLiteral("DP-1"), modelA, QStringLiteral("Monitor A"));
    refresh();
    platform.simulatedLightSensor().setSourceCount(1);
    // One source with one sensor at 120 lux, the number the read-out must start with.
    platform.simulatedLightSensor().setSensors(0, { { QStringLiteral("als"), 120.0 } });
    pane().setSyncBrightness(true);
    EXPECT_FALSE(pane().showsSyncNote());

    pane().roomLight()->setOn(true);
    // Switching it on only starts the process; the state becomes following after events have run.
    ASSERT_TRUE(
        runUntil([&] { return model().roomLightStatus().state == RoomLightStatus::State::following; }));
    EXPECT_TRUE(pane().showsSyncNote());
    EXPECT_TRUE(pane().roomLight()->readoutText().startsWith(QStringLiteral("120 LUX · ")));

    // Turning room light off hides the note and empties the read-out but leaves the sync setting
    // as the user chose it.
    pane().roomLight()->setOn(false);
    EXPECT_TRUE(model().settings().syncBrightness);
    EXPECT_FALSE(pane().showsSyncNote());
    EXPECT_EQ(pane().roomLight()->readoutText(), QString());
}

} // namespace
} // namespace Lumivane::Testing
