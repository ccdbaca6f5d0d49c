/*
 * Checks the input source menu of a display: its entries, which one is selected, and whether a
 * pick leads to a switch. A current input missing from the list is put in front, so the selection
 * has an entry to point at. The later tests cover the choice between the standard command and LG's
 * own, including when the row shows and what is worth storing.
 */
#include "Panel/InputMenu.h"

#include <gtest/gtest.h>

using namespace Lumivane;

namespace {

// Offers inputs 0x11 and 0x12, whatever the current one is. Passing another code, or none, is how
// the tests reach the added first entry.
InputMenu::State listing(
    std::optional<InputSource::Code> current, InputCommand command = InputCommand::standard)
{
    InputMenu::State state;
    state.choices = { InputSource::named(0x11, command), InputSource::named(0x12, command) };
    state.current = current;
    state.listed = true;
    state.command = command;
    return state;
}

// Reduces the entries to their codes, so order and additions can be compared without names and
// symbols.
QList<InputSource::Code> values(const QList<InputMenu::Choice>& choices)
{
    QList<InputSource::Code> codes;
    for (const InputMenu::Choice& choice : choices)
        codes.append(choice.value);
    return codes;
}

} // namespace

TEST(InputMenuTest, Choices)
{
    struct Case
    {
        const char* what;
        std::optional<InputSource::Code> current;
        QList<InputSource::Code> values;
        InputSource::Code selection;
    };
    // 0xFFFF stands for "no current input". It and an unlisted code such as 0x0F go in front of
    // the two choices; a listed current input adds nothing.
    const QList<Case> cases {
        { "current listed", 0x12, { 0x11, 0x12 }, 0x12 },
        { "no current input", std::nullopt, { 0xFFFF, 0x11, 0x12 }, 0xFFFF },
        { "current missing from the list", 0x0F, { 0x0F, 0x11, 0x12 }, 0x0F },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InputMenu::State state = listing(c.current);
        EXPECT_EQ(values(InputMenu::choices(state)), c.values);
        EXPECT_EQ(InputMenu::selection(state), c.selection);
    }
}

TEST(InputMenuTest, FirstEntryTexts)
{
    const QList<InputMenu::Choice> none = InputMenu::choices(listing(std::nullopt));
    EXPECT_EQ(none.first(), (InputMenu::Choice { 0xFFFF, "Not reported", "questionmark.circle" }));

    // An unlisted input keeps its usual name but gets the question mark, which sets it apart from
    // the listed entries with their own symbols.
    const QList<InputMenu::Choice> unlisted = InputMenu::choices(listing(0x0F));
    EXPECT_EQ(unlisted.first(),
        (InputMenu::Choice {
            0x0F, InputSource::named(0x0F, InputCommand::standard).name, "questionmark.circle" }));

    const InputSource listed = InputSource::named(0x11, InputCommand::standard);
    // Index 1, because the unlisted current input has taken the first place.
    EXPECT_EQ(unlisted.at(1), (InputMenu::Choice { 0x11, listed.name, listed.symbol() }));
}

TEST(InputMenuTest, PickingSwitchesOnlyToAnotherInput)
{
    struct Case
    {
        std::optional<InputSource::Code> current;
        InputSource::Code picked;
        std::optional<InputSource::Code> switchTo;
    };
    // No switch follows when the pick is the current input or the 0xFFFF entry. The last case
    // matters because 0xFFFF differs from 0x0F, so comparing with the current input would not be
    // enough.
    const QList<Case> cases {
        { 0x11, 0x12, 0x12 },
        { 0x11, 0x11, std::nullopt },
        { std::nullopt, 0xFFFF, std::nullopt },
        { std::nullopt, 0x11, 0x11 },
        { 0x0F, 0x0F, std::nullopt },
        { 0x0F, 0xFFFF, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputMenu::switchTo(c.picked, listing(c.current)), c.switchTo) << c.picked;
}

TEST(InputMenuTest, CommandRowAndStorage)
{
    constexpr std::uint32_t lg = InputSource::lgVendor;
    constexpr std::uint32_t other = 0x10AC;
    struct Case
    {
        const char* what;
        std::uint32_t vendor;
        std::optional<InputCommand> stored;
        bool shows;
    };
    // The row shows for LG, and for any other vendor once something is stored, even the standard
    // command.
    const QList<Case> rows {
        { "LG, nothing stored", lg, std::nullopt, true },
        { "LG, standard stored", lg, InputCommand::standard, true },
        { "other, nothing stored", other, std::nullopt, false },
        { "other, LG's stored", other, InputCommand::lg, true },
        { "other, standard stored", other, InputCommand::standard, true },
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InputMenu::showsCommands(c.vendor, c.stored), c.shows);
    }

    struct Storage
    {
        std::uint32_t vendor;
        InputCommand picked;
        std::optional<InputCommand> stored;
    };
    // Only a choice that differs from the vendor's default is stored: LG defaults to its own
    // command, others to the standard one. An empty result means the default applies.
    const QList<Storage> storage {
        { lg, InputCommand::lg, std::nullopt },
        { lg, InputCommand::standard, InputCommand::standard },
        { other, InputCommand::standard, std::nullopt },
        { other, InputCommand::lg, InputCommand::lg },
    };
    for (const Storage& s : storage)
        EXPECT_EQ(InputMenu::commandToStore(s.picked, s.vendor), s.stored)
            << s.vendor << ' ' << int(s.picked);
}

TEST(InputMenuTest, CommandChoices)
{
    // The order is part of the check: standard first, then LG's own.
    EXPECT_EQ(InputMenu::commandChoices(),
        (QList<InputMenu::CommandChoice> { { InputCommand::standard, "Standard", "slider.horizontal.3" },
            { InputCommand::lg, "LG's own", "slider.horizontal.3" } }));
}

TEST(InputMenuTest, Texts)
{
    EXPECT_EQ(InputMenu::title("Desk"), "Input source of Desk");
    // The flag says whether the display lists its own sources; without that, the note explains
    // that the usual ones are offered.
    EXPECT_EQ(InputMenu::listNote(true, "Desk"), "The sources Desk lists.");
    EXPECT_EQ(InputMenu::listNote(false, "Desk"), "The usual sources. Desk doesn't list its own.");
}
