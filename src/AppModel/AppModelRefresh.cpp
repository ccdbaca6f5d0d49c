#include "AppModel.h"
#include "DisplayEngine/AVServiceTransport.h"
#include "DisplayEngine/DisplayRegistry.h"
#include "DisplayListRules.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Platform/Platform.h"
#include "Platform/Screens.h"
#include "Platform/StartTask.h"

#include <QCoroFuture>
#include <algorithm>
#include <cmath>
#include <set>

namespace Lumivane {

namespace {

// A reading differs from the saved level only by more than this.
constexpr double adoptionTolerance = 0.005;

bool differs(const std::optional<double>& saved, double reading)
{
    return !saved || std::abs(*saved - reading) > adoptionTolerance;
}

QString routeName(const std::optional<DDCRoute>& route, bool bridged)
{
    if (route)
        return route->rawValue();
    return bridged ? QStringLiteral("hdmi-bridge-off") : QStringLiteral("none");
}

} // namespace

// What one display answered in one refresh.
struct AppModel::Measurement
{
    Capability capability;
    std::optional<DDCRoute> route;
    std::optional<double> brightness;
    std::optional<double> volume;
    std::optional<double> contrast;
};

QCoro::Task<> AppModel::refresh(bool reconnect, bool adoptReadings)
{
    const QPointer<AppModel> self(this);
    // A run that has not started yet takes the newest arguments; a reconnect asked for is never lost.
    const bool queuedReconnect = m_queuedRefresh && m_queuedRefresh->reconnect;
    m_queuedRefresh = RefreshArguments { reconnect || queuedReconnect, adoptReadings };
    const quint64 awaited = m_refreshRunsStarted + 1;
    if (!m_refreshing)
        runRefreshes();
    while (self && m_refreshRunsFinished < awaited) {
        const QFuture<void> ended = nextRunEnded();
        co_await ended;
    }
}

QCoro::Task<> AppModel::refreshOrJoin(bool reconnect, bool adoptReadings)
{
    const RefreshArguments arguments { reconnect, adoptReadings };
    if (m_runningRefresh != arguments || m_queuedRefresh) {
        co_await refresh(reconnect, adoptReadings);
        co_return;
    }
    const QPointer<AppModel> self(this);
    const quint64 awaited = m_refreshRunsStarted;
    while (self && m_refreshRunsFinished < awaited) {
        const QFuture<void> ended = nextRunEnded();
        co_await ended;
    }
}

QFuture<void> AppModel::nextRunEnded()
{
    if (!m_runEnded) {
        m_runEnded.emplace();
        m_runEnded->start();
    }
    return m_runEnded->future();
}

QCoro::Task<> AppModel::runRefreshes()
{
    // One run at a time: two runs side by side would each publish rows measured from their own start,
    // and each log the same connections and restore the same replugged displays.
    const QPointer<AppModel> self(this);
    m_refreshing = true;
    while (m_queuedRefresh) {
        const RefreshArguments arguments = *std::exchange(m_queuedRefresh, std::nullopt);
        ++m_refreshRunsStarted;
        m_runningRefresh = arguments;
        co_await refreshOnce(arguments);
        if (!self)
            co_return;
        m_runningRefresh.reset();
        ++m_refreshRunsFinished;
        if (m_runEnded) {
            m_runEnded->finish();
            m_runEnded.reset();
        }
        Q_EMIT refreshRunFinished(m_refreshRunsFinished);
        if (!self)
            co_return;
    }
    m_refreshing = false;
}

QCoro::Task<AppModel::Measurement> AppModel::measure(QPointer<DisplayController> controller, bool again)
{
    Measurement measurement;
    if (!controller)
        co_return measurement;
    const quint64 replies = controller->usableReplies();
    measurement.capability = co_await controller->refreshCapability();
    if (!controller)
        co_return measurement;
    measurement.route = controller->route();
    // The measurement's own read of the brightness is this refresh's reading.
    measurement.brightness = controller->takeMeasuredBrightness();
    if (!measurement.brightness) {
        measurement.brightness = co_await controller->brightness();
        if (!controller)
            co_return measurement;
    }
    measurement.volume = co_await controller->volume();
    if (!controller)
        co_return measurement;
    measurement.contrast = co_await controller->contrast();
    if (!controller)
        co_return measurement;
    // A monitor known to answer that gave nothing usable now has changed: it is measured again, so that
    // its card shows what a recheck would, not the levels it used to have.
    if (!again && measurement.capability.state == Capability::State::full
        && controller->usableReplies() == replies) {
        controller->invalidateCapability();
        co_return co_await measure(controller, true);
    }
    co_return measurement;
}

QCoro::Task<> AppModel::refreshOnce(RefreshArguments arguments)
{
    const QPointer<AppModel> self(this);
    const quint64 started = m_levelChanges;
    const std::vector<OnlineDisplay> displays = DisplayRegistry::onlineDisplays(m_platform.displayList());

    auto links = DisplayRegistry::transports(m_platform.displayList(), m_platform.avServices(), true);
    std::set<QString> bridgedKeys;
    for (const auto& [identity, transport] : links) {
        if (transport.route() == DDCRoute::hdmiBridge)
            bridgedKeys.insert(identity.key());
    }
    if (!m_settings.controlHDMIBridge)
        std::erase_if(links, [](const auto& link) { return link.second.route() == DDCRoute::hdmiBridge; });
    const auto linkOf = [&links](const DisplayIdentity& identity) -> std::shared_ptr<DisplayTransport> {
        const auto found = links.find(identity);
        if (found == links.end())
            return nullptr;
        return std::make_shared<AVServiceTransport>(found->second);
    };

    const std::map<QString, DisplayRow> before = DisplayListRules::byKey(m_rows);
    // Every display listed earlier in this run has a controller.
    std::set<QString> seen;
    for (const auto& [key, c] : m_controllers)
        seen.insert(key);

    // Controllers and saved levels are settled display by display in list order; then every display is
    // measured at once, each on its own session, and the rows come out in list order.
    std::vector<QCoro::Task<Measurement>> measuring;
    measuring.reserve(displays.size());
    for (const OnlineDisplay& display : displays) {
        const DisplayIdentity& identity = display.identity;
        const QString key = identity.key();

        DisplayController* existing = controller(key);
        if (existing && existing->cgID() == display.displayID) {
            if ((arguments.reconnect && !identity.isBuiltIn) || !existing->capability().canControl())
                existing->reconnect(linkOf(identity));
        } else {
            auto made = std::make_unique<DisplayController>(
                identity, display.displayID, linkOf(identity), facilities());
            std::unique_ptr<DisplayController>& slot = m_controllers[key];
            // A write may still be waiting on the old controller; it is told when its object is gone. It
            // goes with the model at the latest, so that its session ends before the platform.
            if (slot) {
                DisplayController* const old = slot.release();
                old->setParent(this);
                old->deleteLater();
            }
            slot = std::move(made);
        }
        DisplayController* c = controller(key);

        const DisplaySettings saved = m_settings.settings(key);
        if (identity.isStreamed() && saved.allowSoftwareDimming) {
            updateDisplaySettings(key, [](DisplaySettings& s) { s.allowSoftwareDimming = false; });
            saveSettings();
        }
        QHash<VCP, double> believed;
        if (saved.brightness)
            believed.insert(VCP::brightness, *saved.brightness);
        if (saved.volume)
            believed.insert(VCP::audioVolume, *saved.volume);
        if (saved.contrast)
            believed.insert(VCP::contrast, *saved.contrast);
        // A monitor muted through its own control stays muted across a restart; the next press unmutes.
        if (saved.muted)
            believed.insert(VCP::audioMute, *saved.muted ? 1.0 : 0.0);
        c->restore(believed);
        if (!c->capability().canControl())
            c->invalidateCapability();
        measuring.push_back(measure(QPointer<DisplayController>(c)));
    }

    std::vector<Measurement> measured;
    measured.reserve(measuring.size());
    for (QCoro::Task<Measurement>& task : measuring) {
        measured.push_back(co_await task);
        if (!self)
            co_return;
    }

    const std::vector<Screen> screens = m_platform.screens().screens();
    std::vector<DisplayRow> rows;
    rows.reserve(displays.size());
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const OnlineDisplay& display = displays[i];
        const QString key = display.identity.key();
        const Measurement& m = measured[i];
        const bool bridged = bridgedKeys.contains(key);

        DisplayRow row;
        row.identity = display.identity;
        row.cgID = display.displayID;
        row.capability
            = !m_settings.controlHDMIBridge && bridged ? Capability::hdmiBridgeOff() : m.capability;
        row.brightness = m.brightness;
        row.volume = m.volume;
        row.contrast = m.contrast;
        row.route = m.route;
        const auto screen = std::find_if(screens.cbegin(), screens.cend(),
            [&](const Screen& s) { return s.displayNumber == display.displayID; });
        if (screen != screens.cend() && !screen->name.isEmpty())
            row.screenName = screen->name;
        rows.push_back(row);

        recorder().record(QStringLiteral("probed"),
            { { QStringLiteral("display"), display.identity.name }, { QStringLiteral("key"), key },
                { QStringLiteral("state"), DisplayRowModel::stateName(row.capability.state) },
                { QStringLiteral("route"), routeName(m.route, bridged) } });
    }

