/*
 * Turns the user's choices about the media keys and the dark-mode shortcut into settings writes
 * and notifications, and reads the stored choices back from the model each time. What the pane
 * keeps itself is the grant as last read, whether it is shown, and the recorder's state with its
 * current problem. While it is shown without the grant, a timer reads the grant again every
 * second. The recorder's outcomes arrive through the callbacks given to the capture, and
 * setRecording keeps the capture in step with the recording state.
 */
#include "KeysPane.h"

#include "AppModel/AppModel.h"
#include "KeyboardGrab.h"
#include "LumivaneCore/AccessibilityGrant.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/KeyTarget.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/PlatformWords.h"
#include "Panel/MenuFooter.h"
#include "Platform/Clock.h"
#include "Platform/DarkModeSwitch.h"
#include "Platform/Platform.h"
#include "Platform/StartTask.h"

#include <QGuiApplication>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace Lumivane {

// The capture and the access request are built from m_services, because the parameter has been
// moved from by then. Members are initialized in the order of their declaration, so m_services
// must stay declared before both.
KeysPane::KeysPane(AppModel& model, SavedToast& toast, Platform& platform, Clock& clock,
    Notifications& notifications, FlightRecorder& recorder, Services services, QObject* parent)
    : PaneModel(parent)
    , m_model(model)
    , m_platform(platform)
    , m_clock(clock)
    , m_notifications(notifications)
    , m_recorder(recorder)
    , m_writer(model, toast)
    , m_services(std::move(services))
    , m_granted(AccessibilityGrant::isGranted(platform))
    , m_capture(
          KeyCapture::Actions {
              .key =
                  [this](const ShortcutRecorder::KeyOutcome& outcome) {
                      // An outcome that matches none of these branches changes nothing, and
                      // recording goes on.
                      if (std::holds_alternative<ShortcutRecorder::Cancel>(outcome))
                          cancelRecording();
                      else if (std::holds_alternative<ShortcutRecorder::RestoreDefault>(outcome))
                          restoreDefaultShortcut();
                      else if (const auto* const combo = std::get_if<KeyCombo>(&outcome))
                          record(*combo);
                  },
              .away = [this] { cancelRecording(); },
          },
          [&platform] { return AccessibilityGrant::isGranted(platform); },
          m_services.grabKeyboard ? m_services.grabKeyboard
                                  : KeyCapture::GrabKeyboard(&KeyboardGrab::forWindow))
    , m_pinnedMenu(clock)
    , m_access({ .platform = platform,
          .clock = clock,
          .recorder = recorder,
          .helper = m_services.inputAccessHelper.value_or(InputAccessHelper({}, {})),
          .copyText = m_services.copyText })
{
    connect(&m_access, &InputAccessRequest::changed, this, &KeysPane::accessChanged);
    connect(&m_access, &InputAccessRequest::ran, this, &KeysPane::refreshGrant);
    // The note and the offered buttons are worked out from m_granted, so a changed grant is a
    // change of access too.
    connect(this, &KeysPane::grantedChanged, this, &KeysPane::accessChanged);
    m_pinnedMenu.setTitle(QStringLiteral("Display the keys change"));
    refreshMenu();

    // Only the interval is set here; followGrant decides when the timer runs.
    m_recheck.setInterval(std::chrono::seconds(1));
    connect(&m_recheck, &QTimer::timeout, this, &KeysPane::refreshGrant);

    // The menu is rebuilt before the signal goes out, so that whoever reacts to it finds the menu
    // matching the new settings.
    connect(&m_model, &AppModel::settingsChanged, this, [this] {
        refreshMenu();
        Q_EMIT settingsChanged();
    });
    connect(&m_model, &AppModel::rowsChanged, this, &KeysPane::refreshMenu);
    // Nothing is written until the user picks a display.
    connect(&m_pinnedMenu, &VanesMenu::selectionWritten, this, [this](const QVariant& value) {
        const QString key = value.toString();
        m_writer.write([&](LumivaneSettings& s) { s.pinnedDisplay = key; });
    });
    // The timer stops once the grant is there, so coming back to the application is what notices a
    // grant taken away in the meantime.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (m_shown && state == Qt::ApplicationActive)
            refreshGrant();
    });
}

void KeysPane::appear()
{
    // Set first, because followGrant starts the timer only for a pane that is shown.
    m_shown = true;
    refreshGrant();
    // refreshGrant returns early when the grant has not changed, so the timer has to be started
    // from here as well.
    followGrant();
}

void KeysPane::disappear()
{
    m_shown = false;
    m_recheck.stop();
    // The check matters: cancelRecording posts a notification even when nothing was being
    // recorded.
    if (m_recording)
        cancelRecording();
}

QString KeysPane::keysCaption()
{
    return QStringLiteral(
        "The sun and speaker keys on your keyboard can change your external monitors too. They need input "
        "access, allowed once.");
}

bool KeysPane::interceptMediaKeys() const
{
    return m_model.settings().interceptMediaKeys;
}

