/*
 * Gathers the model, the hooks and the panel's own state into the lists, maps and texts the panel
 * shows, and carries the user's actions back to them. The lists are built anew at each read, while
 * the signals of the model, the state and the display check are joined into one changed signal.
 * Showing starts a refresh and, if needed, the watch on the keyboard grant; hiding stops the watch
 * and makes the refresh's result stale. Each hook is tested before it is called, and a default or
 * no action takes the place of one that is not set.
 */
#include "PanelViewModel.h"

#include "AppModel/AppModel.h"
#include "AppStatus.h"
#include "DisplayCardLayout.h"
#include "DisplayCheck.h"
#include "LevelSliderDrag.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/LumivanePaths.h"
#include "MenuBarMark.h"
#include "MenuFooter.h"
#include "PanelHeight.h"
#include "PanelNotices.h"
#include "Platform/StartTask.h"
#include "PresetGrid.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>

namespace Lumivane {

namespace {

// The switch has no default case, so that a compiler can warn when a body is added without a name.
// The empty string after it is for a value outside the listed ones.
QString bodyName(DisplayCardLayout::Body body)
{
    switch (body) {
    case DisplayCardLayout::Body::streamed:
        return QStringLiteral("streamed");
    case DisplayCardLayout::Body::levels:
        return QStringLiteral("levels");
    case DisplayCardLayout::Body::softwareDimming:
        return QStringLiteral("softwareDimming");
    case DisplayCardLayout::Body::stuck:
        return QStringLiteral("stuck");
    }
    return {};
}

// These names make a round trip: cards() sends them out with the sliders, and setLevel() compares
// against the same words. A change here needs the same change there.
QString levelName(DisplayCardLayout::Level level)
{
    switch (level) {
    case DisplayCardLayout::Level::brightness:
        return QStringLiteral("brightness");
    case DisplayCardLayout::Level::extra:
        return QStringLiteral("extra");
    case DisplayCardLayout::Level::contrast:
        return QStringLiteral("contrast");
    }
    return {};
}

// The queue a slider's levels go through; none for one set straight away.
std::optional<PresetLevel> queuedLevel(DisplayCardLayout::Level level)
{
    // Extra has no queue because setLevel() passes it to a hook instead of the model's drag, so
    // its slider does not show as pending.
    switch (level) {
    case DisplayCardLayout::Level::brightness:
        return PresetLevel::brightness;
    case DisplayCardLayout::Level::contrast:
        return PresetLevel::contrast;
    case DisplayCardLayout::Level::extra:
        return std::nullopt;
    }
    return std::nullopt;
}

QVariant optionalValue(const std::optional<double>& value)
{
    // An absent value becomes an invalid QVariant, which QML sees as undefined, so that a missing
    // level can be told from a level of 0.
    return value ? QVariant(*value) : QVariant();
}

// An absent subtitle becomes an empty string. The command travels as an int, the form that run()
// turns back into a MenuCommand.
QVariantMap noticeMap(const PanelNotices::Row& row)
{
    return {
        { QStringLiteral("title"), row.title },
        { QStringLiteral("subtitle"), row.subtitle.value_or(QString()) },
        { QStringLiteral("symbol"), row.symbol },
        { QStringLiteral("warn"), row.warn },
        { QStringLiteral("loud"), row.loud },
        { QStringLiteral("command"), int(row.command) },
    };
}

} // namespace

// The first reading of the grant comes from m_hooks, because the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so m_hooks has to be declared
// before m_state.
PanelViewModel::PanelViewModel(AppModel& model, PanelHooks hooks, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_hooks(std::move(hooks))
    , m_state(m_hooks.keysGranted ? m_hooks.keysGranted() : false)
    , m_check(new DisplayCheck(model, this))
{
    connect(m_check, &DisplayCheck::changed, this, &PanelViewModel::changed);
    // The signals can share one loop because their member pointers have the same type; one with
    // other arguments would need its own connect.
    for (const auto signal : { &AppModel::rowsChanged, &AppModel::settingsChanged, &AppModel::presetsChanged,
             &AppModel::saveProblemChanged, &AppModel::updateStatusChanged, &AppModel::inputStatesChanged,
             &AppModel::systemOutputChanged, &AppModel::drainingLevelsChanged })
        connect(&m_model, signal, this, &PanelViewModel::changed);
    connect(&m_state, &PanelState::appliedChanged, this, &PanelViewModel::changed);
    connect(&m_state, &PanelState::keysGrantedChanged, this, &PanelViewModel::changed);
    connect(&m_state, &PanelState::grantArrived, this, &PanelViewModel::keysGrantArrived);
    // Only the interval is set here; readGrant() decides when the timer runs.
    m_grantCheck.setInterval(1000);
    connect(&m_grantCheck, &QTimer::timeout, this, &PanelViewModel::readGrant);
}

// Runs when the panel is shown and at each tick of the timer. The need to go on watching is judged
// after the new reading is stored, so the tick that finds the grant also stops the timer.
void PanelViewModel::readGrant()
{
    if (m_hooks.keysGranted)
        m_state.grantRead(m_hooks.keysGranted());
    const bool watch = m_state.isShown()
        && PanelNotices::recheckEverySecond(m_model.settings().interceptMediaKeys, m_state.keysGranted());
    // A running timer is left alone, since starting it again would begin its second anew.
    if (watch && !m_grantCheck.isActive())
        m_grantCheck.start();
    else if (!watch)
        m_grantCheck.stop();
}

QString PanelViewModel::productName() const
{
    return Branding::productName();
}

QString PanelViewModel::version() const
{
    return Branding::version();
}

// The image travels inside the address itself as base64 PNG data, so it can be loaded without a
// file or an image provider.
QUrl PanelViewModel::mark() const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    MenuBarMark::bandedImage(QSizeF(30, 22), 3).save(&buffer, "PNG");
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

namespace {

PanelNotices::Facts facts(const AppModel& model, bool keysGranted)
{
    PanelNotices::Facts facts;
    facts.interceptMediaKeys = model.settings().interceptMediaKeys;
    facts.hasSeenWelcome = model.settings().hasSeenWelcome;
    facts.keysGranted = keysGranted;
    facts.saveProblem = model.saveProblem();
    facts.settingsKeptAs = model.settingsKeptAs();
    facts.canUpdate = model.updateStatus().canUpdate;
    const UpdateAvailability& availability = model.updateStatus().availability;
    // In the other states both texts stay unset, and without a title PanelNotices::updateRow gives
    // no row, even when canUpdate is true.
    if (availability.kind == UpdateAvailability::Kind::available) {
        facts.updateTitle = QStringLiteral("v") + availability.version + QStringLiteral(" Available");
        facts.updateSubtitle = QStringLiteral("Click to learn more…");
    }
    return facts;
}

} // namespace

QVariantList PanelViewModel::notices() const
{
    QVariantList list;
    for (const PanelNotices::Row& row : PanelNotices::notices(facts(m_model, m_state.keysGranted())))
        list.append(noticeMap(row));
    return list;
}

QVariant PanelViewModel::updateRow() const
{
    const auto row = PanelNotices::updateRow(facts(m_model, m_state.keysGranted()));
    // No offer becomes an invalid QVariant instead of an empty map.
    return row ? QVariant(noticeMap(*row)) : QVariant();
}

QString PanelViewModel::statusLine() const
{
    return AppStatus::line(AppStatus::rows(m_model));
}

bool PanelViewModel::needsAttention() const
{
    return AppStatus::needsAttention(AppStatus::rows(m_model));
}

// Each display is handled in three steps: its readings, settings and hook answers are copied into
// a plain Display, DisplayCardLayout decides from that what the card holds, and the result is
// flattened into a map. Cards keep the order of the model's rows.
QVariantList PanelViewModel::cards() const
{
    QVariantList list;
    const auto& rows = m_model.rows();
    for (qsizetype index = 0; index < qsizetype(rows.size()); ++index) {
        const DisplayRow& row = rows[index];
        const DisplaySettings settings = m_model.settings().settings(row.id());
        DisplayCardLayout::Display display;
        display.state = row.capability.state;
        display.isBuiltIn = row.identity.isBuiltIn;
        display.isStreamed = row.identity.isStreamed();
        display.name = row.name();
        display.brightness = row.brightness;
        display.contrast = row.contrast;
        // Without the hook the display counts as not XDR, and likewise as unable to switch inputs.
        display.isXDR = m_hooks.isXDR && m_hooks.isXDR(row);
        display.canSwitchInput = m_hooks.canSwitchInput && m_hooks.canSwitchInput(row);
        display.extraBrightnessOn = settings.extraBrightnessOn;
        display.extraBrightness = settings.extraBrightness;
        display.allowSoftwareDimming = settings.allowSoftwareDimming;
        display.showInputInMenu = settings.showInputInMenu;
        const DisplayCardLayout layout = DisplayCardLayout::of(display);

        QVariantList sliders;
        for (const DisplayCardLayout::Slider& slider : layout.sliders) {
            // A slider is pending while its level's key is among the draining ones. An unqueued
            // level ends the test first, so the empty optional is not read.
            const std::optional<PresetLevel> queued = queuedLevel(slider.level);
            sliders.append(QVariantMap {
                { QStringLiteral("pending"),
                    queued && m_model.drainingLevels().contains(levelKey(row.id(), *queued)) },
                { QStringLiteral("level"), Lumivane::levelName(slider.level) },
                { QStringLiteral("symbol"), slider.symbol },
                { QStringLiteral("label"), slider.label },
                { QStringLiteral("value"), optionalValue(slider.value) },
                { QStringLiteral("tint"),
                    slider.tint == DisplayCardLayout::Tint::contrast ? QStringLiteral("contrast")
                                                                     : QStringLiteral("brightness") },
            });
        }

        // The key is the row's ID, the same string that setLevel(), dimInSoftware() and
        // pickInput() take to say which display is meant.
        QVariantMap card {
            { QStringLiteral("key"), row.id() },
            { QStringLiteral("symbol"), layout.symbol },
            { QStringLiteral("name"), layout.name },
            { QStringLiteral("aside"), layout.aside.value_or(QString()) },
            { QStringLiteral("nameMuted"), layout.nameMuted },
            { QStringLiteral("body"), bodyName(layout.body) },
            { QStringLiteral("sliders"), sliders },
            { QStringLiteral("showsInputRow"), layout.showsInputRow },
            { QStringLiteral("ruleAfter"), PanelNotices::ruleAfterCard(index, qsizetype(rows.size())) },
            { QStringLiteral("stuckText"), DisplayCardLayout::stuckText(row.capability) },
            { QStringLiteral("dimTitle"), DisplayCardLayout::dimInSoftwareTitle() },
            { QStringLiteral("whyTitle"), DisplayCardLayout::whyTitle() },
        };

        // A missing hook and a hook without a state look the same: inputLoaded is false, the list
        // of choices is empty and the selection is notReported. The map has the same keys either
        // way, so a reader need not test for them.
        const auto inputs = m_hooks.inputState ? m_hooks.inputState(row.id()) : std::nullopt;
        card.insert(QStringLiteral("inputLoaded"), inputs.has_value());
        card.insert(QStringLiteral("inputTitle"), InputMenu::title(row.name()));
        QVariantList choices;
        if (inputs) {
            for (const InputMenu::Choice& choice : InputMenu::choices(*inputs)) {
                choices.append(QVariantMap { { QStringLiteral("value"), int(choice.value) },
                    { QStringLiteral("text"), choice.text }, { QStringLiteral("symbol"), choice.symbol } });
            }
            card.insert(QStringLiteral("inputSelection"), int(InputMenu::selection(*inputs)));
        } else {
            card.insert(QStringLiteral("inputSelection"), int(InputMenu::notReported));
        }
        card.insert(QStringLiteral("inputChoices"), choices);
        list.append(card);
    }
    return list;
}

int PanelViewModel::cardCount() const
{
    return int(m_model.rows().size());
}

QString PanelViewModel::emptyText() const
{
    return QStringLiteral("Plug a monitor in or wake it and ") + Branding::productName()
        + QStringLiteral(" checks on its own.");
}

std::map<QString, PresetValues> PanelViewModel::levelsNow() const
{
    // The hook replaces the rows altogether; its levels are not merged with theirs.
    if (m_hooks.levelsNow)
        return m_hooks.levelsNow();
    std::map<QString, PresetValues> levels;
    for (const DisplayRow& row : m_model.rows()) {
        PresetValues values;
        values.brightness = row.brightness;
        values.contrast = row.contrast;
        values.volume = row.volume;
        // If two rows had the same ID, emplace would keep the values of the first.
        levels.emplace(row.id(), values);
    }
    return levels;
}

std::optional<double> PanelViewModel::systemVolume() const
{
    return m_hooks.systemVolume ? m_hooks.systemVolume() : std::nullopt;
}

QVariantList PanelViewModel::presets() const
{
    QVariantList list;
    // Levels and volume are read once ahead of the loop, so that all presets are compared with the
    // same snapshot.
    const auto levels = levelsNow();
    const auto volume = systemVolume();
    const auto& presets = m_model.presets();
    for (qsizetype index = 0; index < qsizetype(presets.size()); ++index) {
        const Preset& preset = presets[index];
        // The index is the preset's place in the model's list at this moment, and applyPreset()
        // takes it back.
        list.append(QVariantMap {
            { QStringLiteral("index"), int(index) },
            { QStringLiteral("name"), preset.name },
            { QStringLiteral("symbol"), preset.symbol },
            { QStringLiteral("lit"), PresetGrid::isLit(preset, m_state.applied(), levels, volume) },
            { QStringLiteral("help"), m_hooks.presetHelp ? m_hooks.presetHelp(preset) : QString() },
        });
    }
    return list;
}

// The grid is laid out in indices, not presets: each cell is a position in the list that presets()
// returns, so the two have to be read from the same state of the model.
QVariantList PanelViewModel::presetRows() const
{
    QList<int> indices;
    for (int index = 0; index < int(m_model.presets().size()); ++index)
        indices.append(index);
    QVariantList rows;
    for (const QList<int>& row : PresetGrid::balanced(indices, PresetGrid::perRowMax)) {
        QVariantList cells;
        for (const int index : row)
            cells.append(index);
        // Wrapped in a QVariant, as appending the bare list would add its cells one by one and
        // flatten the rows into a single list.
        rows.append(QVariant(cells));
    }
    return rows;
}

int PanelViewModel::presetsPerRow() const
{
    const QVariantList rows = presetRows();
    // The first row speaks for the grid. Without presets the answer is 1, so that it can be used
    // as a divisor.
    return rows.isEmpty() ? 1 : int(rows.first().toList().size());
}

double PanelViewModel::presetGridHeight() const
{
    return PresetGrid::height(presetRows().size());
}

QString PanelViewModel::presetLinkTitle() const
{
    return PresetGrid::editLinkTitle(!m_model.presets().empty());
}

QString PanelViewModel::presetEmptyHint() const
{
    return PresetGrid::emptyHint();
}

double PanelViewModel::presetButtonWidth(double gridWidth, int perRow) const
{
    return PresetGrid::buttonWidth(gridWidth, perRow);
}

QString PanelViewModel::presetToolTip(const QString& name, const QString& help, bool nameCut) const
{
    return PresetGrid::toolTip(name, help, nameCut);
}

QVariantList PanelViewModel::footer() const
{
    QVariantList list;
    const LumivaneSettings& settings = m_model.settings();
    // The check's note is part of the footer, which is why a change in the check also has to send
    // changed. Unlike the other yes-or-no hooks, a missing darkModeSwitchable counts as yes.
    const MenuFooter::Standing standing { m_check->note(),
        m_hooks.darkModeSwitchable ? m_hooks.darkModeSwitchable() : true };
    for (const MenuFooter::Entry& entry :
        MenuFooter::entries(settings.darkModeShortcutOn, settings.darkModeShortcut, standing)) {
        list.append(QVariantMap {
            { QStringLiteral("isDivider"), entry.isDivider },
            { QStringLiteral("title"), entry.title },
            { QStringLiteral("subtitle"), entry.subtitle },
            { QStringLiteral("symbol"), entry.symbol },
            { QStringLiteral("shortcut"), entry.shortcut },
            { QStringLiteral("keys"), entry.keys },
            { QStringLiteral("sequence"), entry.sequence },
            { QStringLiteral("command"), int(entry.command) },
        });
    }
    return list;
}

double PanelViewModel::scrollMaximum() const
{
    return PanelHeight::scrollMaximum(availableHeight());
}

double PanelViewModel::scrollMaximumBeside(double fixedHeight) const
{
    return PanelHeight::scrollMaximum(availableHeight(), fixedHeight);
}

double PanelViewModel::roomHeight() const
{
    // No known height is reported as -1, because 0 is a possible answer: a tray strip as tall as
    // the usable area leaves exactly that.
    return availableHeight().value_or(-1);
}

// The strip is taken off in availableHeight(), so a new value changes both scroll limits and
// roomHeight(). An equal value returns early and causes no new layout.
void PanelViewModel::setTrayStrip(double height)
{
    if (height == m_trayStrip)
        return;
    m_trayStrip = height;
    Q_EMIT roomChanged();
}

std::optional<double> PanelViewModel::availableHeight() const
{
    std::optional<double> height;
    // A hook that is set has the last word even when it returns nothing; the primary screen is
    // asked only when there is no hook.
    if (m_hooks.mainScreenAvailableHeight) {
        height = m_hooks.mainScreenAvailableHeight();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        height = screen->availableGeometry().height();
    }
    // Of 1040 with a strip of 40, 1000 remain, and scrollMaximum() then gives 530. A strip taller
    // than the area gives 0, while an absent height stays absent, for which PanelHeight has its
    // fixed value.
    if (height)
        *height = std::max(0.0, *height - m_trayStrip);
    return height;
}

void PanelViewModel::showing()
{
    // The number is taken before the refresh starts and travels with it, so that the state can
    // tell this refresh from one begun by another showing.
    const quint64 showing = m_state.showing();
    // Has to follow the call above, since the watch starts only for a panel that counts as shown.
    readGrant();
    startTask(this, [self = QPointer<PanelViewModel>(this), showing]() -> QCoro::Task<> {
        co_await self->m_model.refresh(false, true);
        // This object may have been destroyed while the refresh was under way, which the QPointer
        // shows by being null. If the panel was merely closed, the state drops the stale number
        // itself.
        if (self)
            self->m_state.refreshFinished(showing);
    });
}

void PanelViewModel::hiding()
{
    // The tap stays remembered, as hiding does not clear it; a refresh that finishes during a
    // later showing does.
    m_state.hiding();
    m_grantCheck.stop();
}

void PanelViewModel::setLevel(const QString& key, const QString& level, double value)
{
    // Brightness and contrast go through the model's drag, extra through its hook. A word other
    // than these three, or extra without a hook, is ignored.
    if (level == QLatin1String("brightness"))
        m_model.drag(PresetLevel::brightness, value, key, true, false);
    else if (level == QLatin1String("contrast"))
        m_model.drag(PresetLevel::contrast, value, key, true, false);
    else if (level == QLatin1String("extra") && m_hooks.setExtraAmount)
        m_hooks.setExtraAmount(value, key);
}

void PanelViewModel::dimInSoftware(const QString& key)
{
    m_model.setSoftwareDimming(true, key);
}

void PanelViewModel::applyPreset(int index)
{
    // The index comes from a list built earlier, and the presets may have become fewer since.
    if (index < 0 || index >= int(m_model.presets().size()))
        return;
    // A copy, because tapped() sends signals and the hook runs other code; a reference into the
    // model's list could dangle if either changed it.
    const Preset preset = m_model.presets()[index];
    // Marked before the preset is applied, so that its button can light at once instead of waiting
    // for the displays to reach their levels.
    m_state.tapped(preset.id);
    if (m_hooks.applyPreset)
        m_hooks.applyPreset(preset);
}

void PanelViewModel::pickInput(const QString& key, int code)
{
    // Only 0 to 65535 reaches the cast below; -1 and 65536 are dropped.
    if (!m_hooks.inputState || code < 0 || code > 0xFFFF)
        return;
    // The state is read again at the moment of the pick, so the decision does not rest on what the
    // card showed when it was built.
    const auto state = m_hooks.inputState(key);
    if (!state)
        return;
    // There may be no target for the picked code, and then no switch is asked for.
    const auto target = InputMenu::switchTo(InputSource::Code(code), *state);
    if (target && m_hooks.switchInput)
        m_hooks.switchInput(*target, key);
}

void PanelViewModel::loadInputs(const QString& key)
{
    if (m_hooks.loadInputs)
        m_hooks.loadInputs(key);
}

void PanelViewModel::checkDisplaysAgain()
{
    m_check->run();
}

bool PanelViewModel::checking() const
{
    return m_check->isRunning();
}

QString PanelViewModel::checkNote() const
{
    return m_check->note();
}

void PanelViewModel::explain(const QString& key)
{
    // Sent first, so that directly connected slots deal with closing before the settings are asked
    // for.
    Q_EMIT closeRequested();
    Q_EMIT displaySettingsRequested(key);
}

// Takes the ints that the notices, the update row and the footer carry as their command. Commands
// differ in whether the panel is asked to close and in which signal passes them on; closing is
// requested before the signal that follows it.
void PanelViewModel::run(int command)
{
    const auto which = MenuCommand(command);
    switch (which) {
    case MenuCommand::checkDisplaysAgain:
        // The result shows in place.
        checkDisplaysAgain();
        return;
    // Passed on without a request to close the panel.
    case MenuCommand::toggleDarkMode:
    case MenuCommand::quit:
        Q_EMIT commandRequested(which);
        return;
    case MenuCommand::openKeysSettings:
        Q_EMIT closeRequested();
        Q_EMIT urlRequested(QUrl(QStringLiteral("lumivane://settings/keys")));
        return;
    // The folder's path is looked up here, so whoever handles revealRequested needs no knowledge
    // of where the support files are.
    case MenuCommand::revealSupportFolder:
        Q_EMIT closeRequested();
        Q_EMIT revealRequested(LumivanePaths::support());
        return;
    // A command added to MenuCommand without a case of its own ends up here: the panel is asked to
    // close, and the command goes out through commandRequested.
    default:
        Q_EMIT closeRequested();
        Q_EMIT commandRequested(which);
        return;
    }
}

QObject* PanelViewModel::newSliderDrag() const
{
    // Without a parent the QML engine owns it, and it goes with the slider that asked for it.
    return new LevelSliderDrag();
}

} // namespace Lumivane
