/*
 * Backs the General pane by reading most values straight from the model's settings and sending
 * changes through one shared writer. When the model reports changed settings, the two menus are
 * refilled and the pane's own signal makes bound properties read again. Login status, the reason
 * the lock cannot run and the tray's presence come from outside the settings, so they are cached
 * in members and refreshed by appear(). Turning the log lock off is the one change that waits for
 * an answer before it is written.
 */
#include "GeneralPane.h"

#include "AppModel/AppModel.h"
#include "LogPrivacy.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/PlatformWords.h"
#include "LumivaneCore/TrayWords.h"
#include "Platform/StartTask.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace Lumivane {

namespace {

// Changes a copy, so the caller's text stays as it was. The empty check matters because text[0]
// needs a first character.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// The login status and the lock's availability are not read here; until appear() runs they stand
// at their defaults, disabled and no reason.
GeneralPane::GeneralPane(
    AppModel& model, SavedToast& toast, Platform& platform, LogLock& lock, Clock& clock, QObject* parent)
    : PaneModel(parent)
    , m_model(model)
    , m_platform(platform)
    , m_lock(lock)
    , m_writer(model, toast)
    , m_unlockMenu(clock)
    , m_keepMenu(clock)
{
    m_unlockMenu.setTitle(QStringLiteral("Stay unlocked after leaving it"));
    m_keepMenu.setTitle(QStringLiteral("Keep the Activity Log for"));
    refreshMenus();

    // The menus are refilled before the signal goes out, so whoever reacts to it finds menus and
    // settings in step.
    connect(&m_model, &AppModel::settingsChanged, this, [this] {
        refreshMenus();
        Q_EMIT settingsChanged();
    });
    // One signal serves all three, since the lock's message, warning and busy state are fetched
    // from the lock whenever a property is read.
    for (const auto signal :
        { &LogLock::authenticatingChanged, &LogLock::messageChanged, &LogLock::warningChanged })
        connect(&m_lock, signal, this, &GeneralPane::lockChanged);

    // A menu writes only what the user picks; a stored value out of range is shown as the nearest
    // allowed one and stays as it is until then.
    connect(&m_unlockMenu, &VanesMenu::selectionWritten, this, [this](const QVariant& value) {
        m_writer.write([&](LumivaneSettings& s) { s.displayLogUnlockMinutes = value.toLongLong(); });
    });
    connect(&m_keepMenu, &VanesMenu::selectionWritten, this, [this](const QVariant& value) {
        m_writer.write([&](LumivaneSettings& s) { s.displayLogKeepDays = value.toLongLong(); });
    });
}

// Nothing here watches the desktop. A login item or tray that changes while the pane stays open is
// noticed at the next appear(), unless setLoginItem() or setTrayShown() asks sooner. Each signal
// follows its assignment so that bindings read the new value.
void GeneralPane::appear()
{
    m_loginStatus = LoginItem::status(m_platform);
    Q_EMIT loginChanged();
    m_logLockUnavailable = m_lock.unavailableReason();
    Q_EMIT lockChanged();
    if (m_trayShown) {
        m_tray = m_trayShown();
        Q_EMIT trayChanged();
    }
}

void GeneralPane::refreshMenus()
{
    const LumivaneSettings& settings = m_model.settings();
    // The choices go in before the selection, so the selected value meets the list it belongs to.
    // The nearest value is for showing; the settings are not touched here.
    m_unlockMenu.setChoices(LogPrivacy::unlockChoices(settings.displayLogUnlockMinutes));
    m_unlockMenu.setSelection(LogPrivacy::nearestUnlockMinutes(settings.displayLogUnlockMinutes));
    m_keepMenu.setChoices(LogPrivacy::keepChoices(settings.displayLogKeepDays));
    m_keepMenu.setSelection(LogPrivacy::nearestKeepDays(settings.displayLogKeepDays));
}

QString GeneralPane::loginTitle()
{
    return QStringLiteral("Start ") + Branding::productName() + QStringLiteral(" when I log in");
}

QString GeneralPane::loginBlockedNote()
{
    return capitalized(PlatformWords::desktop()) + QStringLiteral(" is holding this back. Allow ")
        + Branding::productName() + QStringLiteral(" to start at login in ")
        + PlatformWords::desktopSettings() + QLatin1Char('.');
}

QVariantList GeneralPane::appearanceOptions()
{
    // The value is the same raw string that appearance() returns and setAppearance() parses, so
    // the page can match the current choice without knowing the enum.
    const auto option = [](const QString& title, LumivaneSettings::Appearance appearance) {
        return QVariantMap { { QStringLiteral("title"), title },
            { QStringLiteral("value"), LumivaneSettings::rawValue(appearance) } };
    };
    return {
        option(QStringLiteral("Match Desktop"), LumivaneSettings::Appearance::system),
        option(QStringLiteral("Light"), LumivaneSettings::Appearance::light),
        option(QStringLiteral("Dark"), LumivaneSettings::Appearance::dark),
    };
}

QString GeneralPane::appearance() const
{
    return LumivaneSettings::rawValue(m_model.settings().appearance);
}

QString GeneralPane::presenceTitle()
{
    return QStringLiteral("Where ") + Branding::productName() + QStringLiteral(" Shows Up");
}

QString GeneralPane::presenceCaption() const
{
    return TrayWords::presenceCaption(m_tray);
}

void GeneralPane::setTrayShown(std::function<bool()> shown)
{
    m_trayShown = std::move(shown);
    // Tests the member because the parameter has been moved from. The tray is asked at once rather
    // than at the next appear(), and an empty function puts the answer back to true.
    m_tray = m_trayShown ? m_trayShown() : true;
    Q_EMIT trayChanged();
}

QString GeneralPane::quitTitle()
{
    return QStringLiteral("Quit ") + Branding::productName();
}

QString GeneralPane::quitNote()
{
    return TrayWords::quitNote();
}

QString GeneralPane::taskbarTitle()
{
    return QStringLiteral("Show in the ") + PlatformWords::taskbar()
        + QStringLiteral(" and the app switcher");
}

bool GeneralPane::showInTaskbar() const
{
    // The setting behind the taskbar switch is stored as showInDock; setShowInTaskbar() writes the
    // same field.
    return m_model.settings().showInDock;
}

QString GeneralPane::hudCaption()
{
    return QStringLiteral("The bar ") + Branding::productName()
        + QStringLiteral(" draws on the screen being changed, and how long it stays.");
}

bool GeneralPane::showHUD() const
{
    return m_model.settings().showHUD;
}

double GeneralPane::hudSeconds() const
{
    // Returned as stored, without stepping, so a value that did not come through setHudSeconds()
    // may lie off the slider's steps.
    return m_model.settings().hudSeconds;
}

QString GeneralPane::hudReadout() const
{
    return QString::asprintf("%.1fs", hudSeconds());
}

double GeneralPane::steppedHudSeconds(double seconds)
{
    // NaN would survive both the clamp and the rounding and end up in the settings, so it becomes
    // the shortest time.
    if (std::isnan(seconds))
        return hudSecondsFrom;
    // Steps are counted from the low end of the range, not from zero. For 1.47 the distance is
    // 0.87, or 4.35 steps, which rounds to 4 and gives 0.6 + 0.8 = 1.4; 9 is clamped to 4.0 first
    // and lands on step 17.
    const double steps
        = std::round((std::clamp(seconds, hudSecondsFrom, hudSecondsTo) - hudSecondsFrom) / hudSecondsStep);
    // Whole tenths, so that a step stores 1.4 rather than 1.4000000000000001.
    return std::round((hudSecondsFrom + steps * hudSecondsStep) * 10) / 10;
}

bool GeneralPane::rememberWindowPlaces() const
{
    const LumivaneSettings& settings = m_model.settings();
    return settings.rememberSettingsWindowPlace && settings.rememberOtherWindowPlaces;
}

QString GeneralPane::windowsNote()
{
    return QStringLiteral("Off, each ") + Branding::productName()
        + QStringLiteral(" window opens in the middle of the screen.");
}

QString GeneralPane::privacyCaption()
{
    return QStringLiteral("The Activity Log stays on ") + PlatformWords::thisComputer()
        + QStringLiteral(". It is never synced and never sent with a report.");
}

bool GeneralPane::logLocked() const
{
    return m_model.settings().displayLogLocked;
}

bool GeneralPane::lockNoteWarns() const
{
    // These are the same two conditions that lockNote() tests before its quiet text. A new warning
    // there needs its condition here too, or it is drawn as an ordinary note.
    return m_logLockUnavailable.has_value() || !m_lock.warning().isEmpty();
}

bool GeneralPane::logLockEditable() const
{
    // False while the lock is asking the owner, so the page can hold the switch still until there
    // is an answer.
    return !m_lock.authenticating();
}

QString GeneralPane::lockNote() const
{
    // The reason found at the last appear() outranks the lock's current warning, as it means no
    // check can run at all.
    if (m_logLockUnavailable)
        return *m_logLockUnavailable;
    // A check found that nothing here can ask: the note says so rather than promise a prompt.
    if (!m_lock.warning().isEmpty())
        return m_lock.warning();
    return capitalized(PlatformWords::password()) + QStringLiteral(", before it shows anything. A lock in ")
        + Branding::productName()
        + QStringLiteral(", not encryption: anybody signed in as you can still open the file.");
}

QString GeneralPane::lockMessage() const
{
    return m_lock.message();
}

QString GeneralPane::keepNote()
{
    return QStringLiteral("Older lines are erased from ") + PlatformWords::thisComputer() + QLatin1Char('.');
}

QString GeneralPane::diagnosticsNote()
{
    return QStringLiteral(
               "Diagnostics are not locked. They hold timings, what each monitor answered and what "
               "failed, and leave ")
        + PlatformWords::thisComputer() + QStringLiteral(" only in a problem report you send.");
}

void GeneralPane::setLoginItem(bool on)
{
    // Drops the previous refusal, so that a successful retry does not still show it.
    m_loginError.reset();
    try {
        LoginItem::set(m_platform, on);
    } catch (const LoginItem::Error& error) {
        m_loginError = QStringLiteral("Your desktop refused: ") + QString::fromStdString(error.what());
    }
    // Read back after success and refusal alike, because the desktop decides what the state is. If
    // turning on is refused and the item stays disabled, the switch returns to off and false is
    // stored below.
    m_loginStatus = LoginItem::status(m_platform);
    Q_EMIT loginChanged();
    // An item the desktop holds back does not start at login, so it is stored as off.
    const bool enabled = LoginItem::isOn(m_loginStatus);
    m_writer.write([&](LumivaneSettings& s) { s.launchAtLogin = enabled; });
}

void GeneralPane::setAppearance(const QString& rawValue)
{
    // A string that names no known appearance writes nothing, and the stored choice stays.
    if (const auto appearance = LumivaneSettings::appearanceFromRawValue(rawValue))
        m_writer.write([&](LumivaneSettings& s) { s.appearance = *appearance; });
}

void GeneralPane::setShowInTaskbar(bool on)
{
    m_writer.write([&](LumivaneSettings& s) { s.showInDock = on; });
}

void GeneralPane::setShowHUD(bool on)
{
    m_writer.write([&](LumivaneSettings& s) { s.showHUD = on; });
}

void GeneralPane::setHudSeconds(double seconds)
{
    // Stepped again here, so what is stored keeps to the range and steps whatever number the page
    // passes in.
    const double stepped = steppedHudSeconds(seconds);
    m_writer.write([&](LumivaneSettings& s) { s.hudSeconds = stepped; });
}

void GeneralPane::setRememberWindowPlaces(bool on)
{
    // Both fields change in one write. If only one was on, rememberWindowPlaces() reads off, and
    // switching on brings the two together.
    m_writer.write([&](LumivaneSettings& s) {
        s.rememberSettingsWindowPlace = on;
        s.rememberOtherWindowPlaces = on;
    });
}

void GeneralPane::setLogLock(bool on)
{
    if (on) {
        m_writer.write([](LumivaneSettings& s) { s.displayLogLocked = true; });
        return;
    }
    // The pane may be gone (another pane chosen, the window closed) before the owner answers.
    startTask(
        this, [self = QPointer<GeneralPane>(this), lock = QPointer<LogLock>(&m_lock)]() -> QCoro::Task<> {
            // The lock is needed just to start the question, so it is tested before the wait and
            // not used after it. The pane is needed for the write, so it is tested after the wait.
            if (!lock)
                co_return;
            const bool allowed = co_await lock->authorizeTurningOff();
            // A refusal leaves the stored lock on, as nothing has been written yet.
            if (!allowed || !self)
                co_return;
            self->m_writer.write([](LumivaneSettings& s) { s.displayLogLocked = false; });
        });
}

void GeneralPane::openActivityLog()
{
    // Leaves the request with the model; the pane does not switch to the log itself.
    m_model.setPendingPane(SettingsPane::log);
}

} // namespace Lumivane
