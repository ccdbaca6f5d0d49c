#include "Probe.h"

#include "DDCReply.h"
#include "DDCSession.h"

#include <QPointer>
#include <algorithm>
#include <cerrno>

namespace Lumivane {

namespace {

// A monitor that sleeps can still acknowledge on the bus and hand back filler bytes.
bool isSleepFiller(const QByteArray& bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char byte) {
        const auto value = static_cast<std::uint8_t>(byte);
        return value == 0x00 || value == 0xC0;
    });
}

// The bus's failure in words a user can act on; the number stays for a report.
QString busFailure(int code)
{
    const QString what = [code] {
        switch (code) {
        case ENXIO:
        case EREMOTEIO:
            return QStringLiteral("nothing answered on its I2C bus");
        case ETIMEDOUT:
            return QStringLiteral("its I2C bus timed out");
        case EBUSY:
            return QStringLiteral("another program is using its I2C bus");
        case ENODEV:
        case ENOENT:
            return QStringLiteral("its I2C bus is gone");
        default:
            return QStringLiteral("its I2C bus failed");
        }
    }();
    return what + QStringLiteral(", error %1").arg(code);
}

// What one read's outcome says about the display.
Capability capabilityFor(const DDCReply& reply, const DisplayIdentity& identity)
{
    switch (reply.kind()) {
    case DDCReply::Kind::value:
        return Capability::full();
    case DDCReply::Kind::noReply:
        return isSleepFiller(reply.bytes()) ? Capability::asleep() : Capability::writeOnly();
    case DDCReply::Kind::transportFailed:
        // The adapter's node is there but this user may not open it.
        if (reply.code() == EACCES || reply.code() == EPERM)
            return Capability::noAccess();
        return Capability::unreachable(busFailure(reply.code()));
    case DDCReply::Kind::nullMessage:
        return Capability::ddcDisabled(identity.name, identity.vendor);
    case DDCReply::Kind::unsupported:
        // The monitor reads fine but reports no level for the code; writes may still be taken.
        return Capability::writeOnly();
    }
    Q_UNREACHABLE();
}

} // namespace

Probe::Probe(std::shared_ptr<DDCSession> session, DisplayIdentity identity, std::uint32_t cgID,
    AsleepQuery isAsleep, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_identity(std::move(identity))
    , m_cgID(cgID)
    , m_isAsleep(std::move(isAsleep))
{ }

Probe::~Probe() = default;

QCoro::Task<Capability> Probe::overall()
{
    return capability(VCP::brightness);
}

QCoro::Task<Capability> Probe::capability(VCP code)
{
    const Answer answered = co_await answer(code);
    co_return answered.capability;
}

QCoro::Task<Probe::Answer> Probe::answer(VCP code)
{
    const auto cached = m_cached.constFind(code);
    if (cached != m_cached.cend() && cached->state != Capability::State::asleep)
        co_return Answer { *cached, std::nullopt };

    // The probe may be gone, or invalidated, by the time the read comes back.
    const QPointer<Probe> self(this);
    const std::uint64_t generation = m_generation;
    const std::shared_ptr<DDCSession> session = m_session;
    Answer measured = co_await measure(code);
    // A read turned away on the way out is no measurement.
    if (self && self->m_generation == generation && session->takesReads())
        self->m_cached.insert(code, measured.capability);
    co_return measured;
}

void Probe::invalidate()
{
    m_cached.clear();
    ++m_generation;
}

QCoro::Task<Probe::Answer> Probe::measure(VCP code)
{
    if (m_identity.isBuiltIn)
        co_return Answer { Capability::builtIn(), std::nullopt };
    if (m_isAsleep && m_isAsleep(m_cgID))
        co_return Answer { Capability::asleep(), std::nullopt };

    // Copies, so that nothing of the probe is touched once the read comes back.
    const std::shared_ptr<DDCSession> session = m_session;
    const DisplayIdentity identity = m_identity;
    const DDCReply reply = co_await session->get(code);
    co_return Answer { capabilityFor(reply, identity), reply };
}

} // namespace Lumivane