    // Displays the user changed while they were measured, or whose levels are still on their way, keep
    // the levels the user gave them.
    std::set<QString> changed;
    for (const auto& [key, at] : m_levelChangedAt) {
        if (at > started)
            changed.insert(key);
    }
    for (const QString& queued : m_drainingLevels)
        changed.insert(queued.left(queued.lastIndexOf(QLatin1Char('|'))));
    for (DisplayRow& row : rows) {
        if (!changed.contains(row.id()))
            continue;
        if (const std::optional<DisplayRow> current = this->row(row.id())) {
            row.brightness = current->brightness;
            row.volume = current->volume;
            row.contrast = current->contrast;
        }
    }

    // Back: missing from the previous rows. Without previous rows (the launch's first refresh, or every
    // display gone) only a display listed earlier in this run is back, such as the only monitor replugged.
    std::set<QString> appeared;
    for (const DisplayRow& row : rows) {
        if (!before.contains(row.id()) && (!before.empty() || seen.contains(row.id())))
            appeared.insert(row.id());
    }
    const bool replugRestore = m_settings.restoreAfterWake;

    // Every display shows its own gamma when a run starts (the last one put it back as it ended, and so
    // did the launch): one dimmed in software is dimmed again to its saved level the first time this
    // run lists it, unless the replug restore puts it back.
    for (DisplayRow& row : rows) {
        const QString key = row.id();
        if (seen.contains(key) || (replugRestore && appeared.contains(key)))
            continue;
        if (const std::optional<double> level = resumeSoftwareDimming(row))
            row.brightness = level;
    }

