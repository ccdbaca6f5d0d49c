/*
 * Builds the input menu and decides what a pick means, from a State the caller passes in; nothing
 * is kept between calls. choices makes sure there is an entry for whatever selection returns, so
 * both must be given the same State. switchTo and commandToStore turn a pick into a value, or into
 * nothing when no switch or no stored set is needed.
 */
#include "InputMenu.h"

#include <algorithm>

namespace Lumivane::InputMenu {

namespace {

const QString unlistedSymbol = QStringLiteral("questionmark.circle");

bool lists(const State& state, InputSource::Code code)
{
    return std::any_of(state.choices.begin(), state.choices.end(),
        [code](const InputSource& source) { return source.code == code; });
}

} // namespace

QString title(const QString& displayName)
{
    return QStringLiteral("Input source of ") + displayName;
}

QList<Choice> choices(const State& state)
{
    QList<Choice> entries;
    // Without this extra entry the value from selection would match no row: with code 15 current
    // and only 17 and 18 listed, the rows are 15, 17, 18.
    if (!state.current)
        entries.append({ notReported, QStringLiteral("Not reported"), unlistedSymbol });
    else if (!lists(state, *state.current))
        entries.append(
            { *state.current, InputSource::named(*state.current, state.command).name, unlistedSymbol });
    for (const InputSource& source : state.choices)
        entries.append({ source.code, source.name, source.symbol() });
    return entries;
}

InputSource::Code selection(const State& state)
{
    return state.current.value_or(notReported);
}

std::optional<InputSource::Code> switchTo(InputSource::Code picked, const State& state)
{
    // The second test is false while current is empty, since a code never equals an empty
    // optional.
    if (picked == notReported || picked == state.current)
        return std::nullopt;
    return picked;
}

QString listNote(bool listed, const QString& displayName)
{
    if (listed)
        return QStringLiteral("The sources ") + displayName + QStringLiteral(" lists.");
    return QStringLiteral("The usual sources. ") + displayName + QStringLiteral(" doesn't list its own.");
}

QList<CommandChoice> commandChoices()
{
    QList<CommandChoice> entries;
    for (const InputCommand::Value command : InputCommand::allCases)
        entries.append({ command, InputCommand(command).label(), QStringLiteral("slider.horizontal.3") });
    return entries;
}

bool showsCommands(std::uint32_t vendor, const std::optional<InputCommand>& stored)
{
    return vendor == InputSource::lgVendor || stored.has_value();
}

std::optional<InputCommand> commandToStore(InputCommand picked, std::uint32_t vendor)
{
    if (picked == InputCommand::automatic(vendor))
        return std::nullopt;
    return picked;
}

} // namespace Lumivane::InputMenu
