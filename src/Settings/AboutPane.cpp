/*
 * Supplies the About pane's texts and switches from three sources: the model's update status, the
 * branding, and an optional set of update hooks. Status texts are worked out on each read, and the
 * model's signals are passed on so that views read again. Presses on links and folder buttons go
 * through two services, openUrl and reveal, whose failure callback fills one shared answer with
 * the address or path to copy. The switch values are copies, filled by appear() and then changed
 * together with their hooks.
 */
#include "AboutPane.h"

#include "AppModel/AppModel.h"
#include "Deck/SavedToast.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/Build.h"
#include "LumivaneCore/ExternalOpen.h"
#include "LumivaneCore/LumivanePaths.h"
#include "LumivaneCore/PlatformWords.h"
#include "Panel/PanelSupportFolder.h"
#include "Settings/LastCheckLine.h"

#include <QDir>

namespace Lumivane {

namespace {

// The two openers are left empty, because the application's versions need the pane itself as their
// context; the constructor fills them in. The clock is a function, so the time is taken anew at
// each read.
AboutPane::Services applicationServices()
{
    return AboutPane::Services {
        .hooks = UpdateHooks::current(),
        .home = QDir::homePath(),
        .now = [] { return QDateTime::currentDateTime(); },
        .locale = QLocale(),
        .openUrl = {},
        .reveal = {},
    };
}

} // namespace

AboutPane::AboutPane(AppModel& model, SavedToast& toast, QObject* parent)
    : AboutPane(model, toast, applicationServices(), parent)
{ }

// The support folder is shortened with m_services.home, since the parameter has been moved from by
// then. This relies on m_services being declared before m_supportFolder.
AboutPane::AboutPane(AppModel& model, SavedToast& toast, Services services, QObject* parent)
    : PaneModel(parent)
    , m_model(model)
    , m_toast(toast)
    , m_services(std::move(services))
    , m_supportFolder(abbreviatedHome(LumivanePaths::support(), m_services.home))
    , m_reportSending(model.settings().reportSendingAllowed)
{
    // A passed-in opener is kept; only an empty one gets the desktop's.
    if (!m_services.openUrl) {
        m_services.openUrl = [this](const QUrl& url, std::function<void()> failed) {
            ExternalOpen::open(url, this, std::move(failed));
        };
    }
    if (!m_services.reveal) {
        m_services.reveal = [this](const QString& folder, std::function<void()> failed) {
            PanelSupportFolder::reveal(folder, this, std::move(failed));
        };
    }
    // The signal stands for a change to any setting. Comparing with the kept value makes the
    // privacy statement notify only when its own wording changes.
    connect(&m_model, &AppModel::settingsChanged, this, [this] {
        const bool reportSending = m_model.settings().reportSendingAllowed;
        if (reportSending == m_reportSending)
            return;
        m_reportSending = reportSending;
        Q_EMIT privacyStatementChanged();
    });
    connect(&m_model, &AppModel::updateStatusChanged, this, &AboutPane::statusChanged);
    // Whether the copy may update itself decides which switches take a change.
    connect(&m_model, &AppModel::updateStatusChanged, this, &AboutPane::switchesChanged);
}

// Without hooks the switches keep their starting values. With them, this read also picks up
// changes made elsewhere since the pane was last shown.
void AboutPane::appear()
{
    if (!m_services.hooks)
        return;
    const UpdateHooks& hooks = *m_services.hooks;
    m_automaticChecks = hooks.automaticChecks();
    m_automaticDownloads = hooks.automaticDownloads();
    m_automaticInstalls = hooks.automaticInstalls();
    Q_EMIT switchesChanged();
}

QString AboutPane::productName() const
{
    return Branding::productName();
}

QString AboutPane::caption() const
{
    return QStringLiteral("Brightness, contrast, and volume for the monitors your desktop will not reach.");
}

QString AboutPane::versionLine() const
{
    return QStringLiteral("v") + Branding::version() + QStringLiteral(" (") + Branding::build()
        + QStringLiteral(") · ") + Build::sha();
}

QString AboutPane::privacyStatement() const
{
    // The middle part appears only while report sending is allowed, so the sentence follows the
    // consent.
    return Branding::productName() + QStringLiteral(" goes online only to check for its own updates")
        + (m_reportSending ? QStringLiteral(" and to send the problem reports you send") : QString())
        + QStringLiteral(". It collects nothing and has no analytics.");
}

QString AboutPane::siteLink() const
{
    return Branding::siteHost() + QStringLiteral(" ↗");
}

QString AboutPane::makerLink() const
{
    return QStringLiteral("Orrewick ↗");
}

QString AboutPane::revealTitle() const
{
    return PlatformWords::showInFileManager();
}

// While a check runs, the earlier "up to date" result does not count, so the symbol and title go
// back to the neutral form.
bool AboutPane::settledUpToDate() const
{
    const UpdateStatus& status = m_model.updateStatus();
    return status.availability.kind == UpdateAvailability::Kind::upToDate && !status.checking;
}

QString AboutPane::statusSymbol() const
{
    return settledUpToDate() ? QStringLiteral("checkmark.circle")
                             : QStringLiteral("arrow.triangle.2.circlepath");
}

QString AboutPane::statusTitle() const
{
    return settledUpToDate() ? QStringLiteral("v") + Branding::version() + QStringLiteral(" is up to date.")
                             : QStringLiteral("Running v") + Branding::version();
}

QString AboutPane::statusSubtitle() const
{
    // The order decides: a running check hides an earlier failure, and a failure hides the time of
    // the last check.
    const UpdateStatus& status = m_model.updateStatus();
    if (status.checking)
        return QStringLiteral("Checking…");
    if (status.failed)
        return QStringLiteral("The update server could not be reached.");
    return lastCheckLine(status.lastChecked, m_services.now(), m_services.locale);
}

bool AboutPane::checkNowEnabled() const
{
    const UpdateStatus& status = m_model.updateStatus();
    return !status.checking && status.canUpdate;
}

QString AboutPane::offeredVersion() const
{
    const UpdateAvailability& availability = m_model.updateStatus().availability;
    return availability.kind == UpdateAvailability::Kind::available ? availability.version : QString();
}

QString AboutPane::offerTitle() const
{
    const QString version = offeredVersion();
    return version.isEmpty() ? QString() : QStringLiteral("v") + version + QStringLiteral(" is available.");
}

bool AboutPane::installEnabled() const
{
    return m_model.updateStatus().canUpdate;
}

bool AboutPane::cannotUpdate() const
{
    return !m_model.updateStatus().canUpdate;
}

// Prefers the reason given by the hooks. The function is tested before the call, because calling
// an empty std::function throws; without a reason the general sentence is used.
QString AboutPane::cannotUpdateNote() const
{
    if (m_services.hooks && m_services.hooks->whyNotServed) {
        if (const std::optional<QString> reason = m_services.hooks->whyNotServed())
            return *reason;
    }
    return QStringLiteral("This copy cannot update itself: it was not installed where it can replace itself. "
                          "Install it under your home folder and open it again.");
}

void AboutPane::openSite()
{
    openPage(Branding::siteURL(), QStringLiteral("product"));
}

void AboutPane::openMaker()
{
    openPage(Branding::makerURL(), QStringLiteral("product"));
}

void AboutPane::revealSupportFolder()
{
    // Cleared before the call, not after: the failure callback may run at once, and its answer
    // would then be wiped.
    setUnopened({});
    m_services.reveal(LumivanePaths::support(), [this] { showUnopenedFolder(); });
}

void AboutPane::openPage(const QUrl& address, const QString& card)
{
    setUnopened({});
    // The callback holds its own copies of the address and the card, since it may run after this
    // method has returned.
    m_services.openUrl(address, [this, address, card] { setUnopened(unopenedPage(address, card)); });
}

void AboutPane::showUnopenedPage(const QUrl& address)
{
    setUnopened(unopenedPage(address, QStringLiteral("product")));
}

// The address is written percent-encoded, so it can be pasted into a browser as it stands.
AboutPane::Unopened AboutPane::unopenedPage(const QUrl& address, const QString& card)
{
    return { card, QStringLiteral("Nothing on this computer opened the page. Its address:"),
        address.toString(QUrl::FullyEncoded) };
}

void AboutPane::showUnopenedFolder()
{
    setUnopened({ QStringLiteral("data"), QStringLiteral("No file manager showed the folder. It is here:"),
        QDir::toNativeSeparators(LumivanePaths::support()) });
}

void AboutPane::setUnopened(Unopened unopened)
{
    // An equal answer sends no signal, so clearing an already empty one before each press stays
    // quiet.
    if (unopened == m_unopened)
        return;
    m_unopened = std::move(unopened);
    Q_EMIT unopenedChanged();
}

// Tests again what the button shows as enabled, as any view can invoke this. Without hooks, during
// a check, or in a copy that cannot update, the call does nothing.
void AboutPane::checkNow() const
{
    if (m_services.hooks && checkNowEnabled())
        m_services.hooks->checkNow();
}

void AboutPane::openReleaseNotes()
{
    const QString version = offeredVersion();
    if (!version.isEmpty())
        openPage(releaseNotesURL(version), QStringLiteral("updates"));
}

// Needs hooks, a version on offer and a copy that can update; the offer may have gone since the
// button was drawn.
void AboutPane::install() const
{
    if (m_services.hooks && !offeredVersion().isEmpty() && installEnabled())
        m_services.hooks->install();
}

// The hooks are tested first because the setter is read out of them. changeSwitch() then decides
// whether the change is taken.
void AboutPane::setAutomaticChecks(bool on)
{
    if (m_services.hooks)
        changeSwitch(checksSwitchEnabled(), m_automaticChecks, on, m_services.hooks->setAutomaticChecks);
}

void AboutPane::setAutomaticDownloads(bool on)
{
    if (m_services.hooks)
        changeSwitch(
            downloadsSwitchEnabled(), m_automaticDownloads, on, m_services.hooks->setAutomaticDownloads);
}

void AboutPane::setAutomaticInstalls(bool on)
{
    if (m_services.hooks)
        changeSwitch(
            installsSwitchEnabled(), m_automaticInstalls, on, m_services.hooks->setAutomaticInstalls);
}

// The state is one of the pane's own members, passed by reference. A value equal to the present
// one neither reaches the hook nor shows the toast. Example: with checks off, asking for downloads
// on comes in with enabled false, so downloads stay off and only the signal goes out.
void AboutPane::changeSwitch(bool enabled, bool& state, bool on, const std::function<void(bool)>& setter)
{
    if (enabled && state != on) {
        state = on;
        setter(on);
        m_toast.show();
    }
    // Also when refused: the switch that asked shows the kept value again.
    Q_EMIT switchesChanged();
}

QString AboutPane::abbreviatedHome(const QString& path, const QString& home)
{
    QString base = home;
    // Trailing slashes go, but a lone "/" stays, so that the root can be recognised below.
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    // With the root as home, a "~" would stand for the whole disk, so the path is left as it is.
    if (base.isEmpty() || base == QStringLiteral("/"))
        return path;
    if (path == base)
        return QStringLiteral("~");
    // The slash is part of the comparison: with home "/home/u", "/home/u/data" becomes "~/data",
    // while "/home/user2" stays whole.
    if (path.startsWith(base + u'/'))
        return QStringLiteral("~") + path.mid(base.size());
    return path;
}

QUrl AboutPane::releaseNotesURL(const QString& version)
{
    QUrl url = Branding::siteURL();
    QString path = url.path(QUrl::FullyEncoded);
    // Without this, a site address that ends in a slash would give two slashes before
    // "release-notes".
    while (path.endsWith(u'/'))
        path.chop(1);
    // Encodes the name as a single path part: a version "1.2+3" goes in as "1.2%2B3", and a slash
    // in it could not start a new folder.
    const QByteArray file
        = QUrl::toPercentEncoding(Branding::productName() + u'-' + version + QStringLiteral(".html"));
    // The path is already encoded, which strict mode accepts. The default mode would take each
    // percent sign literally and turn "%2B" into "%252B".
    url.setPath(path + QStringLiteral("/release-notes/") + QString::fromLatin1(file), QUrl::StrictMode);
    return url;
}

} // namespace Lumivane
