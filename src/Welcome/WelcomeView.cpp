/*
 * Stands between the walkthrough's view and the application: it keeps the current page and turns
 * the model, the settings and the platform's state into the strings, lists and maps the view
 * reads. Most of these are worked out afresh on each read, and the signals tell the view when to
 * read again. Input access is remembered in m_granted, which refreshGrant() updates after a
 * periodic check or a finished request. appear() and disappear() bracket the time the checks run,
 * and press() takes the footer's buttons either to another page or out through the hooks.
 */
#include "WelcomeView.h"

#include "AppModel/AppModel.h"
#include "Deck/InlineMarkdown.h"
#include "LumivaneCore/AccessibilityGrant.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/PlatformWords.h"
#include "LumivaneCore/PresetLevel.h"
#include "LumivaneCore/TrayWords.h"
#include "MonitorAccess.h"
#include "Panel/AppStatus.h"
#include "Panel/DisplayCheck.h"
#include "Panel/LevelSliderDrag.h"
#include "Panel/MenuBarMark.h"
#include "Platform/Platform.h"
#include "Platform/SessionEvents.h"
#include "Platform/StartTask.h"
#include "TryItCard.h"

#include <QBuffer>
#include <QPointer>
#include <chrono>

namespace Lumivane {

namespace {

// Works on its own copy and changes just the first character; the test keeps an empty text from
// being indexed.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// A missing level becomes an invalid QVariant, which QML sees as undefined, so it can't be
// mistaken for a level of 0.
QVariant optionalLevel(const std::optional<double>& level)
{
    return level ? QVariant(*level) : QVariant();
}

} // namespace

// The hooks parameter is moved from early on, so later initializers must read m_hooks, as the one
// for the copyText callback does. Members are initialized in the order of their declaration, so
// m_hooks has to be declared before m_access.
WelcomeView::WelcomeView(
    Services services, InputAccessHelper helper, WelcomePage start, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_model(services.model)
    , m_platform(services.platform)
    , m_clock(services.clock)
    , m_recorder(services.recorder)
    , m_notifications(services.notifications)
    , m_hooks(std::move(hooks))
    , m_page(start)
    , m_saved(services.clock)
    , m_granted(AccessibilityGrant::isGranted(services.platform))
    , m_check(new DisplayCheck(services.model, this))
    , m_access({ .platform = services.platform,
          .clock = services.clock,
          .recorder = services.recorder,
          .helper = std::move(helper),
          .copyText = m_hooks.copyText })
    , m_recheck(services.clock, std::chrono::seconds(1), [this] { refreshGrant(); })
{
    // refreshGrant() reports only changes, so the starting state has to be handed over here.
    m_recheck.setMissing(!m_granted);
    connect(&m_access, &InputAccessRequest::changed, this, &WelcomeView::permissionChanged);
    // Looks at the grant as soon as a request has run, without waiting for the next periodic
    // check.
    connect(&m_access, &InputAccessRequest::ran, this, &WelcomeView::refreshGrant);
    // Three sources share one signal, because what the view shows of the displays depends on all
    // of them: the state of the check, the rows, and the settings that decide whether a card's
    // remedy mentions dimming.
    connect(m_check, &DisplayCheck::changed, this, &WelcomeView::displaysChanged);
    connect(&m_model, &AppModel::rowsChanged, this, &WelcomeView::displaysChanged);
    connect(&m_model, &AppModel::settingsChanged, this, &WelcomeView::displaysChanged);
    connect(&m_platform.sessionEvents(), &SessionEvents::woke, &m_recheck, &PermissionRecheck::resumed);
    connect(
        &m_notifications, &Notifications::posted, this, [this](const QString& name, const QVariant& object) {
            // The object is a QVariant that could hold anything, and value() would turn a wrong
            // type into a default page; the type test drops such a post instead.
            if (name == Notifications::welcomeGoTo && object.metaType() == QMetaType::fromType<WelcomePage>())
                setPage(object.value<WelcomePage>());
        });
}

WelcomeView::~WelcomeView() = default;

void WelcomeView::setPage(WelcomePage page)
{
    // Asking for the page already shown emits nothing, so bindings on the page are not run again
    // for no change.
    if (page == m_page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

// On the permission page, for example, the welcome row is passed, the permission row is current,
// and the last two are neither.
QVariantList WelcomeView::railRows() const
{
    QVariantList rows;
    for (const WelcomePage page : WelcomeSteps::pages) {
        rows.append(QVariantMap {
            { QStringLiteral("page"), rawValue(page) },
            { QStringLiteral("title"), WelcomeSteps::title(page) },
            { QStringLiteral("symbol"), WelcomeSteps::symbol(page) },
            { QStringLiteral("current"), page == m_page },
            { QStringLiteral("passed"), WelcomeSteps::isPassed(page, m_page) },
        });
    }
    return rows;
}

QVariantList WelcomeView::footerButtons() const
{
    QVariantList buttons;
    for (const WelcomeSteps::Button& button : WelcomeSteps::footer(m_page)) {
        // The action travels as a number, because the view hands the same number back to press().
        buttons.append(QVariantMap {
            { QStringLiteral("label"), button.label },
            { QStringLiteral("kind"), button.kind },
            { QStringLiteral("action"), int(button.action) },
            { QStringLiteral("isDefault"), button.isDefault },
        });
    }
    return buttons;
}

QVariantMap WelcomeView::texts() const
{
    const QString product = Branding::productName();
    // Read once, so that all the tray wording in one map agrees.
    const bool tray = trayShown();
    return {
        { QStringLiteral("windowTitle"), QStringLiteral("Welcome to ") + product },
        { QStringLiteral("productName"), product },
        // The walkthrough is reopened from the menu later, so the rail says what the menu calls it.
        { QStringLiteral("railKicker"), QStringLiteral("Welcome & Permissions") },
        { QStringLiteral("versionLine"),
            QStringLiteral("v") + Branding::version() + QStringLiteral(" · build ") + Branding::build() },
        { QStringLiteral("welcomeCaption"),
            QStringLiteral("Brightness, contrast and volume for every monitor on ")
                + PlatformWords::thisComputer() + QLatin1Char('.') },
        { QStringLiteral("welcomeNote"),
            QStringLiteral("A laptop's brightness keys change only its built-in display. ") + product
                + QStringLiteral(
                    " changes your monitors' own brightness, contrast and volume over the display "
                    "cable, with a standard called DDC/CI.") },
        { QStringLiteral("slidersBody"), TrayWords::slidersBody(tray) },
        { QStringLiteral("accessTitle"), MonitorAccess::accessTitle() },
        { QStringLiteral("accessBody"), MonitorAccess::accessBody() },
        { QStringLiteral("notNeededTitle"), MonitorAccess::needsTitle() },
        { QStringLiteral("monitorsBody"), MonitorAccess::monitorsBody() },
        { QStringLiteral("notNeededCaption"),
            QStringLiteral("Everything else ") + product + QStringLiteral(" does.") },
        { QStringLiteral("stubbornNote"),
            QStringLiteral("The access comes from the rule in ") + AccessibilityGrant::panePath()
                + QStringLiteral(
                    ". When it is there and the keys are still not seen, replug the keyboard or log out "
                    "and back in, then press Allow Input Access above again.") },
        { QStringLiteral("whereItLivesCaption"), TrayWords::whereItLivesCaption(tray) },
        { QStringLiteral("whereItLivesBody"), linked(TrayWords::whereItLivesBody(tray)) },
        { QStringLiteral("startingUpCaption"), TrayWords::startingUpCaption(tray) },
        { QStringLiteral("loginTitle"),
            QStringLiteral("Start ") + product + QStringLiteral(" when I log in") },
        { QStringLiteral("loginBlockedNote"),
            capitalized(PlatformWords::desktop())
                + QStringLiteral(" is holding this back: its autostart entry for ") + product
                + QStringLiteral(" is switched off. Switch it on in ") + PlatformWords::desktopSettings()
                + QLatin1Char('.') },
        { QStringLiteral("noDisplaysCaption"),
            product
                + QStringLiteral(
                    " can't see a monitor. A sleeping monitor looks the same as an unplugged one, so "
                    "wake it and check again.") },
        { QStringLiteral("monitorBody"),
            linked(QStringLiteral(
                       "If the monitor's own menu has a **DDC/CI** setting, turn it on. Look under "
                       "General, Setup, System or Other Settings; a few makers call it MCCS. [Settings, "
                       "then Displays](lumivane://settings/displays) says what ")
                + product + QStringLiteral(" can reach on each screen.")) },
    };
}

// Encodes the image as PNG in memory and returns it inside a data URL, so the view can load it
// without a file or an image provider.
QUrl WelcomeView::mark() const
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    MenuBarMark::bandedImage(QSizeF(56, 41), 3).save(&buffer, "PNG");
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

// Built from the same status rows as needsAttention(), so the line and the warning mark rest on
// the same facts.
QString WelcomeView::statusLine() const
{
    return AppStatus::line(AppStatus::rows(m_model));
}

bool WelcomeView::needsAttention() const
{
    return AppStatus::needsAttention(AppStatus::rows(m_model));
}

// Counts every row, including built-in displays and those that take no commands.
QString WelcomeView::found() const
{
    return WelcomeSteps::found(int(m_model.rows().size()));
}

QVariantList WelcomeView::cards() const
{
    QVariantList cards;
    for (const TryItCard& card : TryItCard::of(m_model.rows(), m_model.settings())) {
        // Contrast and volume carry a separate flag each, so the view can leave out a slider
        // without testing for undefined. Brightness has none and is undefined on a card that can't
        // be controlled.
        cards.append(QVariantMap {
            { QStringLiteral("key"), card.key },
            { QStringLiteral("title"), card.title },
            { QStringLiteral("caption"), card.caption },
            { QStringLiteral("readout"), card.readout },
            { QStringLiteral("controllable"), card.controllable },
            { QStringLiteral("brightness"), optionalLevel(card.brightness) },
            { QStringLiteral("contrast"), optionalLevel(card.contrast) },
            { QStringLiteral("volume"), optionalLevel(card.volume) },
            { QStringLiteral("hasContrast"), card.contrast.has_value() },
            { QStringLiteral("hasVolume"), card.volume.has_value() },
            { QStringLiteral("remedy"), card.remedy },
        });
    }
    return cards;
}

QString WelcomeView::monitorsNote() const
{
    return MonitorAccess::note(m_model.rows());
}

bool WelcomeView::checkAgainBelow() const
{
    return TryItCard::checkAgainBelow(m_model.rows());
}

bool WelcomeView::trayShown() const
{
    // Without a hook the tray counts as shown.
    return m_hooks.trayShown ? m_hooks.trayShown() : true;
}

void WelcomeView::appear()
{
    // A tray may have started or gone since the texts were last read.
    Q_EMIT textsChanged();
    // Read again at each appearance, as the autostart entry can be changed outside the
    // application.
    m_loginStatus = LoginItem::status(m_platform);
    Q_EMIT loginChanged();
    m_recheck.appear();
    // The guard covers a view deleted before the task's body runs; nothing of the view is used
    // once the wait is over.
    startTask(this, [self = QPointer<WelcomeView>(this)]() -> QCoro::Task<> {
        if (self)
            co_await self->m_model.refreshOrJoin(false, true);
    });
}

// Counterpart of appear(): the periodic check for input access is told that the page is gone.
void WelcomeView::disappear()
{
    m_recheck.disappear();
}

void WelcomeView::goTo(const QString& page)
{
    // A name that matches no page is ignored.
    if (const auto parsed = welcomePage(page))
        setPage(*parsed);
}

void WelcomeView::press(int action)
{
    const auto which = WelcomeSteps::Action(action);
    // Moves within the walkthrough are settled first. Skip, Done and Open Settings have no target
    // and fall through to the switch.
    if (const auto target = WelcomeSteps::target(m_page, which)) {
        setPage(*target);
        return;
    }
    switch (which) {
    case WelcomeSteps::Action::skip:
    case WelcomeSteps::Action::done:
        if (m_hooks.finish)
            m_hooks.finish();
        break;
    case WelcomeSteps::Action::openSettings: {
        // The hooks may end this object with its window: keep what is needed first.
        const auto openSettings = m_hooks.openSettings;
        // The walkthrough is finished before Settings opens. From here on members may be gone, so
        // only the local copy is used.
        if (m_hooks.finish)
            m_hooks.finish();
        if (openSettings)
            openSettings();
        break;
    }
    // Reached only where there is no page in that direction; the press then does nothing.
    case WelcomeSteps::Action::back:
    case WelcomeSteps::Action::next:
        break;
    }
}

void WelcomeView::refreshGrant()
{
    const bool granted = AccessibilityGrant::isGranted(m_platform);
    // This runs again and again while access is missing, so without this return each run would
    // signal the view.
    if (granted == m_granted)
        return;
    // Stored before the signal, so that a reader answering it sees the new value.
    m_granted = granted;
    m_recheck.setMissing(!granted);
    Q_EMIT permissionChanged();
    // Only gaining access is recorded and announced to the rest of the application. Losing it
    // updates the view and marks the grant as missing for the recheck.
    if (granted) {
        m_recorder.record(QStringLiteral("accessibility-granted"));
        m_notifications.post(Notifications::accessibilityChanged);
    }
}

// Returns no result: the outcome arrives through the request's two signals connected in the
// constructor.
void WelcomeView::askForInputAccess()
{
    m_access.ask({}, m_hooks.stepAside);
}

void WelcomeView::showCommands()
{
    m_access.showCommands();
}

void WelcomeView::copyCommands()
{
    m_access.copyCommands();
}

void WelcomeView::quitAndReopen()
{
    AccessibilityGrant::relaunch(m_platform);
}

void WelcomeView::checkDisplaysAgain()
{
    m_check->run();
}

bool WelcomeView::checking() const
{
    return m_check->isRunning();
}

QString WelcomeView::checkNote() const
{
    return m_check->note();
}

void WelcomeView::setLevel(const QString& key, const QString& level, double value)
{
    // The view names the level by its text form, which is matched against each known level; an
    // unknown name changes nothing.
    for (const PresetLevel candidate : allPresetLevels) {
        if (toString(candidate) == level) {
            m_model.drag(candidate, value, key, candidate == PresetLevel::brightness, true);
            return;
        }
    }
}

LevelSliderDrag* WelcomeView::newSliderDrag()
{
    return new LevelSliderDrag(this);
}

void WelcomeView::setLoginItem(bool on)
{
    // Clears the message of an earlier attempt, so an error shown belongs to the latest one.
    m_loginError.reset();
    try {
        LoginItem::set(m_platform, on);
    } catch (const LoginItem::Error& error) {
        // A refusal does not end the method: the status is still read back and stored below, so
        // the switch returns to what is really in force.
        m_loginError = capitalized(PlatformWords::desktop()) + QStringLiteral(" refused: ")
            + QString::fromStdString(error.what());
    }
    m_loginStatus = LoginItem::status(m_platform);
    LumivaneSettings settings = m_model.settings();
    // Saves what the system reports, not what was asked for. If the user turns the switch on but
    // the status comes back as anything other than enabled, false is stored.
    settings.launchAtLogin = m_loginStatus == LoginItem::Status::enabled;
    m_model.setSettings(settings);
    m_model.saveSettings();
    m_saved.show();
    // Emitted last, when the error, the status and the saved setting all agree.
    Q_EMIT loginChanged();
}

void WelcomeView::openLink(const QString& url)
{
    const QUrl address(url);
    // Only addresses with the application's own scheme are passed on, such as the Settings link in
    // the monitor text. Any other address does nothing, and neither does a link when no hook is
    // set.
    if (address.scheme() == Branding::slug() && m_hooks.openURL)
        m_hooks.openURL(address);
}

QString WelcomeView::linked(const QString& markdown)
{
    return InlineMarkdown::toStyledText(markdown);
}

} // namespace Lumivane
