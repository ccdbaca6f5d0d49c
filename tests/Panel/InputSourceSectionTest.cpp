/*
 * Feeds InputSourceSection::of a menu state, a display row, stored settings and a command, and
 * checks the fields it returns as plain values. An absent menu state stands for inputs that have
 * not been read yet; a present one says whether the monitor listed them itself.
 */
#include "Panel/InputSourceSection.h"

#include <gtest/gtest.h>

namespace Lumivane {
namespace {

// Only the vendor varies between rows. The screen name differs from the EDID name, so a note that
// says Desk shows that the screen name was used.
DisplayRow rowOf(std::uint32_t vendor)
{
    DisplayRow row;
    row.identity = { vendor, 0x5B2A, 7, QStringLiteral("EDID Name"), false, 0 };
    row.screenName = QStringLiteral("Desk");
    return row;
}

TEST(InputSourceSection, AsksTheMonitorBeforeTheFirstReadAndShowsNoListNote)
{
    const InputSourceSection section
        = InputSourceSection::of(std::nullopt, rowOf(0x10AC), DisplaySettings {}, InputCommand::standard);
    EXPECT_TRUE(section.asking);
    EXPECT_TRUE(section.listNote.isEmpty());
    EXPECT_EQ(InputSourceSection::askingText(), QStringLiteral("Asking the monitor…"));
}

TEST(InputSourceSection, TheListNoteSaysWhereTheInputsCameFrom)
{
    for (const bool listed : { true, false }) {
        InputMenu::State state;
        state.listed = listed;
        const InputSourceSection section
            = InputSourceSection::of(state, rowOf(0x10AC), DisplaySettings {}, InputCommand::standard);
        EXPECT_FALSE(section.asking);
        EXPECT_EQ(section.listNote,
            listed ? QStringLiteral("The sources Desk lists.")
                   : QStringLiteral("The usual sources. Desk doesn't list its own."));
    }
}

TEST(InputSourceSection, TheCommandsRowIsForLGAndForAStoredCommand)
{
    struct Case
    {
        std::uint32_t vendor;
        std::optional<InputCommand> stored;
        bool shown;
    };
    // The row shows if the vendor is LG or if a command is stored. Whether one is stored counts,
    // not which: 0x10AC shows the row even with the standard command stored.
    for (const Case& c : {
             Case { InputSource::lgVendor, std::nullopt, true },
             Case { InputSource::lgVendor, InputCommand::standard, true },
             Case { 0x10AC, std::nullopt, false },
             Case { 0x10AC, InputCommand::lg, true },
             Case { 0x10AC, InputCommand::standard, true },
         }) {
        DisplaySettings settings;
        settings.inputCommand = c.stored;
        const InputSourceSection section
            = InputSourceSection::of(InputMenu::State {}, rowOf(c.vendor), settings, InputCommand::lg);
        EXPECT_EQ(section.commands, c.shown) << c.vendor;
        // The command comes from the last argument: the two cases that store standard still get
        // lg.
        EXPECT_EQ(section.command, InputCommand::lg);
    }
}

TEST(InputSourceSection, TheMenuSwitchShowsTheStoredFlag)
{
    for (const bool on : { true, false }) {
        DisplaySettings settings;
        settings.showInputInMenu = on;
        EXPECT_EQ(
            InputSourceSection::of(std::nullopt, rowOf(0x10AC), settings, InputCommand::standard).showInMenu,
            on);
    }
}

} // namespace
} // namespace Lumivane
