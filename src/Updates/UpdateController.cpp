/*
 * Connects an update engine to the application's status, preferences and idle installer. start()
 * creates the engine when the build and feed allow it, and checkQuietly() probes the feed. The
 * engine answers through the delegate methods, where those that report results queue their work
 * with soon() and change m_status through edit(), which tells the observer. An install handed over
 * by installOnQuit() is kept in m_heldInstall, with its version in the preferences so that the
 * next launch can offer it again; install() is the person's way to run it.
 */
#include "UpdateController.h"

#include "Engine/VersionComparison.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/ProductConfiguration.h"
#include "LumivaneCore/UpdateAutomation.h"

#include <QPointer>
#include <QSysInfo>
#include <QTimer>

namespace Lumivane {

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

UpdateController::Environment UpdateController::Environment::current()
{
    Environment environment;
    // The variable's presence turns the test feed on, and the rest of the class asks only whether
    // testFeed holds a value. The install variable below counts only when it is exactly 1, and
    // only together with a test feed.
    if (qEnvironmentVariableIsSet("LUMIVANE_UPDATE_TEST_FEED"))
        environment.testFeed = qEnvironmentVariable("LUMIVANE_UPDATE_TEST_FEED");
    environment.testInstallVariable
        = qEnvironmentVariable("LUMIVANE_UPDATE_TEST_INSTALL") == QLatin1String("1");
    const QUrl feed = ProductConfiguration::load().updateFeed;
    if (!feed.isEmpty())
        environment.feedURL = feed.toString();
    environment.bundleIdentifier = Branding::bundleIdentifier();
    environment.installedVersion = Branding::build();
    // The feed's minimum and maximum system versions are compared with this kernel version, not
    // with the system's marketing version.
    environment.systemVersion = QSysInfo::kernelVersion();
    return environment;
}

UpdateController::UpdateController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Filled in before the driver is made, because the driver receives a copy of it. The timer has
    // this object as its context, so a delayed action is dropped once the controller is gone.
    if (!m_services.later) {
        m_services.later = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            QTimer::singleShot(delay, this, std::move(action));
        };
    }
    // Must exist before the driver, which is handed a reference to it.
    m_autoInstall = std::make_unique<UpdateAutoInstall>(m_services.autoInstall);
    m_driver = std::make_unique<UpdateDriver>(*m_autoInstall,
        UpdateDriver::Services { .window = m_services.window,
            .record = m_services.record,
            .later = m_services.later,
            .testInstall = testInstallsAtLaunch() });
}

UpdateController::~UpdateController()
{
    // The engine talks to the driver and to this delegate: it goes first.
    m_engine.reset();
}

void UpdateController::record(const QString& event, const QMap<QString, QString>& fields) const
{
    if (m_services.record)
        m_services.record(event, fields);
}

// Applies the change to a copy and calls the observer only if the result differs. Each call
// notifies separately, so an observer can see the steps between two edits in a row. m_status is
// already updated when the observer runs, so reading it from there gives the new state.
template<typename Edit>
void UpdateController::edit(Edit change)
{
    UpdateStatus next = m_status;
    change(next);
    if (next == m_status)
        return;
    m_status = next;
    if (m_onChange)
        m_onChange(m_status);
}

