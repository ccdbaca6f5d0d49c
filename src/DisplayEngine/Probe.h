#pragma once

#include "Capability.h"
#include "DDCReply.h"
#include "DisplayIdentity.h"
#include "VCP.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Lumivane {

class DDCSession;

// Measures what can be done with one external display by sending a real DDC/CI read through its
// session, and keeps the result per VCP code. Lives on the main thread.
class Probe : public QObject
{
    Q_OBJECT

public:
    // Tells whether the display with the given number sleeps; may be called from any thread.
    using AsleepQuery = std::function<bool(std::uint32_t displayID)>;

    Probe(std::shared_ptr<DDCSession> session, DisplayIdentity identity, std::uint32_t cgID,
        AsleepQuery isAsleep, QObject* parent = nullptr);
    ~Probe() override;

    // The capability for brightness.
    QCoro::Task<Capability> overall();
    // The last measurement for the code, or a fresh one; an asleep display is always measured again.
    QCoro::Task<Capability> capability(VCP code);
    // The same, with the reply of the read when this call measured: a reading the caller need not ask
    // the monitor for again.
    struct Answer
    {
        Capability capability;
        std::optional<DDCReply> reply;
    };
    QCoro::Task<Answer> answer(VCP code);
    // Forgets every measurement, so the next question measures again.
    void invalidate();

private:
    QCoro::Task<Answer> measure(VCP code);

    const std::shared_ptr<DDCSession> m_session;
    const DisplayIdentity m_identity;
    const std::uint32_t m_cgID;
    const AsleepQuery m_isAsleep;
    QHash<VCP, Capability> m_cached;
    // Counts invalidations, so that a measurement begun before one is not stored after it.
    std::uint64_t m_generation = 0;
};

} // namespace Lumivane
