#pragma once

#include "Clock.h"
#include "I2CLink.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Lumivane {

// A monitor that speaks DDC/CI on its bus at 0x37, written from the VESA DDC/CI and MCCS standards
// alone, so that it checks the engine's codec rather than mirroring it.
//
// It answers Get VCP Feature, Set VCP Feature and Capabilities Request. A request is taken only when
// its framing and checksum are right (the checksum covers the display's write address 0x6E, the source
// address passed as the data address, the length byte and the payload); anything else is dropped, as
// the standard asks. Replies start with 0x6E and carry a checksum over the virtual host address 0x50.
// A reply is held until it is read once; a read with no reply ready (none asked for, or asked for less
// than the minimum reply delay ago) gets the null message. Reads are answered with exactly the count
// asked for: a shorter reply is padded with zero bytes, a longer one cut.
//
// Set VCP Feature stores the value clamped to the code's maximum; a code the monitor does not have is
// ignored. Every write and read is logged with the boot time of the given clock.
class SimulatedMonitor final : public I2CLink
{
public:
    static constexpr std::uint32_t chipAddress = 0x37;

    struct Feature
    {
        std::uint16_t current = 0;
        std::uint16_t maximum = 0;
        // MCCS VCP type: 0x00 set parameter, 0x01 momentary.
        std::uint8_t type = 0x00;

        friend bool operator==(const Feature&, const Feature&) = default;
    };

    enum class Fault
    {
        None,
        // Requests are ignored; reads give zero bytes of the count asked for.
        NoReply,
        // Requests are ignored; every read gives the null message.
        NullMessage,
        // Requests are carried out; every reply's checksum is wrong.
        BadChecksum,
        // Writes fail with the fault status; nothing reaches the monitor.
        WriteError,
        // Requests are carried out; reads fail with the fault status.
        ReadError,
        // Requests are carried out but nothing drives the bus on reads: every byte reads 0xFF.
        WriteOnly,
        // Requests are ignored; reads give the filler byte 0xC0 that a sleeping monitor's
        // controller sends.
        Asleep,
        // DDC/CI is off in the monitor's menu: nothing is acknowledged, every write and read fails
        // with the fault status.
        DDCOff,
        // The capabilities string never ends: fragments past its end start it over, and the empty
        // fragment never comes.
        EndlessCapabilities,
    };

    struct LogEntry
    {
        enum class Kind
        {
            Write,
            Read,
        };
        Kind kind = Kind::Write;
        // Boot time of the clock when the call was made.
        Clock::Duration at {};
        std::uint32_t chipAddress = 0;
        // The write's data address (the request's source address); 0 for reads.
        std::uint8_t dataAddress = 0;
        // The bytes written, or the bytes a read returned.
        QByteArray bytes;
        // Bytes a read asked for; 0 for writes.
        int count = 0;
        std::int32_t status = 0;
    };

    // Status of a write or read at an address where nothing answers, and of a DDC/CI-off monitor
    // (ENXIO, as i2c-dev reports a missing acknowledge).
    static constexpr std::int32_t notAcknowledged = 6;

    // A monitor with brightness, contrast, volume, mute, input source and version codes and a
    // capabilities string that lists them.
    explicit SimulatedMonitor(Clock& clock, QString id = QStringLiteral("simulated-monitor"));
    ~SimulatedMonitor() override;

    QString id() const override;
    std::int32_t write(std::uint32_t chipAddress, std::uint8_t dataAddress, const QByteArray& bytes) override;
    I2CReadResult read(std::uint32_t chipAddress, int count) override;

    void setFeature(std::uint8_t code, Feature feature);
    void removeFeature(std::uint8_t code);
    void clearFeatures();
    std::optional<Feature> feature(std::uint8_t code) const;

    // The capabilities string, served byte for byte in fragments of up to 32; a fragment asked for at
    // or past its end is empty. A monitor that ends its string with a NUL is one whose string holds it.
    void setCapabilities(const QByteArray& capabilities);
    QByteArray capabilities() const;

    // status is what WriteError, ReadError and DDCOff report.
    void setFault(Fault fault, std::int32_t status = notAcknowledged);
    Fault fault() const;

    // A read sooner than this after the request's last write finds no reply yet.
    void setMinimumReplyDelay(Clock::Duration delay);

    std::vector<LogEntry> log() const;
    void clearLog();

private:
    void takeRequest(std::uint8_t source, const QByteArray& bytes);
    QByteArray vcpReply(std::uint8_t code) const;
    QByteArray capabilitiesReply(std::uint16_t offset) const;
    QByteArray replyFrame(const QByteArray& payload) const;
    static QByteArray fitted(QByteArray bytes, int count);

    Clock& m_clock;
    const QString m_id;

    mutable std::mutex m_mutex;
    std::map<std::uint8_t, Feature> m_features;
    QByteArray m_capabilities;
    Fault m_fault = Fault::None;
    std::int32_t m_faultStatus = notAcknowledged;
    Clock::Duration m_minimumReplyDelay {};
    std::optional<QByteArray> m_pendingReply;
    Clock::Duration m_requestAt {};
    std::vector<LogEntry> m_log;
};

} // namespace Lumivane
