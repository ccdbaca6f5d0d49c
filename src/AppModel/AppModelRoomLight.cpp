/*
 * Keeps the brightness of external displays in step with the light in the room. Starting it
 * launches a loop of ticks. A tick reads the sensor on a worker thread, smooths the lux, turns the
 * result into one level for the room, then shifts that by a display's own offset and writes it
 * where it differs enough. A generation counter ties this together: a new start raises it, and an
 * older loop or a reading under way sees the change and gives up. The settings must be stored
 * before a start, which reads the switch from them.
 */
#include "AppModel.h"
#include "DisplayEngine/AmbientLight.h"
#include "LumivaneCore/FlightRecorder.h"
#include "Platform/Platform.h"
#include "Platform/StartTask.h"

#include <QCoroFuture>
#include <QtConcurrent>
#include <chrono>
#include <cmath>

namespace Lumivane {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString RoomLightStatus::text() const
{
    switch (state) {
    case State::following:
        return QStringLiteral("following");
    case State::off:
        return QStringLiteral("off");
    case State::noSensor:
        return QStringLiteral("no-sensor");
    case State::lidClosed:
        return QStringLiteral("lid-closed");
    case State::waiting:
        return QStringLiteral("waiting");
    }
    Q_UNREACHABLE();
}

// Runs on a worker thread, so it touches nothing of the model and works only on the shared sensor
// object, which the shared pointer keeps alive even if the model goes away meanwhile. With the lid
// closed the sensor isn't read and lux stays empty.
AppModel::SensorLook AppModel::lookAtSensor(std::shared_ptr<AmbientLight> ambient)
{
    SensorLook found;
    found.lidClosed = ambient->lidClosed();
    if (!found.lidClosed)
        found.lux = ambient->lux();
    return found;
}

// The sensor is asked once and its answer kept, "no" included, so later calls cost nothing. The
// AmbientLight object is made by whichever comes first, this or a tick, and then shared by both.
bool AppModel::hasLightSensor()
{
    if (!m_hasLightSensor) {
        if (!m_ambientLight)
            m_ambientLight = std::make_shared<AmbientLight>(m_platform.lightSensor());
        m_hasLightSensor = m_ambientLight->isAvailable();
    }
    return *m_hasLightSensor;
}

// The vendor and model numbers must both fit in 16 bits: 0xFFFF passes, 0x10000 doesn't. A display
// that can't be controlled still takes part if its settings allow software dimming, but an
// excluded one never does.
bool AppModel::roomLightEligible(const DisplayRow& row) const
{
    const DisplaySettings settings = m_settings.settings(row.id());
    return !row.identity.isBuiltIn && row.identity.vendor <= 0xFFFF && row.identity.model <= 0xFFFF
        && !settings.excluded && (row.isControllable() || settings.allowSoftwareDimming);
}

void AppModel::setRoomLight(bool on)
{
    LumivaneSettings next = m_settings;
    next.roomLightOn = on;
    setSettings(std::move(next));
    saveSettings();
    recorder().record(QStringLiteral("room-light"),
        { { QStringLiteral("on"), flag(on) }, { QStringLiteral("sensor"), flag(hasLightSensor()) } });
    startRoomLight();
}

void AppModel::startRoomLight()
{
    // Raised before the early returns, so that turning the feature off also ends a running loop:
    // it finds a different number at its next check and stops.
    const quint64 generation = ++m_roomLightGeneration;
    m_roomSmoother.reset();
    m_roomLevel.reset();
    if (!m_settings.roomLightOn) {
        setRoomStatus({ RoomLightStatus::State::off });
        return;
    }
    if (!hasLightSensor()) {
        setRoomStatus({ RoomLightStatus::State::noSensor });
        return;
    }
    setRoomStatus({ RoomLightStatus::State::waiting });
    // The inner coroutine takes what it needs as parameters, which live in its own frame; captures
    // would go with the lambda. Its first tick gets an elapsed time near zero, later ones the real
    // time since the tick before, sleep and sensor reading included.
    startTask(this, [self = QPointer<AppModel>(this), &clock = m_clock, generation] {
        return [](QPointer<AppModel> model, Clock& clock, quint64 generation) -> QCoro::Task<> {
            Clock::Duration last = clock.monotonic();
            while (model && model->m_roomLightGeneration == generation) {
                const Clock::Duration at = clock.monotonic();
                const double elapsed = std::chrono::duration<double>(at - last).count();
                last = at;
                co_await model->roomLightTick(elapsed);
                // Checked again before the sleep, so that an outdated loop ends now and not one
                // interval later.
                if (!model || model->m_roomLightGeneration != generation)
                    co_return;
                co_await clock.sleep(RoomLight::interval);
            }
        }(self, clock, generation);
    });
}

QCoro::Task<> AppModel::roomLightTick(double seconds)
{
    if (!m_settings.roomLightOn)
        co_return;
    const QPointer<AppModel> self(this);
    const quint64 generation = m_roomLightGeneration;
    if (!m_ambientLight)
        m_ambientLight = std::make_shared<AmbientLight>(m_platform.lightSensor());
    // The lid and the sensor may block on their services: never on the main thread.
    // The reading is started in its own statement: a lambda made inside the awaited expression would be
    // destroyed twice by this compiler's coroutines.
    QFuture<SensorLook> reading = QtConcurrent::run(&AppModel::lookAtSensor, m_ambientLight);
    const SensorLook look = co_await reading;
    // A restart while the sensor was read begins again with its own first tick.
    if (!self || m_roomLightGeneration != generation || !m_settings.roomLightOn)
        co_return;
    // The smoothing starts afresh after the lid opens, so light from before it closed doesn't
    // weigh on the new readings. A missing reading, below, leaves the smoother as it is.
    if (look.lidClosed) {
        m_roomSmoother.reset();
        m_roomLevel.reset();
        setRoomStatus({ RoomLightStatus::State::lidClosed });
        co_return;
    }
    if (!look.lux) {
        setRoomStatus({ RoomLightStatus::State::waiting });
        co_return;
    }
    const double smoothed = m_roomSmoother.add(*look.lux, seconds);
    const double level = RoomLight::level(smoothed, m_settings.roomLightDark, m_settings.roomLightBright);
    m_roomLevel = level;
    const qint64 lux = qint64(std::round(smoothed));
    setRoomStatus({ RoomLightStatus::State::following, lux, level });

    // A copy, because m_rows may be replaced while a write is awaited, which would break the
    // iteration.
    const std::vector<DisplayRow> rows = m_rows;
    for (const DisplayRow& r : rows) {
        if (!roomLightEligible(r))
            continue;
        // The user is moving this display's brightness: the tick keeps off it.
        if (m_drainingLevels.contains(levelKey(r.id(), PresetLevel::brightness)))
            continue;
        const double target = RoomLight::target(level, m_settings.settings(r.id()).roomLightOffset);
        // Skipping a display that is already close enough keeps steady light from causing a write
        // at each tick.
        if (!RoomLight::shouldWrite(r.brightness, target))
            continue;
        co_await setBrightness(target, r.id(), false, false, true);
        if (!self)
            co_return;
        recorder().record(QStringLiteral("room-light-applied"),
            { { QStringLiteral("display"), r.name() }, { QStringLiteral("lux"), QString::number(lux) },
                { QStringLiteral("level"), QString::number(qint64(std::round(target * 100))) } });
    }
}

void AppModel::setRoomStatus(const RoomLightStatus& status)
{
    // The recorder gets an entry only when the state's name changes, while the signal also follows
    // the numbers. Going from 120 to 130 lux while following emits the signal but records nothing.
    if (status.text() != m_roomLightStatus.text())
        recorder().record(QStringLiteral("room-light-state"), { { QStringLiteral("state"), status.text() } });
    if (status != m_roomLightStatus) {
        m_roomLightStatus = status;
        Q_EMIT roomLightStatusChanged();
    }
}

void AppModel::forgetRoomLightChanges()
{
    LumivaneSettings next = m_settings;
    for (auto& [key, display] : next.displays)
        display.roomLightOffset.reset();
    setSettings(std::move(next));
    saveSettings();
    recorder().record(QStringLiteral("room-light-offsets-cleared"));
}

// An offset that is set but equals 0 shifts nothing and doesn't count as a change.
bool AppModel::roomLightHasChanges() const
{
    return std::any_of(m_settings.displays.cbegin(), m_settings.displays.cend(),
        [](const auto& entry) { return entry.second.roomLightOffset && *entry.second.roomLightOffset != 0; });
}

} // namespace Lumivane