    publishRows(DisplayListRules::externalsFirst(std::move(rows)));

    // Names always; levels read from the monitors only when asked and when nothing else owns them.
    LumivaneSettings next = m_settings;
    bool settingsChanged = false;
    for (const DisplayRow& row : m_rows) {
        const QString key = row.id();
        const DisplaySettings saved = next.settings(key);
        if (saved.name != row.name()) {
            next.update(key, [&](DisplaySettings& s) { s.name = row.name(); });
            settingsChanged = true;
        }
        const bool adopt = arguments.adoptReadings && !restoringAfterWake()
            && row.capability.state == Capability::State::full && !changed.contains(key)
            && !(replugRestore && appeared.contains(key)) && !saved.levelsToPutBack;
        if (!adopt)
            continue;
        if (row.brightness && differs(saved.brightness, *row.brightness)) {
            const double reading = *row.brightness;
            next.update(key, [&](DisplaySettings& s) { s.brightness = reading; });
            settingsChanged = true;
            if (roomLightActive() && m_roomLevel && roomLightEligible(row)) {
                const double offset = std::clamp(reading - *m_roomLevel, -1.0, 1.0);
                next.update(key, [&](DisplaySettings& s) { s.roomLightOffset = offset; });
            }
        }
        if (row.contrast && differs(saved.contrast, *row.contrast)) {
            const double reading = *row.contrast;
            next.update(key, [&](DisplaySettings& s) { s.contrast = reading; });
            settingsChanged = true;
        }
        if (row.volume && differs(saved.volume, *row.volume)) {
            const double reading = *row.volume;
            next.update(key, [&](DisplaySettings& s) { s.volume = reading; });
            settingsChanged = true;
        }
    }
    if (settingsChanged) {
        setSettings(std::move(next));
        saveSettings();
    }

    m_lastRefresh = now();
    Q_EMIT lastRefreshChanged();

    observeOutsideChanges();
    logChanges(before, m_rows);
    co_await restoreReplugged(appeared);
    if (!self)
        co_return;
    co_await putBackUnwritten();
    if (!self)
        co_return;
    seedStarterPresetsIfNeeded();
    growStarterPresets();
    applyExtraBrightness(false, std::nullopt, true);
}

void AppModel::observeOutsideChanges()
{
    std::vector<std::uint32_t> builtIn;
    for (const DisplayRow& row : m_rows) {
        if (row.capability.state == Capability::State::builtIn)
            builtIn.push_back(row.cgID);
    }
    // The notice may come on any thread; the registration lives no longer than the model.
    m_builtIn.observeChanges(builtIn, [this](std::uint32_t displayID, double level) {
        startTask(this, [self = QPointer<AppModel>(this), displayID, level]() -> QCoro::Task<> {
            if (self)
                co_await self->brightnessChangedElsewhere(displayID, level);
        });
    });
}

void AppModel::logChanges(const std::map<QString, DisplayRow>& before, const std::vector<DisplayRow>& after)
{
    if (before.empty())
        return;
    const QDateTime at = now();
    std::set<QString> present;
    for (const DisplayRow& row : after) {
        present.insert(row.id());
        const auto previous = before.find(row.id());
        if (previous == before.end()) {
            const std::optional<QString> detail
                = row.isControllable() ? std::nullopt : std::optional<QString>(row.capability.explanation);
            activityLog().moment(ActivityKind::displayConnected, row.name(), detail, at);
            continue;
        }
        if (const std::optional<QString> detail
            = DisplayListRules::capabilityChangeDetail(previous->second.capability.state, row.capability))
            activityLog().moment(ActivityKind::capabilityChanged, row.name(), detail, at);
    }
    for (const auto& [key, row] : before) {
        if (!present.contains(key))
            activityLog().moment(ActivityKind::displayDisconnected, row.name(), std::nullopt, at);
    }
}

} // namespace Lumivane
