/*
 * Turns the model's rows and settings into cards for the Displays pane and carries the user's
 * choices back to the model. Model signals lead to refreshCards(), which rebuilds the cards and
 * leaves it to m_cards to find what differs; while the pane is on screen it also asks for the
 * inputs of displays that can switch. Settings are changed through m_writer, stamped(),
 * startStamped() or the model directly. Work that waits runs in tasks that hold guarded pointers
 * and copies, since it can outlast the call that began it.
 */
#include "DisplaysPane.h"

#include "AppModel/AppModel.h"
#include "Deck/InlineMarkdown.h"
#include "Deck/SavedToast.h"
#include "DisplayCardContent.h"
#include "ExtraBrightnessSection.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/PlatformWords.h"
#include "Panel/DisplayCheck.h"
#include "Panel/InputMenu.h"
#include "Panel/InputSourceSection.h"
#include "Panel/LevelSliderDrag.h"
#include "Platform/StartTask.h"

#include <QPointer>
#include <algorithm>

namespace Lumivane {

namespace {

// Absent when the model has no entry for the display. card() then offers no input choices, and
// pickInput() does nothing.
std::optional<InputMenu::State> inputState(const AppModel& model, const QString& key)
{
    const auto found = model.inputStates().find(key);
    if (found == model.inputStates().end())
        return std::nullopt;
    const AppModel::InputState& state = found->second;
    return InputMenu::State { state.choices, state.current, state.listed, state.command };
}

// An invalid QVariant reaches QML as undefined, which keeps an unknown level apart from a level of
// 0.
QVariant optionalLevel(const std::optional<double>& level)
{
    return level ? QVariant(*level) : QVariant();
}

} // namespace

DisplaysPane::DisplaysPane(AppModel& model, SavedToast& toast, QObject* parent)
    : PaneModel(parent)
    , m_model(model)
    , m_toast(toast)
    , m_writer(model, toast)
    , m_hasHDMIBridge(model.hasHDMIBridge())
    , m_roomLight(model, toast)
    , m_check(new DisplayCheck(model, this))
{
    connect(m_check, &DisplayCheck::changed, this, &DisplaysPane::changed);
    for (const auto signal : { &AppModel::rowsChanged, &AppModel::settingsChanged,
             &AppModel::inputStatesChanged, &AppModel::drainingLevelsChanged })
        connect(&m_model, signal, this, &DisplaysPane::refreshCards);
    // Connected after refreshCards() on purpose-bearing order: Qt calls slots in the order they
    // were connected, so the cards are up to date by the time changed goes out for these two
    // signals.
    connect(&m_model, &AppModel::settingsChanged, this, &DisplaysPane::changed);
    connect(&m_model, &AppModel::rowsChanged, this, &DisplaysPane::changed);
    connect(&m_model, &AppModel::roomLightStatusChanged, this, &DisplaysPane::changed);
    // The signals tell of later changes, so the first set of cards is built here.
    refreshCards();
}

void DisplaysPane::appear()
{
    // Set before refreshCards(), which stops short of asking for inputs while this is false.
    // Clearing the asked keys makes each appearance of the pane ask again.
    m_onScreen = true;
    m_inputsAsked.clear();
    refreshCards();
}

void DisplaysPane::disappear()
{
    // The cards go on following the model; just the asking for inputs stops.
    m_onScreen = false;
}

void DisplaysPane::refreshCards()
{
    std::vector<DisplayCardList::Card> cards;
    for (const DisplayRow& row : m_model.rows()) {
        // The key identifies a card, so when two rows share an id the first one wins and the other
        // gets no card.
        if (std::any_of(
                cards.cbegin(), cards.cend(), [&](const auto& card) { return card.first == row.id(); }))
            continue;
        cards.emplace_back(row.id(), card(row));
    }
    m_cards.update(std::move(cards));
    if (!m_onScreen)
        return;
    for (const DisplayRow& row : m_model.rows()) {
        // A display that cannot switch yet is not marked as asked, so it is asked in a later
        // refresh once it can.
        if (!m_model.canSwitchInput(row) || m_inputsAsked.contains(row.id()))
            continue;
        // Marked before the asking starts: if that raises inputStatesChanged, refreshCards() runs
        // again and would otherwise ask a second time.
        m_inputsAsked.insert(row.id());
        loadInputs(row.id(), false);
    }
}

QVariantMap DisplaysPane::card(const DisplayRow& row) const
{
    const QString key = row.id();
    const DisplaySettings settings = m_model.settings().settings(key);
    const DisplayCardContent content = DisplayCardContent::of(
        row, settings.allowSoftwareDimming, m_model.canSwitchInput(row), m_model.isXDR(row));
    // DisplayCardList::update() compares these maps as a whole, so any value in here that differs
    // has the card redrawn.
    QVariantMap card {
        { QStringLiteral("key"), key },
        { QStringLiteral("title"), row.name() },
        { QStringLiteral("caption"), row.capability.explanation },
        { QStringLiteral("levels"), content.levels },
        { QStringLiteral("brightness"), optionalLevel(content.brightness) },
        { QStringLiteral("brightnessPending"),
            m_model.drainingLevels().contains(levelKey(key, PresetLevel::brightness)) },
        { QStringLiteral("contrastPending"),
            m_model.drainingLevels().contains(levelKey(key, PresetLevel::contrast)) },
        { QStringLiteral("contrastShown"), content.contrast },
        { QStringLiteral("contrast"), optionalLevel(row.contrast) },
        { QStringLiteral("remedyShown"), content.remedy },
        { QStringLiteral("remedy"), InlineMarkdown::toStyledText(row.capability.remedy.value_or(QString())) },
        { QStringLiteral("dimmingSwitch"), content.dimmingSwitch },
        { QStringLiteral("dimming"), settings.allowSoftwareDimming },
        { QStringLiteral("dimmingNote"), content.dimmingNote },
        { QStringLiteral("exclusionSwitch"), content.exclusionSwitch },
        { QStringLiteral("excluded"), settings.excluded },
        { QStringLiteral("extraShown"), content.extraBrightness },
        { QStringLiteral("extraOn"), settings.extraBrightnessOn },
        { QStringLiteral("extraAmount"), settings.extraBrightness },
        { QStringLiteral("extraReadout"), ExtraBrightnessSection::readout(settings.extraBrightness) },
        { QStringLiteral("connection"), content.connection },
        { QStringLiteral("inputShown"), content.inputSection },
    };
    // The input keys are left out altogether here, so whoever reads the card should look at
    // inputShown first.
    if (!content.inputSection)
        return card;

    const std::optional<InputMenu::State> inputs = inputState(m_model, key);
    const InputSourceSection section
        = InputSourceSection::of(inputs, row, settings, m_model.inputCommand(row));
    QVariantList choices;
    // Without an answer the choice list stays empty and the selection further down falls back to
    // notReported. The command choices are filled in either way, and commandsShown says whether
    // they apply.
    if (inputs) {
        for (const InputMenu::Choice& choice : InputMenu::choices(*inputs))
            choices.append(QVariantMap { { QStringLiteral("value"), int(choice.value) },
                { QStringLiteral("text"), choice.text }, { QStringLiteral("symbol"), choice.symbol } });
    }
    QVariantList commands;
    for (const InputMenu::CommandChoice& choice : InputMenu::commandChoices())
        commands.append(QVariantMap { { QStringLiteral("value"), int(InputCommand::Value(choice.command)) },
            { QStringLiteral("text"), choice.text }, { QStringLiteral("symbol"), choice.symbol } });
    card.insert(QStringLiteral("inputAsking"), section.asking);
    card.insert(QStringLiteral("inputTitle"), InputMenu::title(row.name()));
    card.insert(QStringLiteral("inputChoices"), choices);
    card.insert(QStringLiteral("inputSelection"),
        int(inputs ? InputMenu::selection(*inputs) : InputMenu::notReported));
    card.insert(QStringLiteral("inputListNote"), section.listNote);
    card.insert(QStringLiteral("commandsShown"), section.commands);
    card.insert(QStringLiteral("commandChoices"), commands);
    card.insert(QStringLiteral("commandSelection"), int(InputCommand::Value(section.command)));
    card.insert(QStringLiteral("showInMenu"), section.showInMenu);
    return card;
}

QVariantList DisplaysPane::rememberedRows(const std::vector<std::pair<QString, DisplaySettings>>& displays)
{
    QVariantList rows;
    // The rule goes between rows, so the last key gets none. With displays A, B and C, ruleAfter
    // is true, true, false. back() is reached inside the loop alone, so an empty list is no
    // problem.
    for (const auto& [key, settings] : displays) {
        rows.append(QVariantMap {
            { QStringLiteral("key"), key },
            { QStringLiteral("name"), settings.name.value_or(QStringLiteral("A display seen before")) },
            { QStringLiteral("ruleAfter"), key != displays.back().first },
        });
    }
    return rows;
}

QVariantList DisplaysPane::remembered() const
{
    return rememberedRows(m_model.rememberedDisplays());
}

bool DisplaysPane::syncBrightness() const
{
    return m_model.settings().syncBrightness;
}

bool DisplaysPane::showsSyncNote() const
{
    // The note needs both: brightness kept in sync, and the room light being followed right now.
    return syncBrightness() && m_model.roomLightStatus().state == RoomLightStatus::State::following;
}

QString DisplaysPane::syncCaption()
{
    return QStringLiteral("A brightness change anywhere moves them all, your desktop's brightness controls "
                          "too. Presets still set "
                          "each display.");
}

QString DisplaysPane::hdmiTitle()
{
    return QStringLiteral("This Computer's HDMI Port");
}

QString DisplaysPane::hdmiCaption()
{
    return QStringLiteral("Its HDMI port passes brightness commands through a bridge chip. ")
        + Branding::productName() + QStringLiteral(" talks to the monitor through it.");
}

QString DisplaysPane::hdmiSwitchTitle()
{
    return QStringLiteral("Control monitors on ") + PlatformWords::thisComputer()
        + QStringLiteral("'s HDMI port");
}

bool DisplaysPane::controlHDMIBridge() const
{
    return m_model.settings().controlHDMIBridge;
}

QString DisplaysPane::connectionTooltip()
{
    return PlatformWords::thisComputerCapitalized()
        + QStringLiteral("'s HDMI port passes brightness commands through a bridge chip, and ")
        + Branding::productName() + QStringLiteral(" talks to the monitor through it.");
}

QString DisplaysPane::afterSleepCaption()
{
    return QStringLiteral("Some monitors come back from sleep or a replug at their factory brightness. ")
        + Branding::productName() + QStringLiteral(" puts them back.");
}

bool DisplaysPane::restoreAfterWake() const
{
    return m_model.settings().restoreAfterWake;
}

QString DisplaysPane::extraSwitchTitle()
{
    return ExtraBrightnessSection::switchTitle();
}

QString DisplaysPane::extraNote()
{
    return ExtraBrightnessSection::note();
}

void DisplaysPane::drag(const QString& key, bool contrast, double value)
{
    m_model.drag(contrast ? PresetLevel::contrast : PresetLevel::brightness, value, key, true, false);
}

QObject* DisplaysPane::newSliderDrag() const
{
    // Without a parent the QML engine owns it, and it goes with the slider that asked for it.
    return new LevelSliderDrag();
}

void DisplaysPane::recheck()
{
    // News of the check comes back through DisplayCheck::changed, which the constructor passes on
    // as changed, so checkNote() can be read again.
    m_check->run();
}

QString DisplaysPane::checkNote() const
{
    return m_check->note();
}

// Runs a change and shows the toast if the settings differ afterwards and the model reports no
// save problem. A change that leaves the settings as they were shows nothing. The comparison comes
// right after change() returns, so work that goes on in a task belongs in startStamped().
void DisplaysPane::stamped(const std::function<void()>& change)
{
    const LumivaneSettings before = m_model.settings();
    change();
    if (m_model.settings() != before && !m_model.saveProblem())
        m_toast.show();
}

// Does what stamped() does for a change that is a task. A QPointer turns null when its object is
// destroyed: without the model the task ends at once, and without the toast just the stamp is
// skipped.
void DisplaysPane::startStamped(std::function<QCoro::Task<>(AppModel&)> change)
{
    startTask(&m_model,
        [model = QPointer<AppModel>(&m_model), toast = QPointer<SavedToast>(&m_toast),
            change = std::move(change)]() -> QCoro::Task<> {
            if (!model)
                co_return;
            const LumivaneSettings before = model->settings();
            // The model stores the change before the task first waits.
            QCoro::Task<> running = change(*model);
            // Compared before the wait, not after it, so the toast does not hang on how long the
            // rest takes, and settings changed by others in the meantime are not counted as this
            // change.
            if (toast && model->settings() != before && !model->saveProblem())
                toast->show();
            co_await std::move(running);
        });
}

void DisplaysPane::setSoftwareDimming(const QString& key, bool on)
{
    stamped([&] { m_model.setSoftwareDimming(on, key); });
}

void DisplaysPane::setExcluded(const QString& key, bool excluded)
{
    // Both lambdas borrow key and excluded by reference, so they are good only while this call
    // lasts and must not be kept for later.
    m_writer.write(
        [&](LumivaneSettings& s) { s.update(key, [&](DisplaySettings& d) { d.excluded = excluded; }); });
}

void DisplaysPane::forget(const QString& key)
{
    // A display connected again by now keeps its settings, and nothing was saved.
    stamped([&] { m_model.forgetDisplay(key); });
}

void DisplaysPane::setSyncBrightness(bool on)
{
    m_writer.write([on](LumivaneSettings& s) { s.syncBrightness = on; });
}

void DisplaysPane::setControlHDMIBridge(bool on)
{
    // The flag is captured by value because the function is moved into a task that can outlast
    // this call.
    startStamped([on](AppModel& model) { return model.setControlHDMIBridge(on); });
}

void DisplaysPane::setRestoreAfterWake(bool on)
{
    m_writer.write([on](LumivaneSettings& s) { s.restoreAfterWake = on; });
}

void DisplaysPane::setExtraBrightness(const QString& key, bool on)
{
    stamped([&] { m_model.setExtraBrightness(on, key); });
}

void DisplaysPane::setExtraAmount(const QString& key, double amount)
{
    // The model saves the amount itself once the slider rests; no stamp.
    m_model.setExtraAmount(amount, key, false);
}

void DisplaysPane::loadInputs(const QString& key, bool askAgain)
{
    // Asking for inputs is not a settings change, so it bypasses the stamp. The key is copied, as
    // the caller's string may be gone while the task waits.
    startTask(&m_model, [model = QPointer<AppModel>(&m_model), key, askAgain]() -> QCoro::Task<> {
        if (model)
            co_await model->loadInputs(key, askAgain);
    });
}

void DisplaysPane::pickInput(const QString& key, int code)
{
    const std::optional<InputMenu::State> state = inputState(m_model, key);
    // The number is checked before it is cast to a code: -1 and 65536 are dropped, 0 and 65535
    // pass.
    if (!state || code < 0 || code > 0xFFFF)
        return;
    const std::optional<InputSource::Code> target = InputMenu::switchTo(InputSource::Code(code), *state);
    // No target means there is nothing to switch to for this pick.
    if (!target)
        return;
    // The task takes the code itself, since target and state end with this call.
    startTask(&m_model, [model = QPointer<AppModel>(&m_model), key, code = *target]() -> QCoro::Task<> {
        if (model)
            co_await model->switchInput(code, key);
    });
}

void DisplaysPane::pickCommand(const QString& key, int command)
{
    const auto row = std::find_if(
        m_model.rows().cbegin(), m_model.rows().cend(), [&](const DisplayRow& r) { return r.id() == key; });
    // A number that matches no known command is ignored, as is a key whose display has left the
    // rows.
    const auto known = std::find(InputCommand::allCases.cbegin(), InputCommand::allCases.cend(), command);
    if (row == m_model.rows().cend() || known == InputCommand::allCases.cend())
        return;
    // The row is read here, before the task begins, and the task gets copies: a change to the
    // model's rows could leave the iterator dangling. The result may be absent and is handed on as
    // it is.
    const std::optional<InputCommand> stored = InputMenu::commandToStore(*known, row->identity.vendor);
    startStamped([stored, key](AppModel& model) { return model.setInputCommand(stored, key); });
}

void DisplaysPane::setShowInputInMenu(const QString& key, bool on)
{
    // The change is made within the call, so the plain stamp is enough here.
    stamped([&] { m_model.setShowInputInMenu(on, key); });
}

} // namespace Lumivane
