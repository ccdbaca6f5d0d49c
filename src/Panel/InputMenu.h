#pragma once

#include "DisplayEngine/InputCommand.h"
#include "DisplayEngine/InputSource.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace Lumivane {

// The choices of a display's input menu, what picking one does, and which input-command set is
// stored when the user picks one.
namespace InputMenu {

// Stands for "no current input"; never sent to a monitor.
inline constexpr InputSource::Code notReported = 0xFFFF;

// What the views know of one display's inputs.
struct State
{
    QList<InputSource> choices;
    std::optional<InputSource::Code> current;
    // The monitor listed its inputs itself, rather than the usual list standing in.
    bool listed = false;
    InputCommand command = InputCommand::standard;
};

struct Choice
{
    InputSource::Code value = 0;
    QString text;
    QString symbol;

    friend bool operator==(const Choice&, const Choice&) = default;
};

QString title(const QString& displayName); // "Input source of " and the name
// The menu's entries in order: an input the list lacks, or "Not reported", comes first.
QList<Choice> choices(const State& state);
// The entry shown as selected.
InputSource::Code selection(const State& state);
// The input to switch to when the user picks code; nothing for "Not reported" or the current input.
std::optional<InputSource::Code> switchTo(InputSource::Code picked, const State& state);

// The note under the menu on where the list came from.
QString listNote(bool listed, const QString& displayName);

// The command-set menu's entries, one per command in order.
struct CommandChoice
{
    InputCommand command = InputCommand::standard;
    QString text;
    QString symbol;

    friend bool operator==(const CommandChoice&, const CommandChoice&) = default;
};
QList<CommandChoice> commandChoices();

// The command-set row is offered to LG's monitors, and to any display that has one stored.
bool showsCommands(std::uint32_t vendor, const std::optional<InputCommand>& stored);
// What to store when the user picks a command: none when it is the one the vendor gets anyway.
std::optional<InputCommand> commandToStore(InputCommand picked, std::uint32_t vendor);

} // namespace InputMenu

} // namespace Lumivane
