#include "AppModel.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/Branding.h"
#include "LumivaneCore/FileError.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"

#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace Lumivane {

bool AppModel::save(const QString& name, const std::function<void()>& write)
{
    const auto failure = std::find_if(
        m_saveFailures.begin(), m_saveFailures.end(), [&](const auto& entry) { return entry.first == name; });
    bool wrote = false;
    try {
        write();
        wrote = true;
        // Only this file's problem is over; another file that keeps failing keeps its message.
        if (failure != m_saveFailures.end())
            m_saveFailures.erase(failure);
    } catch (const FileError& error) {
        recorder().record(QStringLiteral("save-failed"),
            { { QStringLiteral("file"), name }, { QStringLiteral("error"), error.text() } });
        if (failure != m_saveFailures.end())
            m_saveFailures.erase(failure);
        m_saveFailures.emplace_back(name,
            Branding::productName() + QStringLiteral(" couldn't save your ") + name + QStringLiteral(": ")
                + error.text());
    }
    const std::optional<QString> problem
        = m_saveFailures.empty() ? std::nullopt : std::optional<QString>(m_saveFailures.back().second);
    if (problem != m_saveProblem) {
        m_saveProblem = problem;
        Q_EMIT saveProblemChanged();
    }
    return wrote;
}

bool AppModel::saveSettings()
{
    applyLog(m_settings, logLock(), activityLog(), now());
    return save(QStringLiteral("settings"), [this] { m_settingsStore.save(m_settings); });
}

void AppModel::savePresets()
{
    save(QStringLiteral("presets"), [this] { m_presetStore.save(m_presets); });
}

bool AppModel::saveSchedules()
{
    const bool wrote = save(QStringLiteral("schedules"), [this] { m_scheduleStore.save(m_schedules); });
    notifications().post(Notifications::schedulesChanged);
    return wrote;
}

bool AppModel::addSchedule(Schedule schedule)
{
    m_schedules.push_back(std::move(schedule));
    Q_EMIT schedulesChanged();
    return saveSchedules();
}

void AppModel::setSchedules(std::vector<Schedule> schedules)
{
    if (schedules == m_schedules)
        return;
    m_schedules = std::move(schedules);
    Q_EMIT schedulesChanged();
}

bool AppModel::keepLevels(const std::map<QString, double>& levels)
{
    LumivaneSettings next = m_settings;
    for (const auto& [queued, value] : levels) {
        // The level's name follows the last "|"; display keys may hold one too.
        const qsizetype bar = queued.lastIndexOf(QLatin1Char('|'));
        const QString key = queued.left(bar);
        const QStringView name = QStringView(queued).mid(bar + 1);
        next.update(key, [&](DisplaySettings& s) {
            if (name == toString(PresetLevel::brightness))
                s.brightness = value;
            else if (name == toString(PresetLevel::contrast))
                s.contrast = value;
            else if (name == toString(PresetLevel::volume))
                s.volume = value;
        });
    }
    if (next == m_settings)
        return false;
    setSettings(std::move(next));
    return true;
}

void AppModel::finishPendingWrites(std::chrono::milliseconds bound)
{
    goOut(bound, false);
}

void AppModel::leave(std::chrono::milliseconds bound)
{
    goOut(bound, true);
}