template<typename F>
void UpdateController::soon(F work)
{
    // Callbacks that must return at once do their work after they have returned.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

bool UpdateController::testInstallsAtLaunch() const
{
    return m_services.environment.testFeed.has_value() && m_services.environment.testInstallVariable;
}

// A test feed counts as served even before an engine exists; otherwise a started engine, a feed
// address and no objection from the engine are all required.
bool UpdateController::served() const
{
    if (m_services.environment.testFeed)
        return true;
    return m_engine && m_services.environment.feedURL && !m_engine->whyNotServed();
}

// The reasons are tried in order, build before engine. No reason does not mean that updates are
// served: with a feed address but no started engine this answers nothing, while served() is false.
std::optional<QString> UpdateController::whyNotServed() const
{
    if (m_services.environment.testFeed)
        return std::nullopt;
    if (!m_services.environment.feedURL)
        return QStringLiteral("This copy was built without an update feed, so it cannot update itself.");
    if (m_services.environment.bundleIdentifier.endsWith(QLatin1String(".dev")))
        return QStringLiteral("This is a development build: it does not update itself.");
    if (m_engine)
        return m_engine->whyNotServed();
    return std::nullopt;
}

bool UpdateController::installSwitch() const
{
    return m_services.preferences && UpdateAutomation::storedInstall(*m_services.preferences);
}

QString UpdateController::heldVersionKey()
{
    return QStringLiteral("HeldUpdateVersion");
}

// A missing key and an empty value both read as no held version.
std::optional<QString> UpdateController::heldVersion() const
{
    if (!m_services.preferences)
        return std::nullopt;
    const QString version = m_services.preferences->value(heldVersionKey()).toString();
    return version.isEmpty() ? std::nullopt : std::optional(version);
}

void UpdateController::setHeldVersion(const std::optional<QString>& version)
{
    // An unchanged version skips the write and the sync, so callers can clear the key on every
    // check at little cost.
    if (!m_services.preferences || heldVersion() == version)
        return;
    if (version)
        m_services.preferences->setValue(heldVersionKey(), *version);
    else
        m_services.preferences->remove(heldVersionKey());
    // Written out at once, since the process may be about to quit.
    m_services.preferences->sync();
}

void UpdateController::start()
{
    // Can be called repeatedly: a running engine is kept, and after a failed start m_engine is
    // still empty, so the next call tries again with a new engine.
    if (m_engine)
        return;
    const Environment& environment = m_services.environment;
    if (!environment.feedURL && !environment.testFeed)
        return;
    if (environment.bundleIdentifier.endsWith(QLatin1String(".dev")) && !environment.testFeed)
        return;
    // No engine in this build: the updater stays not started.
    std::unique_ptr<UpdateEngine> engine
        = m_services.maker ? m_services.maker(*m_driver, *this) : std::unique_ptr<UpdateEngine>();
    if (!engine)
        return;
    // The engine becomes m_engine only after it has started. On failure the local pointer destroys
    // it, and the other methods go on seeing no engine.
    if (const std::optional<UpdateError> error = engine->start()) {
        record(QStringLiteral("update-check-failed"),
            { { QStringLiteral("reason"), QStringLiteral("the updater did not start") },
                { QStringLiteral("errorCode"), QString::number(error->code) } });
        return;
    }
    m_engine = std::move(engine);
    m_autoInstall->setRecord(m_services.record);
    const QPointer<UpdateController> self(this);
    // Asked anew at each use, so a changed setting takes effect without a restart. Checks,
    // downloads and the install switch must all be on.
    m_driver->setInstallsAutomatically([self] {
        return self && self->m_engine && self->m_engine->automaticChecks()
            && self->m_engine->automaticDownloads() && self->installSwitch();
    });
    m_driver->setRetry([self] {
        if (self)
            self->install();
    });
    // Read after m_engine is set, because without a test feed served() answers false as long as
    // there is no engine.
    const bool canUpdate = served();
    const std::optional<QDateTime> last = m_engine->lastCheckDate();
    const std::optional<QString> held = heldVersion();
    edit([&](UpdateStatus& status) { status.canUpdate = canUpdate; });
    edit([&](UpdateStatus& status) { status.lastChecked = last; });
    // An install held at the last quit is offered again at once; the launch read confirms it.
    if (held && canUpdate)
        edit([&](UpdateStatus& status) { status.availability = UpdateAvailability::available(*held); });
    record(QStringLiteral("updater-started"),
        { { QStringLiteral("feed"),
              environment.testFeed ? *environment.testFeed
                                   : environment.feedURL.value_or(QStringLiteral("none")) },
            { QStringLiteral("automaticChecks"), flag(m_engine->automaticChecks()) } });
}

void UpdateController::checkQuietly()
{
    // The checking flag keeps a second probe from starting while one runs. It is cleared by the
    // queued work of didFindValidUpdate(), didNotFindUpdate() or didFinishCycle().
    if (!m_engine || !served() || m_status.checking)
        return;
    edit([](UpdateStatus& status) { status.checking = true; });
    record(QStringLiteral("update-check-started"),
        { { QStringLiteral("currentVersion"), Branding::version() },
            { QStringLiteral("quiet"), QStringLiteral("true") } });
    m_engine->probe();
}

void UpdateController::readFeedQuietlyAfterLaunch()
{
    // A held install is looked for even with automatic checks off: the person was told it waits.
    if (!m_engine || !served() || (!m_engine->automaticChecks() && !heldVersion()))
        return;
    const QPointer<UpdateController> self(this);
    m_services.later(launchReadDelay, [self] {
        if (self)
            self->checkQuietly();
    });
}

void UpdateController::install()
{
    // Gives an updater that has not started another chance; with an engine running it returns at
    // once.
    start();
    // The idle installer comes first, then a held install, and only with neither of them does the
    // engine open a check of its own.
    if (m_autoInstall->hasPending()) {
        const std::function<void()> action = m_autoInstall->pending();
        const QString version = m_autoInstall->version();
        // Ends the watch before the action runs. finish() leaves m_heldInstall alone, so an action
        // from installOnQuit() still finds its install there.
        m_autoInstall->finish();
        m_autoInstall->record(
            QStringLiteral("update-auto-install-pressed"), { { QStringLiteral("version"), version } });
        action();
        return;
    }
    if (m_heldInstall) {
        // Emptied before the call, so pressing install again while it runs cannot start the same
        // install twice.
        const std::function<void()> action = std::exchange(m_heldInstall, nullptr);
        record(QStringLiteral("update-install-held"),
            { { QStringLiteral("currentVersion"), Branding::version() } });
        action();
        return;
    }
    if (m_engine) {
        record(QStringLiteral("update-install-opened"),
            { { QStringLiteral("currentVersion"), Branding::version() } });
        m_engine->checkForUpdates();
    }
}

void UpdateController::applicationWillQuit()
{
    if (m_engine)
        m_engine->applicationWillQuit();
}

UpdateHooks UpdateController::hooks()
{
    const QPointer<UpdateController> self(this);
    // Looks the engine up at each call, so the hooks may be taken before start() and outlive the
    // controller. With no engine the getters answer false and the setters do nothing; the install
    // switch needs only the preferences.
    const auto engine = [self]() -> UpdateEngine* { return self ? self->m_engine.get() : nullptr; };
    return UpdateHooks {
        .automaticChecks = [engine] { return engine() && engine()->automaticChecks(); },
        .setAutomaticChecks =
            [engine](bool on) {
                if (engine())
                    engine()->setAutomaticChecks(on);
            },
        .automaticDownloads = [engine] { return engine() && engine()->automaticDownloads(); },
        .setAutomaticDownloads =
            [engine](bool on) {
                if (engine())
                    engine()->setAutomaticDownloads(on);
            },
        .automaticInstalls = [self] { return self && self->installSwitch(); },
        .setAutomaticInstalls =
            [self](bool on) {
                if (self && self->m_services.preferences)
                    UpdateAutomation::storeInstall(on, *self->m_services.preferences);
            },
        .checkNow =
            [self] {
                if (self)
                    self->checkQuietly();
            },
        .install =
            [self] {
                if (self)
                    self->install();
            },
        .whyNotServed = [self] { return self ? self->whyNotServed() : std::nullopt; },
    };
}

// Takes the highest version that is above the installed one and whose system bounds include this
// system; an empty bound sets no limit. With 100 installed and 110, 130 and 120 in the feed, where
// 130 needs a newer system, 110 is taken first, 130 is skipped and 120 replaces 110. Of two equal
// versions the earlier item stays.
std::optional<UpdateItem> UpdateController::bestValidUpdate(
    const QList<UpdateItem>& items, const QString& installed, const QString& system)
{
    std::optional<UpdateItem> best;
    for (const UpdateItem& item : items) {
        const bool aboveMinimum = item.minimumSystemVersion.isEmpty()
            || VersionComparison::compare(item.minimumSystemVersion, system) <= 0;
        const bool belowMaximum = item.maximumSystemVersion.isEmpty()
            || VersionComparison::compare(system, item.maximumSystemVersion) <= 0;
        if (!aboveMinimum || !belowMaximum || VersionComparison::compare(item.version, installed) <= 0)
            continue;
        if (!best || VersionComparison::compare(item.version, best->version) > 0)
            best = item;
    }
    return best;
}

std::optional<QString> UpdateController::feedAddress()
{
    return m_services.environment.testFeed;
}

std::optional<UpdateItem> UpdateController::bestValidUpdate(const QList<UpdateItem>& items)
{
    // With no known installed version, 0 stands in, so every item above 0 that fits the system is
    // a candidate.
    const QString installed = m_services.environment.installedVersion.isEmpty()
        ? QStringLiteral("0")
        : m_services.environment.installedVersion;
    return bestValidUpdate(items, installed, m_services.environment.systemVersion);
}

void UpdateController::didFindValidUpdate(const UpdateItem& item)
{
    // Copies the version out of the item, since the reference may no longer be valid when the
    // queued work runs.
    soon([this, version = item.displayVersion] {
        const QDateTime now = m_services.now();
        edit([](UpdateStatus& status) { status.checking = false; });
        edit([](UpdateStatus& status) { status.failed = false; });
        edit([&](UpdateStatus& status) { status.lastChecked = now; });
        edit([&](UpdateStatus& status) { status.availability = UpdateAvailability::available(version); });
        record(QStringLiteral("update-available"), { { QStringLiteral("offeredVersion"), version } });
    });
}

void UpdateController::didNotFindUpdate()
{
    soon([this] {
        const QDateTime now = m_services.now();
        edit([](UpdateStatus& status) { status.checking = false; });
        edit([](UpdateStatus& status) { status.failed = false; });
        edit([&](UpdateStatus& status) { status.lastChecked = now; });
        edit([](UpdateStatus& status) {
            status.availability = {};
            status.availability.kind = UpdateAvailability::Kind::upToDate;
        });
        // Nothing is waiting any more (installed, or withdrawn from the feed).
        setHeldVersion(std::nullopt);
        record(QStringLiteral("update-none"), { { QStringLiteral("currentVersion"), Branding::version() } });
    });
}

void UpdateController::willInstallUpdate(const UpdateItem& item)
{
    // Cleared at once and not in the queued work, which might not run before the install ends the
    // process. Otherwise the next launch would offer a version that is already installed.
    setHeldVersion(std::nullopt);
    soon([this, version = item.displayVersion] {
        record(QStringLiteral("update-installing"), { { QStringLiteral("version"), version } });
    });
}

bool UpdateController::installOnQuit(const UpdateItem& item, std::function<void()> installNow)
{
    // Answering false leaves the install untouched and keeps no copy of it. Both automatic
    // settings must be on for this class to take it over.
    if (!m_engine || !m_engine->automaticChecks() || !m_engine->automaticDownloads())
        return false;
    m_heldInstall = std::move(installNow);
    // Kept across the quit: the next launch offers it again instead of losing it.
    setHeldVersion(item.displayVersion);
    if (installSwitch()) {
        const QPointer<UpdateController> self(this);
        m_autoInstall->installWhenIdle(
            item.displayVersion,
            [self] {
                if (!self)
                    return;
                if (std::function<void()> action = std::exchange(self->m_heldInstall, nullptr))
                    action();
            },
            // A later hand-over (the same update found in the background) installs in its place.
            [self] {
                if (self)
                    self->m_heldInstall = nullptr;
            });
    } else {
        // With the switch off nothing watches for an idle moment; the install waits in
        // m_heldInstall until install() is called.
        record(QStringLiteral("update-held"), { { QStringLiteral("version"), item.displayVersion } });
    }
    return true;
}

void UpdateController::didFinishCycle(CheckKind, std::optional<UpdateError> error)
{
    soon([this, error] {
        edit([](UpdateStatus& status) { status.checking = false; });
        if (!error)
            return;
        // An unreadable or malformed feed says nothing about what is available, so any earlier
        // answer is dropped and the status marked failed until a later check gets an answer. The
        // stored held version stays, so the next launch can still offer it.
        if (error->code == UpdateError::feedUnreadable || error->code == UpdateError::feedMalformed) {
            edit([](UpdateStatus& status) { status.availability = {}; });
            edit([](UpdateStatus& status) { status.failed = true; });
            record(QStringLiteral("update-check-failed"),
                { { QStringLiteral("errorCode"), QString::number(error->code) } });
        } else if (error->code != UpdateError::noUpdate) {
            record(QStringLiteral("update-cycle-ended"),
                { { QStringLiteral("errorCode"), QString::number(error->code) } });
        }
    });
}

void UpdateController::willRelaunch()
{
    // Called directly and not through soon(), because queued work might not run before the
    // application goes down.
    if (m_services.rememberSettings)
        m_services.rememberSettings();
}

} // namespace Lumivane
