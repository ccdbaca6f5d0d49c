/*
 * Plays a display that answers DDC/CI messages over I2C. write() passes a host message to
 * takeRequest(), which checks it and then either changes a feature or stores a framed answer in
 * m_pendingReply; read() gives that answer out once, when the minimum delay since the request has
 * passed. The fault in force decides at which step the exchange breaks. One mutex guards the
 * changing state, and the private helpers rely on their caller holding it.
 */
#include "SimulatedMonitor.h"

#include <algorithm>
#include <cerrno>

namespace Lumivane {

namespace {

// The display's I2C write address: the first byte on the wire of every host message, and so part of its
// checksum, although it is not among the bytes a write hands over.
constexpr std::uint8_t displayWriteAddress = 0x6E;
// Stands in for the destination address in the checksum of a reply.
constexpr std::uint8_t virtualHostAddress = 0x50;

constexpr std::uint8_t opGetVCP = 0x01;
constexpr std::uint8_t opGetVCPReply = 0x02;
constexpr std::uint8_t opSetVCP = 0x03;
constexpr std::uint8_t opCapabilities = 0xF3;
constexpr std::uint8_t opCapabilitiesReply = 0xE3;

constexpr std::uint8_t resultNoError = 0x00;
constexpr std::uint8_t resultUnsupportedCode = 0x01;

// The most text one capabilities reply carries. With the opcode and two offset bytes the payload
// reaches 35 bytes, which fits the seven length bits of the frame.
constexpr int fragmentSize = 32;

constexpr char asleepFiller = char(0xC0);
constexpr char floatingBus = char(0xFF);

// Serves both to make a checksum and to test one: run over a message that includes its own correct
// checksum, the result is 0.
std::uint8_t xorOf(std::uint8_t seed, const QByteArray& bytes)
{
    for (const char byte : bytes)
        seed ^= std::uint8_t(byte);
    return seed;
}

QByteArray nullMessage()
{
    // Source, length 0, checksum over the virtual host address: 0x6E 0x80 0xBE.
    QByteArray frame;
    frame.append(char(displayWriteAddress));
    frame.append(char(0x80));
    frame.append(char(xorOf(virtualHostAddress, frame)));
    return frame;
}

} // namespace

SimulatedMonitor::SimulatedMonitor(Clock& clock, QString id)
    : m_clock(clock)
    , m_id(std::move(id))
    , m_capabilities("(prot(monitor)type(LCD)model(LV27)cmds(01 02 03 0C E3 F3)vcp(10 12 60(0F 11 12) 62 "
                     "8D(01 02) D6(01 04 05) DF)mccs_ver(2.2))")
{
    m_features = {
        { 0x10, { 50, 100, 0x00 } }, // brightness
        { 0x12, { 75, 100, 0x00 } }, // contrast
        { 0x60, { 0x0F, 0x12, 0x00 } }, // input source: DisplayPort 1
        { 0x62, { 30, 100, 0x00 } }, // speaker volume
        { 0x8D, { 2, 2, 0x00 } }, // audio mute: 2 is unmuted
        { 0xD6, { 1, 5, 0x00 } }, // power mode: on
        { 0xDF, { 0x0202, 0xFFFF, 0x00 } }, // VCP version 2.2
    };
}

SimulatedMonitor::~SimulatedMonitor() = default;

QString SimulatedMonitor::id() const
{
    return m_id;
}

std::int32_t SimulatedMonitor::write(std::uint32_t address, std::uint8_t dataAddress, const QByteArray& bytes)
{
    std::lock_guard lock(m_mutex);
    std::int32_t status = 0;
    // The address is tested before the fault, so a wrong address is not acknowledged whatever
    // fault is set.
    if (address != chipAddress)
        status = notAcknowledged;
    else if (m_fault == Fault::WriteError || m_fault == Fault::DDCOff)
        status = m_faultStatus;
    else
        takeRequest(dataAddress, bytes);
    // Failed writes are logged as well, with the status the caller gets.
    m_log.push_back({ LogEntry::Kind::Write, m_clock.bootTime(), address, dataAddress, bytes, 0, status });
    return status;
}

I2CReadResult SimulatedMonitor::read(std::uint32_t address, int count)
{
    std::lock_guard lock(m_mutex);
    // Read once, so that the delay check and the log entry use the same instant.
    const Clock::Duration now = m_clock.bootTime();
    I2CReadResult result;
    if (count < 0) {
        result.status = EINVAL;
    } else if (address != chipAddress) {
        result.status = notAcknowledged;
    } else if (m_fault == Fault::ReadError || m_fault == Fault::DDCOff) {
        result.status = m_faultStatus;
    } else if (m_fault == Fault::NoReply) {
        result.bytes = QByteArray(count, '\0');
    } else if (m_fault == Fault::Asleep) {
        result.bytes = QByteArray(count, asleepFiller);
    } else if (m_fault == Fault::WriteOnly) {
        result.bytes = QByteArray(count, floatingBus);
    } else if (m_pendingReply && now - m_requestAt >= m_minimumReplyDelay) {
        result.bytes = fitted(*m_pendingReply, count);
        m_pendingReply.reset();
    } else {
        // Nothing to say yet: the standard's answer is the null message.
        result.bytes = fitted(nullMessage(), count);
    }
    m_log.push_back({ LogEntry::Kind::Read, now, address, 0, result.bytes, count, result.status });
    return result;
}

// Called with the lock held. The whole message is dropped when its framing or checksum is wrong; a new
// request, taken or dropped, replaces any reply not yet read.
void SimulatedMonitor::takeRequest(std::uint8_t source, const QByteArray& bytes)
{
    m_pendingReply.reset();
    m_requestAt = m_clock.bootTime();

    // The high bit marks the length byte; its low seven bits count the payload.
    if (bytes.isEmpty() || (std::uint8_t(bytes[0]) & 0x80) == 0)
        return;
    const int length = std::uint8_t(bytes[0]) & 0x7F;
    // The length byte and the checksum come on top of the payload, so a two-byte request such as
    // 82 01 10 AC is four bytes long.
    if (bytes.size() != length + 2)
        return;
    // The seed brings in the two bytes that are on the wire but not in the message. From source
    // 0x51, 0x6E ^ 0x51 is 0x3F, and 82 01 10 AC takes that to 0.
    if (xorOf(displayWriteAddress ^ source, bytes) != 0)
        return;
    if (length == 0)
        return;
    // Under these faults a valid request has no effect, so even a set is lost. WriteOnly and
    // ReadError are not among them: a set still changes the feature there, though nothing can be
    // read back.
    if (m_fault == Fault::NoReply || m_fault == Fault::NullMessage || m_fault == Fault::Asleep)
        return;

    const QByteArray payload = bytes.mid(1, length);
    const auto opcode = std::uint8_t(payload[0]);
    if (opcode == opGetVCP && length == 2) {
        m_pendingReply = vcpReply(std::uint8_t(payload[1]));
    } else if (opcode == opSetVCP && length == 4) {
        const auto found = m_features.find(std::uint8_t(payload[1]));
        if (found != m_features.end()) {
            // The high byte comes first: 00 96 is 150, which a maximum of 100 caps to 100. A set
            // stores no reply, so a read after it finds the null message.
            const auto value = std::uint16_t((std::uint8_t(payload[2]) << 8) | std::uint8_t(payload[3]));
            found->second.current = std::min(value, found->second.maximum);
        }
    } else if (opcode == opCapabilities && length == 3) {
        m_pendingReply
            = capabilitiesReply(std::uint16_t((std::uint8_t(payload[1]) << 8) | std::uint8_t(payload[2])));
    }
}

QByteArray SimulatedMonitor::vcpReply(std::uint8_t code) const
{
    const auto found = m_features.find(code);
    // An unknown code still gets a full-length reply; the result byte is what tells the host that
    // it is unsupported.
    const Feature feature = found != m_features.end() ? found->second : Feature {};
    QByteArray payload;
    payload.append(char(opGetVCPReply));
    payload.append(char(found != m_features.end() ? resultNoError : resultUnsupportedCode));
    payload.append(char(code));
    payload.append(char(feature.type));
    // Both values go out high byte first, so a maximum of 100 is sent as 00 64.
    payload.append(char(feature.maximum >> 8));
    payload.append(char(feature.maximum & 0xFF));
    payload.append(char(feature.current >> 8));
    payload.append(char(feature.current & 0xFF));
    return replyFrame(payload);
}

QByteArray SimulatedMonitor::capabilitiesReply(std::uint16_t offset) const
{
    QByteArray data;
    if (m_fault == Fault::EndlessCapabilities) {
        // The text wraps round and each fragment is full, so the host never meets the empty one
        // that marks the end. The single space keeps the remainder below from dividing by zero
        // when the text is empty.
        const QByteArray source = m_capabilities.isEmpty() ? QByteArray(" ") : m_capabilities;
        for (int i = 0; i < fragmentSize; ++i)
            data.append(source[(offset + i) % source.size()]);
    } else if (offset < m_capabilities.size()) {
        // The last piece may be short: 70 bytes go out as 32, 32 and 6, and offset 70 gets a reply
        // without data.
        data = m_capabilities.mid(offset, fragmentSize);
    }
    QByteArray payload;
    payload.append(char(opCapabilitiesReply));
    payload.append(char(offset >> 8));
    payload.append(char(offset & 0xFF));
    payload.append(data);
    return replyFrame(payload);
}

QByteArray SimulatedMonitor::replyFrame(const QByteArray& payload) const
{
    QByteArray frame;
    frame.append(char(displayWriteAddress));
    // An eight-byte VCP payload gives 0x88 here.
    frame.append(char(0x80 | payload.size()));
    frame.append(payload);
    std::uint8_t checksum = xorOf(virtualHostAddress, frame);
    // Flipping all the bits is certain to differ from the right checksum. This happens as the
    // reply is built, so setting the fault later does not spoil one already waiting.
    if (m_fault == Fault::BadChecksum)
        checksum ^= 0xFF;
    frame.append(char(checksum));
    return frame;
}

QByteArray SimulatedMonitor::fitted(QByteArray bytes, int count)
{
    // A read returns exactly the count asked for. An 11-byte read of the three-byte null message
    // ends in eight zeros, while a longer reply loses its tail, which the next read does not
    // continue.
    bytes.resize(count, '\0');
    return bytes;
}

void SimulatedMonitor::setFeature(std::uint8_t code, Feature feature)
{
    std::lock_guard lock(m_mutex);
    // Adds the code or replaces it whole, without the cap a host's set gets. The capabilities text
    // is kept apart and does not follow.
    m_features[code] = feature;
}

void SimulatedMonitor::removeFeature(std::uint8_t code)
{
    std::lock_guard lock(m_mutex);
    m_features.erase(code);
}

void SimulatedMonitor::clearFeatures()
{
    std::lock_guard lock(m_mutex);
    m_features.clear();
}

std::optional<SimulatedMonitor::Feature> SimulatedMonitor::feature(std::uint8_t code) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_features.find(code);
    if (found == m_features.end())
        return std::nullopt;
    return found->second;
}

void SimulatedMonitor::setCapabilities(const QByteArray& capabilities)
{
    std::lock_guard lock(m_mutex);
    m_capabilities = capabilities;
}

QByteArray SimulatedMonitor::capabilities() const
{
    std::lock_guard lock(m_mutex);
    return m_capabilities;
}

void SimulatedMonitor::setFault(Fault fault, std::int32_t status)
{
    std::lock_guard lock(m_mutex);
    m_fault = fault;
    // Used by WriteError, ReadError and DDCOff; the other faults leave the status of a transfer
    // alone.
    m_faultStatus = status;
}

SimulatedMonitor::Fault SimulatedMonitor::fault() const
{
    std::lock_guard lock(m_mutex);
    return m_fault;
}

void SimulatedMonitor::setMinimumReplyDelay(Clock::Duration delay)
{
    std::lock_guard lock(m_mutex);
    // Compared at read time, so it also applies to a reply already waiting.
    m_minimumReplyDelay = delay;
}

std::vector<SimulatedMonitor::LogEntry> SimulatedMonitor::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void SimulatedMonitor::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

} // namespace Lumivane
