#pragma once

#include "AppModel/AppModel.h"
#include "DisplayEngine/GammaState.h"
#include "DisplayEngine/SoftwareDimmer.h"
#include "LumivaneCore/ActivityLog.h"
#include "LumivaneCore/FlightRecorder.h"
#include "LumivaneCore/LogLock.h"
#include "LumivaneCore/Notifications.h"
#include "LumivaneCore/OwnerAuthenticator.h"
#include "Platform/Simulated/SimulatedEDID.h"
#include "Platform/Simulated/SimulatedMonitor.h"
#include "Platform/Simulated/SimulatedOwnerCheck.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "common/MonitorRequests.h"
#include "common/RunUntil.h"
#include "common/TestFiles.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

QT_BEGIN_NAMESPACE
// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace Lumivane::Testing {

// The product codes of the simulated monitors the tests add.
inline constexpr std::uint16_t modelA = 0xA001;
inline constexpr std::uint16_t modelB = 0xB002;
inline constexpr std::uint16_t modelC = 0xC003;

using namespace std::chrono_literals;

// An on-screen display that remembers what it was asked to show.
class RecordingHUD final : public HUD
{
public:
    struct Shown
    {
        HUDReading reading;
        std::uint32_t displayID = 0;
        double seconds = 0;
    };

    void show(const HUDReading& reading, std::uint32_t displayID, double seconds) override
    {
        shown.push_back({ reading, displayID, seconds });
    }

    std::vector<Shown> shown;
};

// Runs the event loop for a while of real time, letting queued tasks and worker threads go on.
inline void pumpEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A monitor's bus that a test can hold shut: every write and read waits while the gate is closed, as on
// a slow or busy bus.
class GatedLink final : public I2CLink
{
public:
    explicit GatedLink(std::shared_ptr<SimulatedMonitor> monitor)
        : m_monitor(std::move(monitor))
    { }

    QString id() const override { return m_monitor->id(); }
    std::int32_t write(std::uint32_t chip, std::uint8_t dataAddress, const QByteArray& bytes) override
    {
        pass();
        const Transfer transfer(*this);
        return m_monitor->write(chip, dataAddress, bytes);
    }
    I2CReadResult read(std::uint32_t chip, int count) override
    {
        pass();
        const Transfer transfer(*this);
        return m_monitor->read(chip, count);
    }
    // The most transfers this bus ever carried at once.
    int mostAtOnce() const { return m_mostAtOnce; }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Transfers waiting at the closed gate.
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    // Counts the transfers on the bus while it lives.
    class Transfer
    {
    public:
        explicit Transfer(GatedLink& link)
            : m_link(link)
        {
            const int now = ++m_link.m_atOnce;
            int most = m_link.m_mostAtOnce;
            while (now > most && !m_link.m_mostAtOnce.compare_exchange_weak(most, now)) { }
        }
        ~Transfer() { --m_link.m_atOnce; }

    private:
        GatedLink& m_link;
    };

    void pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.wait(lock, [&] { return m_open; });
        --m_waiting;
    }

    const std::shared_ptr<SimulatedMonitor> m_monitor;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_waiting = 0;
    std::atomic<int> m_atOnce = 0;
    std::atomic<int> m_mostAtOnce = 0;
};

// The Set VCP Feature values a monitor was sent for one code, in order.
inline std::vector<std::uint16_t> setValues(const SimulatedMonitor& monitor, std::uint8_t code)
{
    std::vector<std::uint16_t> values;
    for (const MonitorRequest& request : monitorRequests(monitor.log())) {
        if (request.opcode == 0x03 && request.code == code)
            values.push_back(request.value);
    }
    return values;
}

// An AppModel on the simulated backend, virtual time and a temporary support folder, with its own
// recorder, activity log, log lock, notifications and on-screen display.
class AppModelTest : public testing::Test
{
public:
    // The display key addMonitor() gives a monitor of this model number.
    static QString keyOf(std::uint16_t model)
    {
        return DisplayIdentity { 0x10AC, model, 0x1000u + model, {}, false, 0 }.key();
    }

protected:
    AppModelTest()
        : previousSupport(qgetenv("LUMIVANE_SUPPORT_DIR"))
        , recorder(platform.clock(), support.path())
        , activity(support.filePath(QStringLiteral("activity.jsonl")))
        , lock(std::make_unique<OwnerAuthenticator>(ownerCheck, LogLock::ownerActions()), platform.clock(),
              recorder)
    {
        qputenv("LUMIVANE_SUPPORT_DIR", support.path().toUtf8());
        GammaState::bindShared(platform.gammaTables());
    }

    ~AppModelTest() override
    {
        if (m_model) {
            // Every task the model started has ended before it goes.
            runUntil([&] { return m_model->drainingLevels().empty(); });
            m_model.reset();
        }
        SoftwareDimmer::resetAll();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        qputenv("LUMIVANE_SUPPORT_DIR", previousSupport);
    }