QString KeysPane::grantNote() const
{
    return grantNote(m_access.form(m_granted).allowEnabled);
}

QString KeysPane::grantNote(bool allowOffered)
{
    const QString buttons = allowOffered
        ? QStringLiteral(
            "Allow Input Access asks for your password once, and How to Allow shows the commands "
            "to do it by hand")
        : QStringLiteral("How to Allow shows the commands that allow it");
    return QStringLiteral("Until then, ") + PlatformWords::desktop()
        + QStringLiteral(" handles these keys as usual. ") + buttons + QStringLiteral(": the rule in ")
        + AccessibilityGrant::panePath() + QStringLiteral(" gives ") + Branding::productName()
        + QStringLiteral(" input access, and this pane notices by itself.");
}

QString KeysPane::darkModeCaption() const
{
    return darkModeCaption(m_platform.darkModeSwitch().canSet());
}

QString KeysPane::darkModeCaption(bool switchable)
{
    const QString caption
        = QStringLiteral("Switches ") + PlatformWords::desktop() + QStringLiteral(" between light and dark.");
    if (switchable)
        return caption;
    return caption + QLatin1Char(' ') + MenuFooter::darkModeUnavailable()
        + QStringLiteral(", so the button and the shortcut do nothing here.");
}

bool KeysPane::darkModeShortcutOn() const
{
    return m_model.settings().darkModeShortcutOn;
}

QStringList KeysPane::shortcutKeys() const
{
    return m_model.settings().darkModeShortcut.parts();
}

QString KeysPane::shortcutName() const
{
    if (m_recording)
        return QStringLiteral("Press the new shortcut");
    return QStringLiteral("Shortcut ") + m_model.settings().darkModeShortcut.words()
        + QStringLiteral(". Click to change it.");
}

QStringList KeysPane::defaultShortcutKeys()
{
    return LumivaneSettings::defaultDarkModeShortcut.parts();
}

QVariantList KeysPane::keyTargets()
{
    QVariantList targets;
    for (const KeyTarget target : KeyTarget::allCases) {
        targets.append(QVariantMap {
            { QStringLiteral("title"), target.label() }, { QStringLiteral("value"), target.rawValue() } });
    }
    return targets;
}

QString KeysPane::keyTarget() const
{
    return m_model.settings().keyTarget.rawValue();
}

double KeysPane::keyStep() const
{
    const double step = m_model.settings().keyStep;
    // std::clamp hands a NaN back unchanged, since its comparisons are all false, so it is caught
    // before. Infinities need no such care and end at the limits.
    if (std::isnan(step))
        return stepFrom;
    return std::clamp(step, stepFrom, stepTo);
}

QString KeysPane::stepReadout() const
{
    // What one press moves, as it moves it: the default 1/16 reads 6.25%, not a rounded 6% that the
    // levels a press leaves behind would belie.
    const double percent = std::round(keyStep() * 10000) / 100;
    // The 'g' format leaves out trailing zeros: a step of 0.1 reads 10% and one of 0.125 reads
    // 12.5%.
    return QString::number(percent, 'g', 6) + QLatin1Char('%');
}

QStringList KeysPane::fineStepKeys()
{
    return { QStringLiteral("Shift"), QStringLiteral("Alt") };
}

void KeysPane::setInterceptMediaKeys(bool on)
{
    m_writer.write([&](LumivaneSettings& s) { s.interceptMediaKeys = on; });
    // Posted after the write, so that a listener that reads the settings finds the new choice.
    m_notifications.post(Notifications::keysChanged);
    if (on && !m_granted)
        askForAccessibility();
}

// Compares a fresh reading with the one kept, so the timer, the return to the application and the
// access request can call it as often as they like. A grant that was lost passes through here too
// and sets the timer going again while the pane is shown.
void KeysPane::refreshGrant()
{
    const bool granted = AccessibilityGrant::isGranted(m_platform);
    if (granted == m_granted)
        return;
    // Stored before the signal, because the getters read again in answer to it use m_granted.
    m_granted = granted;
    Q_EMIT grantedChanged();
    followGrant();
    if (granted)
        m_notifications.post(Notifications::accessibilityChanged);
}

void KeysPane::followGrant()
{
    if (m_shown && !m_granted)
        m_recheck.start();
    else
        m_recheck.stop();
}

void KeysPane::askForAccessibility()
{
    const FlightRecorder::Fields from { { QStringLiteral("from"), QStringLiteral("keys-pane") } };
    // A moment first, so that what the request shows comes after this click has been handled.
    const auto afterAMoment = [this](std::function<void()> action) {
        startTask(this, [clock = &m_clock, action = std::move(action)]() -> QCoro::Task<> {
            co_await clock->sleep(std::chrono::milliseconds(200));
            action();
        });
    };
    // With the helper ready, the fields and the delay are handed to the access request. Otherwise
    // this method records the request itself and asks the platform after the same delay.
    if (m_access.helperState() == InputAccessHelper::State::ready) {
        m_access.ask(from, afterAMoment);
        return;
    }
    m_recorder.record(QStringLiteral("accessibility-requested"), from);
    // Captures the platform instead of the pane: the action runs 200 ms later, and the platform
    // outlives the pane.
    afterAMoment([platform = &m_platform] { AccessibilityGrant::request(*platform); });
}

