/*
 * Lists a monitor's inputs, reads which one is current and switches between them. loadInputs takes
 * the codes from the settings or from the controller and publishes the result in m_inputStates,
 * which switchInput later corrects after a successful switch. The command used to read and to
 * switch comes from inputCommand in both cases, so the two agree.
 */
#include "AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"

namespace Lumivane {

namespace {

// The capabilities text kept in a diagnostics event is cut here.
constexpr qsizetype capabilitiesInEvent = 600;

// Upper-case hex with at least two digits: 15 gives 0F, and 4660 gives 1234 in full.
QString hexCode(std::uint16_t code)
{
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// The display must take commands, and its vendor and model numbers must each fit in 16 bits:
// 0xFFFF passes, 0x10000 does not. Write-only displays qualify, as switching needs no reading.
bool AppModel::canSwitchInput(const DisplayRow& row) const
{
    const bool answers = row.capability.state == Capability::State::full
        || row.capability.state == Capability::State::writeOnly;
    const bool fits
        = row.identity.isBuiltIn || (row.identity.vendor < 0x10000 && row.identity.model < 0x10000);
    return answers && fits;
}

// A command the user chose wins; otherwise the vendor decides.
InputCommand AppModel::inputCommand(const DisplayRow& row) const
{
    if (const std::optional<InputCommand> saved = m_settings.settings(row.id()).inputCommand)
        return *saved;
    return row.identity.vendor == InputSource::lgVendor ? InputCommand::lg : InputCommand::standard;
}

// Uses the saved list of codes unless there is none or askAgain is set. The current input is read
// from the monitor in either case.
QCoro::Task<> AppModel::loadInputs(QString key, bool askAgain)
{
    const QPointer<AppModel> self(this);
    const QPointer<DisplayController> c = controller(key);
    const std::optional<DisplayRow> current = row(key);
    if (!c || !current || !canSwitchInput(*current))
        co_return;
    const InputCommand command = inputCommand(*current);

    std::vector<std::uint16_t> codes;
    const std::optional<std::vector<std::uint16_t>> saved = m_settings.settings(key).listedInputs;
    if (askAgain || !saved) {
        // Makes the controller drop the list it holds, so that the call below asks anew.
        if (askAgain)
            c->forgetListedInputs();
        const DisplayController::ListedInputs listed = co_await c->listedInputs();
        if (!self || !c)
            co_return;
        const std::optional<QString> capabilities = c->capabilitiesText();
        // An empty answer is not stored: a list saved earlier stays in the settings, though this
        // load goes on without codes.
        if (!listed.codes.isEmpty()) {
            codes.assign(listed.codes.cbegin(), listed.codes.cend());
            updateDisplaySettings(key, [&](DisplaySettings& s) { s.listedInputs = codes; });
            saveSettings();
        }
        QStringList hex;
        for (const std::uint16_t code : listed.codes)
            hex.push_back(hexCode(code));
        recorder().record(QStringLiteral("inputs-listed"),
            { { QStringLiteral("display"), current->name() },
                { QStringLiteral("codes"), hex.isEmpty() ? QStringLiteral("unread") : hex.join(u' ') },
                { QStringLiteral("capabilities"),
                    capabilities ? capabilities->left(capabilitiesInEvent) : QStringLiteral("not given") } });
    } else {
        codes = *saved;
    }

    // From here on this local hides the now() method.
    const std::optional<std::uint16_t> now = co_await c->currentInput(command);
    if (!self)
        co_return;
    // No codes is passed as nullopt, which keeps an unread list apart from a list without entries.
    const std::optional<QList<std::uint16_t>> offered = codes.empty()
        ? std::nullopt
        : std::optional<QList<std::uint16_t>>(QList<std::uint16_t>(codes.cbegin(), codes.cend()));
    InputState state { InputSource::choices(offered, command), now, !codes.empty(), command };
    // An unchanged state sends no signal, so repeated loads do not disturb listeners.
    const auto existing = m_inputStates.find(key);
    if (existing != m_inputStates.end() && existing->second == state)
        co_return;
    m_inputStates.insert_or_assign(key, std::move(state));
    Q_EMIT inputStatesChanged();
}

// The attempt is recorded whether or not it worked. The activity log and the shown input change
// only on success.
QCoro::Task<> AppModel::switchInput(std::uint16_t code, QString key)
{
    const QPointer<AppModel> self(this);
    const QPointer<DisplayController> c = controller(key);
    const std::optional<DisplayRow> current = row(key);
    if (!c || !current)
        co_return;
    const InputCommand command = inputCommand(*current);
    const bool ok = co_await c->setInputSource(code, command);
    if (!self)
        co_return;
    recorder().record(QStringLiteral("input-switched"),
        { { QStringLiteral("display"), current->name() }, { QStringLiteral("code"), hexCode(code) },
            { QStringLiteral("command"), command.rawValue() },
            { QStringLiteral("ok"), ok ? QStringLiteral("true") : QStringLiteral("false") } });
    if (!ok)
        co_return;
    activityLog().moment(ActivityKind::input, current->name(), InputSource::named(code, command).name, now());
    // Without a loaded state nothing is created here; loadInputs fills it in.
    if (const auto state = m_inputStates.find(key);
        state != m_inputStates.end() && state->second.current != code) {
        state->second.current = code;
        Q_EMIT inputStatesChanged();
    }
}

// An empty command goes back to the choice by vendor. The inputs are loaded again because both the
// choices and the current reading depend on the command; the saved codes are reused.
QCoro::Task<> AppModel::setInputCommand(std::optional<InputCommand> command, QString key)
{
    updateDisplaySettings(key, [&](DisplaySettings& s) { s.inputCommand = command; });
    saveSettings();
    recorder().record(QStringLiteral("input-command"),
        { { QStringLiteral("key"), key },
            { QStringLiteral("command"), command ? command->rawValue() : QStringLiteral("automatic") } });
    co_await loadInputs(key, false);
}

void AppModel::setShowInputInMenu(bool show, const QString& key)
{
    updateDisplaySettings(key, [&](DisplaySettings& s) { s.showInputInMenu = show; });
    saveSettings();
}

} // namespace Lumivane
