#pragma once

#include "AppModel/DisplayRow.h"
#include "DisplayEngine/InputCommand.h"
#include "InputMenu.h"
#include "LumivaneCore/DisplaySettings.h"

#include <QString>
#include <optional>

namespace Lumivane {

// What a display's input block in the Settings window shows: the input menu once the inputs were read,
// where the list came from with "Ask Again", the command set where it matters, and the switch that
// puts the input into the panel.
struct InputSourceSection
{
    // Nothing read yet: "Asking the monitor…" stands in for the menu; no list note and no "Ask Again".
    bool asking = true;
    QString listNote;
    bool commands = false;
    InputCommand command = InputCommand::standard;
    bool showInMenu = false;

    // state: what was read of the display's inputs, absent before the first read; command: the one
    // in use now.
    static InputSourceSection of(const std::optional<InputMenu::State>& state, const DisplayRow& row,
        const DisplaySettings& settings, InputCommand command);

    static QString askingText();
    static QString showInMenuTitle();
    static QString note();

    friend bool operator==(const InputSourceSection&, const InputSourceSection&) = default;
};

} // namespace Lumivane
