#pragma once

#include "BuiltInDisplay.h"
#include "Capability.h"
#include "DDCReply.h"
#include "DDCRoute.h"
#include "DDCSession.h"
#include "DisplayIdentity.h"
#include "InputCommand.h"
#include "Platform/Clock.h"
#include "SoftwareDimmer.h"
#include "VCP.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Lumivane {

class AVServiceDirectory;
class DisplayList;
class DisplayTransport;
class Probe;

// The one object through which the rest of the system reads and sets a display, whatever the display
// is. Levels are fractions from 0 to 1 above it; it converts them to and from VCP values.
//
// It decides once which road its display takes: the system's brightness service (the built-in panel's
// backlight), DDC/CI through its own session and probe for a display with a monitor link, or no hardware
// road at all, leaving only software dimming. It remembers the last level known per control, because
// many monitors take writes but never answer reads.
//
// Lives on the main thread. While an operation awaits the bus, other calls may run: believed levels are
// stored before a write is awaited, a read looks at the state again once it returns, and concurrent
// input-list reads share one capabilities read.
class DisplayController : public QObject
{
    Q_OBJECT

public:
    // The input list read from a monitor's capabilities string.
    struct ListedInputs
    {
        enum class Kind
        {
            // The monitor listed these inputs (possibly none).
            listed,
            // No capabilities string could be read.
            unread,
        };
        Kind kind = Kind::unread;
        QList<std::uint16_t> codes;

        static ListedInputs listed(QList<std::uint16_t> codes) { return { Kind::listed, std::move(codes) }; }
        static ListedInputs unread() { return {}; }
        friend bool operator==(const ListedInputs&, const ListedInputs&) = default;
    };

    // Whether the display is asleep; callable from any thread.
    using AsleepTest = std::function<bool()>;

    // The platform services a controller works with; they outlive it.
    struct Facilities
    {
        Clock& clock;
        const AVServiceDirectory& avServices;
        const DisplayList& displays;
        BuiltInDisplay builtIn;
    };

    // The session's reads and writes are paced and queued per monitor; without a transport, or for a
    // display set through the system's service, there is none. Without an asleep test, the display
    // list's answer for cgID is used.
    DisplayController(DisplayIdentity identity, std::uint32_t cgID,
        std::shared_ptr<DisplayTransport> transport, Facilities facilities, AsleepTest isAsleep = {},
        QObject* parent = nullptr);
    ~DisplayController() override;

    DDCSession* session() const { return m_session.get(); }
    Probe* probe() const { return m_probe.get(); }
    const QHash<VCP, double>& believed() const { return m_believed; }
    double softwareFactor() const { return m_softwareFactor; }
    std::optional<Clock::Duration> lastOwnChange() const { return m_lastOwnChange; }
    // This controller set the brightness through the system's service less than `within` ago.
    bool changedByLumivane(Clock::Duration within) const;
    const Capability& capability() const { return m_capability; }
    std::optional<DDCRoute> route() const { return m_route; }
    const DisplayIdentity& identity() const { return m_identity; }
    std::uint32_t cgID() const { return m_cgID; }
    // The display is set through the system's brightness service: the built-in panel's backlight.
    bool viaMacOS() const { return m_viaMacOS; }

    QCoro::Task<Capability> refreshCapability();
    // After a replug or a recheck: the display's link is now this one, or none. The capability is left
    // for the next refreshCapability(). Codes the monitor said it lacks are asked again only over
    // another link.
    void reconnect(std::shared_ptr<DisplayTransport> transport);
    // The next refreshCapability() measures again; codes the monitor said it lacks are asked again only
    // when the measurement differs from the one before.
    void invalidateCapability();

    // The way out. windDown() stops the reads on the bus and lets writes start until `writesUntil`
    // (monotonic time); resume() undoes it. close() lets a transaction on the wire finish and ends the
    // session: later reads and writes answer at once, as for a display without a link. A read answered
    // so changes no capability.
    void windDown(Clock::Duration writesUntil);
    void resume();
    void close();
    // Reads of the display wait while the result is kept, and writes go ahead of them; holds nothing for
    // a display without a session.
    DDCSession::WritesFirst writesFirst();
    // The display holds the level for the code as far as this controller can tell without asking it: the
    // newest write of it that the link took was this level's value, or the system's service or the dimmer
    // reports it.
    bool tookLevel(VCP code, double level) const;