void AppModel::goOut(std::chrono::milliseconds bound, bool closing)
{
    // Saved before the writes are waited for: the process may be ended before they land, and a level
    // the user asked for is the one the next launch puts back.
    const std::map<QString, double> asked = m_requestedLevels;
    bool save = keepLevels(asked);

    // A quit that follows a logout's wait with nothing new asked spends only what that wait left.
    const bool askedAgain = !m_wayOut || std::any_of(asked.cbegin(), asked.cend(), [this](const auto& level) {
        const auto known = m_wayOut->asked.find(level.first);
        return known == m_wayOut->asked.cend() || known->second != level.second;
    });
    if (askedAgain) {
        WayOut next { m_wayOut ? m_wayOut->asked : std::map<QString, double>(), m_clock.monotonic() + bound };
        for (const auto& [queued, value] : asked)
            next.asked.insert_or_assign(queued, value);
        m_wayOut = std::move(next);
    }
    const Clock::Duration writesUntil = m_wayOut->writesUntil;

    // Only the levels matter now: reads and their retries give way. On the way out of the process the
    // sessions also start no write past the bound by their own clock, so the levels' drains end by then;
    // a logout leaves the writes alone, since the session may go on.
    for (DisplayController* c : allControllers())
        c->windDown(closing ? writesUntil : Clock::Duration::max());
    if (!m_drainingLevels.empty()) {
        QEventLoop loop;
        connect(this, &AppModel::drainingLevelsChanged, &loop, [this, &loop] {
            if (m_drainingLevels.empty())
                loop.quit();
        });
        // For a bus that hangs mid-transaction.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            std::max(writesUntil - m_clock.monotonic(), Clock::Duration::zero()));
        QTimer::singleShot(left, &loop, &QEventLoop::quit);
        loop.exec();
        // A write that failed meanwhile may have brought back an older reading.
        save = keepLevels(asked) || save;
    }
    // Those made or dropped meanwhile too.
    for (DisplayController* c : allControllers()) {
        if (closing)
            c->close();
        else
            c->resume();
    }
    save = markLevelsNotWritten() || save;

    if (std::exchange(m_saveWaiting, false) || save) {
        ++m_saveGeneration;
        saveSettings();
    }
    ++m_soundLogGeneration;
    writeSoundLog();
}

std::vector<DisplayController*> AppModel::allControllers() const
{
    std::vector<DisplayController*> all;
    for (const auto& [key, c] : m_controllers)
        all.push_back(c.get());
    for (DisplayController* old : findChildren<DisplayController*>(Qt::FindDirectChildrenOnly)) {
        if (std::find(all.cbegin(), all.cend(), old) == all.cend())
            all.push_back(old);
    }
    return all;
}

bool AppModel::markLevelsNotWritten()
{
    if (!m_wayOut)
        return false;
    std::map<QString, bool> held;
    for (const auto& [queued, value] : m_wayOut->asked) {
        // The level's name follows the last "|"; display keys may hold one too.
        const qsizetype bar = queued.lastIndexOf(QLatin1Char('|'));
        const QString key = queued.left(bar);
        const QStringView name = QStringView(queued).mid(bar + 1);
        const VCP code = name == toString(PresetLevel::contrast) ? VCP::contrast
            : name == toString(PresetLevel::volume)              ? VCP::audioVolume
                                                                 : VCP::brightness;
        const DisplayController* const c = controller(key);
        const bool holds = c && c->tookLevel(code, value);
        const auto [entry, added] = held.try_emplace(key, holds);
        if (!added)
            entry->second = entry->second && holds;
    }
    bool changed = false;
    for (const auto& [key, holdsAll] : held) {
        const bool marked = m_settings.settings(key).levelsToPutBack;
        if (!holdsAll && !marked) {
            updateDisplaySettings(key, [](DisplaySettings& s) { s.levelsToPutBack = true; });
            m_markedOnWayOut.insert(key);
            changed = true;
        } else if (holdsAll && marked && m_markedOnWayOut.erase(key) > 0) {
            updateDisplaySettings(key, [](DisplaySettings& s) { s.levelsToPutBack = false; });
            changed = true;
        }
    }
    return changed;
}

void AppModel::applyLog(
    const LumivaneSettings& settings, LogLock& lock, ActivityLog& log, const QDateTime& now)
{
    lock.setGrace(double(settings.displayLogUnlockMinutes) * 60.0);
    lock.setRequired(settings.displayLogLocked);
    // The log keeps at least one day; comparing with what it will keep sweeps only on a real change.
    if (log.keepDays() != std::max<qint64>(1, settings.displayLogKeepDays)) {
        log.setKeepDays(settings.displayLogKeepDays);
        QThreadPool::globalInstance()->start([&log, now] {
            QThread::currentThread()->setPriority(QThread::LowPriority);
            log.sweep(now);
            QThread::currentThread()->setPriority(QThread::NormalPriority);
        });
    }
}

} // namespace Lumivane