void KeysPane::openGrantHelp()
{
    m_access.showCommands();
}

void KeysPane::setDarkModeShortcutOn(bool on)
{
    m_writer.write([&](LumivaneSettings& s) { s.darkModeShortcutOn = on; });
    shortcutChanged(false);
}

void KeysPane::pressRecorder()
{
    if (m_recording)
        cancelRecording();
    else
        beginRecording();
}

void KeysPane::beginRecording()
{
    setRecording(true, std::nullopt);
    shortcutChanged(true);
}

void KeysPane::cancelRecording()
{
    setRecording(false, std::nullopt);
    shortcutChanged(false);
}

void KeysPane::record(const KeyCombo& combo)
{
    // A conflict comes back as the text to show. Recording is then on with that text, and neither
    // the settings nor the notification hub is touched, so the next combination can be tried at
    // once.
    if (auto problem = ShortcutConflict::reason(combo, m_services.conflicts)) {
        setRecording(true, std::move(problem));
        return;
    }
    // Recording ends before the write, because shortcutName gives the prompt while m_recording is
    // set. When the write makes it be read again, it must already name the stored shortcut.
    setRecording(false, std::nullopt);
    m_writer.write([&](LumivaneSettings& s) { s.darkModeShortcut = combo; });
    shortcutChanged(false);
}

void KeysPane::restoreDefaultShortcut()
{
    record(LumivaneSettings::defaultDarkModeShortcut);
}

void KeysPane::toggleDarkMode()
{
    // Calling an empty std::function throws, so without this service the call does nothing.
    if (m_services.toggleDarkMode)
        m_services.toggleDarkMode();
}

void KeysPane::setKeyTarget(const QString& rawValue)
{
    // A raw value that names no target is ignored, and the stored target stays.
    if (const auto target = KeyTarget::fromRawValue(rawValue))
        m_writer.write([&](LumivaneSettings& s) { s.keyTarget = *target; });
}

void KeysPane::setKeyStep(double step)
{
    // A NaN would pass through the clamp into the settings; infinities are turned away as well
    // instead of being stored as a limit.
    if (!std::isfinite(step))
        return;
    // Clamps first, then rounds to whole hundredths: 0.3 is stored as 0.25, 0.137 as 0.14 and
    // 0.0625 as 0.06.
    const double stepped = std::round(std::clamp(step, stepFrom, stepTo) * 100) / 100;
    m_writer.write([&](LumivaneSettings& s) { s.keyStep = stepped; });
}

void KeysPane::shortcutChanged(bool listening)
{
    m_notifications.post(
        Notifications::darkModeShortcutChanged, {}, { { QStringLiteral("listening"), listening } });
}

void KeysPane::setRecording(bool recording, std::optional<QString> problem)
{
    // Compared before the assignments below overwrite the old state. The problem counts too, so a
    // second conflict with other words is signalled although recording stays on.
    const bool changed = recording != m_recording || problem != m_shortcutProblem;
    m_recording = recording;
    m_shortcutProblem = std::move(problem);
    m_capture.setActive(recording);
    // The signal comes last, so that its listeners find the flag, the problem and the capture
    // already in agreement.
    if (changed)
        Q_EMIT recordingChanged();
}

void KeysPane::refreshMenu()
{
    const LumivaneSettings& settings = m_model.settings();
    QList<MenuChoice> choices;
    bool pinnedConnected = false;
    for (const DisplayRow& row : m_model.rows()) {
        // An unset pinned display equals no row, so the flag stays false without a check of its
        // own.
        pinnedConnected = pinnedConnected || row.id() == settings.pinnedDisplay;
        choices.append({ row.id(), row.name(),
            row.identity.isBuiltIn ? QStringLiteral("laptopcomputer") : QStringLiteral("display") });
    }
    // A pinned display that is gone stays in the list, so that the user can see it and choose another.
    if (settings.pinnedDisplay && !pinnedConnected) {
        choices.append({ *settings.pinnedDisplay,
            m_model.displayName(*settings.pinnedDisplay) + QStringLiteral(" — not connected"),
            QStringLiteral("display") });
    }
    // Without a pinned display the menu shows the first one, while the setting itself stays unset.
    // The first choice has to be read here, before the list is moved into the menu.
    QVariant selection = settings.pinnedDisplay ? QVariant(*settings.pinnedDisplay)
        : choices.isEmpty()                     ? QVariant(QString())
                                                : choices.first().value;
    m_pinnedMenu.setChoices(std::move(choices));
    m_pinnedMenu.setSelection(selection);
}

} // namespace Lumivane