    QCoro::Task<std::optional<double>> brightness();
    // The brightness that the last refreshCapability() read to measure the display, taken once as a
    // reading; nothing when it read none (a known capability is not measured again) or a write came
    // since. Spares a refresh asking the monitor twice.
    std::optional<double> takeMeasuredBrightness();
    QCoro::Task<bool> setBrightness(double level);
    bool setSoftwareBrightness(double factor);
    void resetSoftwareBrightness();
    QCoro::Task<std::optional<double>> volume();
    QCoro::Task<bool> setVolume(double level);
    QCoro::Task<bool> setMuted(bool muted);
    QCoro::Task<std::optional<double>> contrast();
    QCoro::Task<bool> setContrast(double level);
    // Whether the monitor now holds the VCP value that writing the level would send. The newest reading of
    // the code counts, once, when no write of it began since (a refresh just read it); else the monitor is
    // read now. Nothing when it gave no reading (no DDC/CI reads, no reply, a code it lacks, a write of the
    // code started meanwhile).
    QCoro::Task<std::optional<bool>> holds(VCP code, double level);
    QCoro::Task<bool> setInputSource(std::uint16_t code, InputCommand command);
    QCoro::Task<std::optional<std::uint16_t>> currentInput(InputCommand command);
    // The inputs the monitor lists, read once and kept; concurrent callers share one read.
    QCoro::Task<ListedInputs> listedInputs();
    std::optional<ListedInputs> cachedInputs() const { return m_cachedInputs; }
    // A capabilities read is under way.
    bool inputsRead() const { return m_inputsRead.has_value(); }
    void forgetListedInputs();
    // Replies that carried a level, counted over the controller's life; a run of reads that leaves it
    // unchanged got nothing usable from the monitor.
    quint64 usableReplies() const { return m_usableReplies; }
    // The raw capabilities string of the last read, for problem reports.
    std::optional<QString> capabilitiesText() const { return m_capabilitiesText; }

    // Takes saved levels for the controls that have none yet: levels read or written in this run win.
    void restore(const QHash<VCP, double>& believed);

    // The VCP value written for a level: clamped to 0...1 (not a number counts as 0), scaled to the
    // monitor's maximum and rounded half away from zero.
    static std::uint16_t vcpValue(double level, std::uint16_t maximum);
    // The maximum a level is scaled to when the monitor has not reported one.
    static constexpr std::uint16_t defaultMaximum = 100;

private:
    void connect(std::shared_ptr<DisplayTransport> transport);
    // Not set through the system's service, controllable and with a session.
    bool canWriteOverDDC() const;
    QCoro::Task<std::optional<double>> readLevel(VCP code);
    // One read of the code, taken as the display's reading: the reply, or nothing when it gave no usable
    // value, the code is unsupported or a write of the code began meanwhile.
    QCoro::Task<std::optional<DDCReply>> freshReading(VCP code);
    // Remembers a code whose read the monitor answered as unsupported.
    void noteUnsupported(VCP code, const DDCReply& reply);
    QCoro::Task<bool> writeLevel(VCP code, double level);
    std::optional<double> believedLevel(VCP code) const;
    // Remembers a valid reading as the believed level and the maximum writes are scaled to.
    std::optional<double> takeReading(VCP code, std::uint16_t current, std::uint16_t maximum);
    // Keeps the reply of a read of the code as its newest reading, or forgets the last when it carried
    // no level.
    void keepReading(VCP code, const DDCReply& reply);

    const DisplayIdentity m_identity;
    const std::uint32_t m_cgID;
    Facilities m_facilities;
    const AsleepTest m_isAsleep;
    const SoftwareDimmer m_dimmer {};
    const bool m_viaMacOS;

    std::shared_ptr<DDCSession> m_session;
    std::unique_ptr<Probe> m_probe;
    QHash<VCP, double> m_believed;
    // The maximum of the last valid reply per code.
    QHash<VCP, std::uint16_t> m_maxima;
    double m_softwareFactor = 1.0;
    std::optional<Clock::Duration> m_lastOwnChange;
    Capability m_capability = Capability::asleep();
    std::optional<DDCRoute> m_route;
    std::optional<ListedInputs> m_cachedInputs;
    std::optional<QFuture<ListedInputs>> m_inputsRead;
    std::optional<QString> m_capabilitiesText;
    // The reply of the brightness read the last refreshCapability() measured with, until taken.
    std::optional<DDCReply> m_measuredBrightness;
    // Codes the monitor answered it does not support: not asked again while the link and the measured
    // capability stay the same.
    QSet<VCP> m_unsupported;
    // Level writes started per code, counted: a read that returns after a write of its code began holds
    // an older level.
    QHash<VCP, quint64> m_writesStarted;
    // The newest reading per code, until a write of the code begins, the link changes or the capability
    // is measured again.
    QHash<VCP, DDCReply> m_readings;
    quint64 m_usableReplies = 0;
};

} // namespace Lumivane
