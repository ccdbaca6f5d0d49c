#include "DisplayController.h"

#include "AVService.h"
#include "DDC.h"
#include "DDCReply.h"
#include "DDCSession.h"
#include "DisplayTransport.h"
#include "InputSource.h"
#include "Platform/DisplayList.h"
#include "Probe.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <algorithm>
#include <cmath>
#include <utility>

namespace Lumivane {

namespace {

constexpr std::uint16_t unmuted = 2;
constexpr std::uint16_t muted = 1;
// Reads of the capabilities string stop after this many fragments.
constexpr int capabilitiesFragments = 48;

double clampedLevel(double level)
{
    return std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
}

bool isViaSystem(const DisplayIdentity& identity, std::uint32_t cgID, const BuiltInDisplay& builtIn)
{
    return identity.isBuiltIn
        || (identity.vendor == DisplayIdentity::appleVendor && builtIn.canChangeBrightness(cgID));
}

} // namespace

DisplayController::DisplayController(DisplayIdentity identity, std::uint32_t cgID,
    std::shared_ptr<DisplayTransport> transport, Facilities facilities, AsleepTest isAsleep, QObject* parent)
    : QObject(parent)
    , m_identity(std::move(identity))
    , m_cgID(cgID)
    , m_facilities(std::move(facilities))
    , m_isAsleep(isAsleep ? std::move(isAsleep) : AsleepTest([&displays = m_facilities.displays, cgID] {
        return displays.isAsleep(cgID);
    }))
    , m_viaMacOS(isViaSystem(m_identity, cgID, m_facilities.builtIn))
{
    // A display set through the system's service never gets a session, even with a link.
    if (transport && !m_viaMacOS)
        connect(std::move(transport));
}

DisplayController::~DisplayController()
{
    // Tasks may still hold the session; its thread must not outlive the clock and link this controller
    // was given.
    if (m_session)
        m_session->close();
}

void DisplayController::connect(std::shared_ptr<DisplayTransport> transport)
{
    m_route = transport->route();
    m_session = std::make_shared<DDCSession>(std::move(transport), m_facilities.clock, DDC());
    m_probe = std::make_unique<Probe>(
        m_session, m_identity, m_cgID, [isAsleep = m_isAsleep](std::uint32_t) { return isAsleep(); });
}

bool DisplayController::changedByLumivane(Clock::Duration within) const
{
    return m_lastOwnChange && m_facilities.clock.monotonic() - *m_lastOwnChange < within;
}

QCoro::Task<Capability> DisplayController::refreshCapability()
{
    const QPointer<DisplayController> self(this);
    m_measuredBrightness.reset();
    Capability capability;
    if (m_identity.isStreamed()) {
        capability = Capability::streamed();
    } else if (m_viaMacOS) {
        if (m_facilities.builtIn.canChangeBrightness(m_cgID))
            capability = m_identity.isBuiltIn ? Capability::builtIn() : Capability::appleDisplay();
        else
            capability = Capability::unreachable(QStringLiteral("The system will not set its brightness."));
    } else if (m_probe) {
        // The probe goes with its session; keep both until the read is back.
        const std::shared_ptr<DDCSession> session = m_session;
        const quint64 writes = m_writesStarted.value(VCP::brightness);
        const Probe::Answer answered = co_await m_probe->answer(VCP::brightness);
        capability = answered.capability;
        if (!self)
            co_return capability;
        // A read the session turned away on the way out says nothing about the display.
        if (!session->takesReads())
            co_return m_capability;
        if (answered.reply && answered.reply->isValue())
            ++m_usableReplies;
        if (writes == m_writesStarted.value(VCP::brightness)) {
            m_measuredBrightness = answered.reply;
            if (answered.reply)
                keepReading(VCP::brightness, *answered.reply);
        }
        // A display that starts answering DDC/CI is no longer dimmed in software.
        if (capability.canControl() && m_softwareFactor < 1.0) {
            m_softwareFactor = 1.0;
            m_dimmer.reset(m_cgID);
        }
    } else if (AVService::isAppleSilicon(m_facilities.avServices)) {
        capability = Capability::unreachable(QStringLiteral("No I2C route to this port."));
    } else {
        capability = Capability::intelMac();
    }
    // A monitor measured otherwise than before may have changed what it supports.
    if (capability.state != m_capability.state)
        m_unsupported.clear();
    m_capability = capability;
    co_return capability;
}

void DisplayController::reconnect(std::shared_ptr<DisplayTransport> transport)
{
    if (m_viaMacOS)
        return;
    // The same link reaches the same monitor, which still lacks what it lacked.
    if (!transport || !m_session || transport->id() != m_session->displayID())
        m_unsupported.clear();
    m_readings.clear();
    if (!transport) {
        m_route.reset();
        m_probe.reset();
        if (m_session)
            m_session->close();
        m_session.reset();
        return;
    }
    if (!m_session) {
        connect(std::move(transport));
        return;
    }
    m_route = transport->route();
    m_session->replaceTransport(std::move(transport));
    if (m_probe)
        m_probe->invalidate();
    m_cachedInputs.reset();
}

void DisplayController::invalidateCapability()
{
    m_readings.clear();
    if (m_probe)
        m_probe->invalidate();
}

void DisplayController::windDown(Clock::Duration writesUntil)
{
    if (m_session)
        m_session->windDown(writesUntil);
}

void DisplayController::resume()
{
    if (m_session)
        m_session->resume();
}

void DisplayController::close()
{
    if (m_session)
        m_session->close();
}

DDCSession::WritesFirst DisplayController::writesFirst()
{
    if (!m_session)
        return {};
    return m_session->writesFirst();
}

bool DisplayController::tookLevel(VCP code, double level) const
{
    if (m_viaMacOS) {
        const std::optional<double> reading
            = code == VCP::brightness ? m_facilities.builtIn.brightness(m_cgID) : std::nullopt;
        // The service reports its own steps; half a percent apart is the same level.
        return reading && std::abs(*reading - clampedLevel(level)) < 0.005;
    }
    if (m_session)
        return m_session->lastWritten(rawValue(code))
            == vcpValue(level, m_maxima.value(code, defaultMaximum));
    return code == VCP::brightness && m_softwareFactor == SoftwareDimmer::clampedFactor(level, 1.0);
}

std::uint16_t DisplayController::vcpValue(double level, std::uint16_t maximum)
{
    return static_cast<std::uint16_t>(std::round(clampedLevel(level) * maximum));
}

bool DisplayController::canWriteOverDDC() const
{
    return !m_viaMacOS && m_capability.canControl() && m_session;
}

std::optional<double> DisplayController::believedLevel(VCP code) const
{
    const auto found = m_believed.constFind(code);
    if (found == m_believed.cend())
        return std::nullopt;
    return *found;
}

std::optional<double> DisplayController::takeReading(VCP code, std::uint16_t current, std::uint16_t maximum)
{
    // A maximum of 0 counts as no answer.
    if (maximum == 0)
        return std::nullopt;
    const double level = double(current) / double(maximum);
    m_believed.insert(code, level);
    m_maxima.insert(code, maximum);
    return level;
}

QCoro::Task<std::optional<double>> DisplayController::readLevel(VCP code)
{
    if (m_capability.state != Capability::State::full || m_unsupported.contains(code))
        co_return believedLevel(code);
    const QPointer<DisplayController> self(this);
    co_await freshReading(code);
    if (!self)
        co_return std::nullopt;
    co_return believedLevel(code);
}

QCoro::Task<std::optional<DDCReply>> DisplayController::freshReading(VCP code)
{
    const QPointer<DisplayController> self(this);
    const std::shared_ptr<DDCSession> session = m_session;
    const quint64 writes = m_writesStarted.value(code);
    const DDCReply reply = co_await session->get(code);
    if (!self)
        co_return std::nullopt;
    if (reply.isValue())
        ++m_usableReplies;
    if (writes != m_writesStarted.value(code))
        co_return std::nullopt;
    keepReading(code, reply);
    if (reply.isValue() && takeReading(code, reply.current(), reply.max()))
        co_return reply;
    noteUnsupported(code, reply);
    co_return std::nullopt;
}

void DisplayController::keepReading(VCP code, const DDCReply& reply)
{
    if (reply.isValue() && reply.max() != 0)
        m_readings.insert(code, reply);
    else
        m_readings.remove(code);
}

void DisplayController::noteUnsupported(VCP code, const DDCReply& reply)
{
    if (reply.kind() == DDCReply::Kind::unsupported)
        m_unsupported.insert(code);
}

QCoro::Task<bool> DisplayController::writeLevel(VCP code, double level)
{
    level = clampedLevel(level);
    ++m_writesStarted[code];
    m_readings.remove(code);
    // Believed before the write: a monitor that takes writes but answers no reads reports what was
    // asked for, and a call that runs while this one waits sees it too.
    m_believed.insert(code, level);
    // Scaled to what the monitor reported, so that a level read is written back as the same value.
    const std::uint16_t value = vcpValue(level, m_maxima.value(code, defaultMaximum));
    const std::shared_ptr<DDCSession> session = m_session;
    co_return co_await session->set(code, value);
}

QCoro::Task<std::optional<double>> DisplayController::brightness()
{
    if (m_viaMacOS)
        co_return m_facilities.builtIn.brightness(m_cgID);
    switch (m_capability.state) {
    case Capability::State::full:
        if (m_session) {
            const QPointer<DisplayController> self(this);
            const std::shared_ptr<DDCSession> session = m_session;
            const quint64 writes = m_writesStarted.value(VCP::brightness);
            const DDCReply reply = co_await session->get(VCP::brightness);
            if (!self)
                co_return std::nullopt;
            if (reply.isValue())
                ++m_usableReplies;
            if (writes != m_writesStarted.value(VCP::brightness))
                co_return believedLevel(VCP::brightness);
            keepReading(VCP::brightness, reply);
            if (reply.isValue()) {
                if (const std::optional<double> level
                    = takeReading(VCP::brightness, reply.current(), reply.max()))
                    co_return level;
            }
            // The capability may have changed during the read.
            if (m_capability.canControl())
                co_return believedLevel(VCP::brightness);
            co_return m_softwareFactor;
        }
        co_return believedLevel(VCP::brightness);
    case Capability::State::writeOnly:
    case Capability::State::builtIn:
        co_return believedLevel(VCP::brightness);
    case Capability::State::ddcDisabled:
    case Capability::State::asleep:
    case Capability::State::unreachable:
        // A display without a working road reports its software-dimming level.
        co_return m_softwareFactor;
    }
    co_return std::nullopt;
}

std::optional<double> DisplayController::takeMeasuredBrightness()
{
    const std::optional<DDCReply> reply = std::exchange(m_measuredBrightness, std::nullopt);
    if (!reply || !reply->isValue() || m_capability.state != Capability::State::full)
        return std::nullopt;
    return takeReading(VCP::brightness, reply->current(), reply->max());
}

QCoro::Task<bool> DisplayController::setBrightness(double level)
{
    level = clampedLevel(level);
    m_measuredBrightness.reset();
    ++m_writesStarted[VCP::brightness];
    m_readings.remove(VCP::brightness);
    if (m_viaMacOS) {
        // Taken before the call, so that the system's notice of this very change is known as ours.
        m_lastOwnChange = m_facilities.clock.monotonic();
        co_return m_facilities.builtIn.setBrightness(level, m_cgID);
    }
    if (!canWriteOverDDC())
        co_return false;
    co_return co_await writeLevel(VCP::brightness, level);
}

QCoro::Task<bool> DisplayController::setContrast(double level)
{
    if (!canWriteOverDDC())
        co_return false;
    co_return co_await writeLevel(VCP::contrast, level);
}

QCoro::Task<std::optional<double>> DisplayController::contrast()
{
    if (!canWriteOverDDC())
        co_return std::nullopt;
    co_return co_await readLevel(VCP::contrast);
}

QCoro::Task<std::optional<double>> DisplayController::volume()
{
    if (!canWriteOverDDC())
        co_return std::nullopt;
    co_return co_await readLevel(VCP::audioVolume);
}

QCoro::Task<bool> DisplayController::setVolume(double level)
{
    if (!canWriteOverDDC())
        co_return false;
    level = clampedLevel(level);
    m_believed.insert(VCP::audioVolume, level);
    if (level > 0 && believedLevel(VCP::audioMute) == 1.0) {
        const QPointer<DisplayController> self(this);
        const std::shared_ptr<DDCSession> session = m_session;
        // Whether the monitor took the unmute is not reported; the volume write follows anyway.
        co_await session->set(VCP::audioMute, unmuted);
        if (!self)
            co_return false;
        m_believed.insert(VCP::audioMute, 0.0);
        if (!m_session)
            co_return false;
    }
    co_return co_await writeLevel(VCP::audioVolume, level);
}

QCoro::Task<bool> DisplayController::setMuted(bool mute)
{
    if (!canWriteOverDDC())
        co_return false;
    m_believed.insert(VCP::audioMute, mute ? 1.0 : 0.0);
    const std::shared_ptr<DDCSession> session = m_session;
    co_return co_await session->set(VCP::audioMute, mute ? muted : unmuted);
}

QCoro::Task<std::optional<bool>> DisplayController::holds(VCP code, double level)
{
    if (!canWriteOverDDC() || m_capability.state != Capability::State::full || m_unsupported.contains(code))
        co_return std::nullopt;
    std::optional<DDCReply> reply;
    if (const auto kept = m_readings.constFind(code); kept != m_readings.cend()) {
        reply = *kept;
    } else {
        const QPointer<DisplayController> self(this);
        reply = co_await freshReading(code);
        if (!self)
            co_return std::nullopt;
    }
    // Taken once: a later check asks the monitor.
    m_readings.remove(code);
    if (!reply)
        co_return std::nullopt;
    // Compared as the write would go out: scaled to the maximum just read.
    co_return reply->current() == vcpValue(level, reply->max());
}

QCoro::Task<bool> DisplayController::setInputSource(std::uint16_t code, InputCommand command)
{
    if (!canWriteOverDDC())
        co_return false;
    const std::shared_ptr<DDCSession> session = m_session;
    co_return co_await session->set(rawValue(command.vcp()), code, command.source());
}

QCoro::Task<std::optional<std::uint16_t>> DisplayController::currentInput(InputCommand command)
{
    if (m_viaMacOS || m_capability.state != Capability::State::full || !m_session
        || m_unsupported.contains(VCP::inputSource))
        co_return std::nullopt;
    // LG monitors report their input in standard codes too.
    const QPointer<DisplayController> self(this);
    const std::shared_ptr<DDCSession> session = m_session;
    const DDCReply reply = co_await session->get(VCP::inputSource);
    if (!reply.isValue()) {
        if (self)
            noteUnsupported(VCP::inputSource, reply);
        co_return std::nullopt;
    }
    co_return InputSource::current(reply.current(), command);
}

QCoro::Task<DisplayController::ListedInputs> DisplayController::listedInputs()
{
    // A copy: QCoro's task takes a non-const lvalue by forwarding reference and moves from it, which
    // would empty the kept list.
    if (m_cachedInputs)
        co_return ListedInputs(*m_cachedInputs);
    if (m_inputsRead) {
        const QFuture<ListedInputs> shared = *m_inputsRead;
        co_return co_await shared;
    }
    if (!canWriteOverDDC())
        co_return ListedInputs::unread();

    // Later callers wait on this read's result instead of starting their own. The promise is finished
    // on every path, also when the controller goes away meanwhile.
    const auto promise = std::make_shared<QPromise<ListedInputs>>();
    promise->start();
    m_inputsRead = promise->future();

    const QPointer<DisplayController> self(this);
    const std::shared_ptr<DDCSession> session = m_session;
    const std::optional<QString> text = co_await session->capabilities(capabilitiesFragments);
    const ListedInputs result = text
        ? ListedInputs::listed(InputSource::parse(*text).value_or(QList<std::uint16_t>()))
        : ListedInputs::unread();
    promise->addResult(result);
    promise->finish();
    if (!self)
        co_return result;

    m_inputsRead.reset();
    m_capabilitiesText = text;
    // A failed read is tried again next time.
    if (result.kind == ListedInputs::Kind::listed)
        m_cachedInputs = result;
    co_return result;
}

void DisplayController::forgetListedInputs()
{
    m_cachedInputs.reset();
    m_capabilitiesText.reset();
}

bool DisplayController::setSoftwareBrightness(double factor)
{
    if (m_identity.isStreamed())
        return false;
    // Refused tables leave the display as it was, and so its factor: a read reports what it shows.
    const double clamped = SoftwareDimmer::clampedFactor(factor, 1.0);
    if (!m_dimmer.apply(clamped, m_cgID))
        return false;
    m_softwareFactor = clamped;
    return true;
}

void DisplayController::resetSoftwareBrightness()
{
    m_softwareFactor = 1.0;
    m_dimmer.reset(m_cgID);
}

void DisplayController::restore(const QHash<VCP, double>& believed)
{
    for (auto it = believed.cbegin(); it != believed.cend(); ++it) {
        if (!m_believed.contains(it.key()))
            m_believed.insert(it.key(), it.value());
    }
}

} // namespace Lumivane
