/*
 * Gathers what one display's input block shows into a plain value, with its fixed texts beside it.
 * An absent state leaves the section asking, with an empty list note; the command and panel fields
 * are filled in either case.
 */
#include "InputSourceSection.h"

namespace Lumivane {

InputSourceSection InputSourceSection::of(const std::optional<InputMenu::State>& state, const DisplayRow& row,
    const DisplaySettings& settings, InputCommand command)
{
    InputSourceSection section;
    section.asking = !state.has_value();
    if (state)
        section.listNote = InputMenu::listNote(state->listed, row.name());
    // The stored choice helps decide whether the row shows; the command in it is the one passed
    // in.
    section.commands = InputMenu::showsCommands(row.identity.vendor, settings.inputCommand);
    section.command = command;
    section.showInMenu = settings.showInputInMenu;
    return section;
}

QString InputSourceSection::askingText()
{
    return QStringLiteral("Asking the monitor…");
}

QString InputSourceSection::showInMenuTitle()
{
    return QStringLiteral("Show its source in the panel");
}

QString InputSourceSection::note()
{
    return QStringLiteral(
        "Another source shows another device on this screen. Switch back with the monitor's buttons, or from "
        "another screen.");
}

} // namespace Lumivane