    AppModel& model()
    {
        if (!m_model) {
            m_model = std::make_unique<AppModel>(platform, platform.clock(),
                AppModel::Services { &hud, &recorder, &activity, &lock, &notifications });
        }
        return *m_model;
    }

    // Lets the model go, as the end of the process does; the next model() is made from the same files.
    void restartModel()
    {
        if (!m_model)
            return;
        runUntil([&] { return m_model->drainingLevels().empty(); });
        m_model.reset();
        QCoreApplication::processEvents();
    }

    // An external monitor on its own link and screen, answering everything.
    std::shared_ptr<SimulatedMonitor> addMonitor(std::uint32_t number, const QString& connector,
        std::uint16_t model, const QString& name, QRect frame = {})
    {
        const QString path = QStringLiteral("/sys/class/drm/card0-") + connector;
        const QByteArray edid = SimulatedEDID::make(0x10AC, model, 0x1000 + model, name);
        auto monitor = std::make_shared<SimulatedMonitor>(platform.clock(), path);
        monitor->setMinimumReplyDelay(40ms);
        platform.simulatedDisplayList().addDisplay({ number, 0, false, path, edid, std::nullopt });
        platform.simulatedDisplayList().setLinkEDID(path, edid);
        auto gate = std::make_shared<GatedLink>(monitor);
        platform.simulatedAVServices().addService({ path, gate, std::nullopt });
        platform.simulatedGammaTables().addDisplay(number, {});
        platform.simulatedScreens().setScreen({ number, name, frame, false });
        monitors[number] = monitor;
        gates[number] = gate;
        edids[number] = edid;
        return monitor;
    }

    // Takes a monitor off its port, as unplugging it does.
    void unplug(std::uint32_t number)
    {
        const auto monitor = monitors.at(number);
        platform.simulatedDisplayList().removeDisplay(number);
        platform.simulatedAVServices().removeService(monitor->id());
        platform.simulatedDisplayList().removeLinkEDID(monitor->id());
        platform.simulatedScreens().removeScreen(number);
    }

    // Puts an unplugged monitor back on the port it left, with the same bus.
    void replug(std::uint32_t number, const QString& name)
    {
        const auto monitor = monitors.at(number);
        platform.simulatedDisplayList().addDisplay(
            { number, 0, false, monitor->id(), edids.at(number), std::nullopt });
        platform.simulatedDisplayList().setLinkEDID(monitor->id(), edids.at(number));
        platform.simulatedAVServices().addService({ monitor->id(), gates.at(number), std::nullopt });
        platform.simulatedScreens().setScreen({ number, name, {}, false });
    }

    // The built-in panel with a backlight at the given level.
    void addPanel(std::uint32_t number, float level, QRect frame = {})
    {
        const QByteArray edid = SimulatedEDID::make(0x09E5, 0x0771, 0, QStringLiteral("Panel"));
        platform.simulatedDisplayList().addDisplay(
            { number, 0, true, QStringLiteral("/sys/class/drm/card0-eDP-1"), edid, std::nullopt });
        platform.simulatedBacklight().addPanel(number, level);
        platform.simulatedGammaTables().addDisplay(number, {});
        platform.simulatedScreens().setScreen({ number, QStringLiteral("Built-in Screen"), frame, false });
    }

    void refresh(bool reconnect = false, bool adopt = true)
    {
        QCoro::waitFor(model().refresh(reconnect, adopt));
    }

    // The diagnostics events recorded so far with this name, in order.
    std::vector<QJsonObject> events(const QString& name)
    {
        recorder.flush();
        std::vector<QJsonObject> found;
        const QByteArray text = readFile(support.filePath(QStringLiteral("diagnostics.jsonl")));
        for (const QByteArray& line : text.split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.value(QStringLiteral("event")).toString() == name)
                found.push_back(object);
        }
        return found;
    }

    // Every activity entry written so far, oldest first, open stretches closed.
    std::vector<ActivityEntry> activityEntries()
    {
        activity.closeOpenStretch();
        std::vector<ActivityEntry> found;
        const QByteArray text = readFile(activity.path());
        for (const QByteArray& line : text.split('\n')) {
            if (std::optional<ActivityEntry> entry = ActivityEntry::fromJsonLine(line))
                found.push_back(*entry);
        }
        return found;
    }

    QByteArray previousSupport;
    QTemporaryDir support;
    SimulatedPlatform platform;
    FlightRecorder recorder;
    ActivityLog activity;
    SimulatedOwnerCheck ownerCheck;
    LogLock lock;
    Notifications notifications;
    RecordingHUD hud;
    std::map<std::uint32_t, std::shared_ptr<SimulatedMonitor>> monitors;
    std::map<std::uint32_t, std::shared_ptr<GatedLink>> gates;
    std::map<std::uint32_t, QByteArray> edids;

private:
    std::unique_ptr<AppModel> m_model;
};

} // namespace Lumivane::Testing
