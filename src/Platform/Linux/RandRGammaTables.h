#pragma once

#include "GammaTables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>

namespace Lumivane {

// Gamma tables of the X server's RandR CRTCs. An output's display number is that of the DRM connector
// behind it (drmDisplayID), found by its "CONNECTOR_ID" property or its name (randrDisplayIDs), or a
// hash of its name when no connector matches; the tables are those of the CRTC that drives the output. The X
// connection opens on first use, so a process without an X server starts and runs; every table then reads as
// nothing and refuses changes.
//
// No call waits on the server longer than the reply timeout: a stopped or grabbed server, or a dead
// forwarded display, reads as nothing and refuses changes. After such a timeout, or a failed
// connection, the connection is dropped and, for four times the timeout, every call reads as nothing
// at once; then a new connection is tried. The outputs and their CRTCs are
// kept between calls and read again only when the server reports a RandR change.
class RandRGammaTables final : public GammaTables
{
public:
    static constexpr std::chrono::milliseconds defaultReplyTimeout { 500 };

    // displayName names the X server (":0"); empty means that this session has none. The outputs are
    // matched to the DRM connectors in drmClassFolder.
    explicit RandRGammaTables(QByteArray displayName,
        std::chrono::milliseconds replyTimeout = defaultReplyTimeout,
        QString drmClassFolder = QStringLiteral("/sys/class/drm"));
    ~RandRGammaTables() override;

    RandRGammaTables(const RandRGammaTables&) = delete;
    RandRGammaTables& operator=(const RandRGammaTables&) = delete;

    // The X server of this login session: $DISPLAY, except in a Wayland session, where the compositor
    // ignores the tables an X client sets and a change would only seem to work.
    static QByteArray sessionDisplay();
    // The display number of an output that matches no DRM connector: 32-bit FNV-1a of its name.
    static std::uint32_t numberForOutputName(QByteArrayView name);

    // The display numbers of the outputs that a CRTC drives, in the server's order.
    std::vector<std::uint32_t> displayNumbers() const;

    bool isAvailable() const override;
    int capacity(std::uint32_t display) const override;
    std::optional<GammaRamp> read(std::uint32_t display, int capacity) const override;
    bool write(std::uint32_t display, const GammaRamp& ramp) override;
    void restoreSystemColours() override;
    std::optional<ScreenRange> screenRange(std::uint32_t display) const override;

private:
    using Deadline = std::chrono::steady_clock::time_point;
    class Session;
    struct Output;
    struct Connecting;

    // The open connection, opened or reopened when needed; nullptr when there is no usable server or
    // it did not answer in time. Called with m_mutex held.
    Session* session(Deadline deadline) const;
    // The output driving a CRTC with the display number; nullptr when there is none.
    const Output* findOutput(Session& session, std::uint32_t display, Deadline deadline) const;
    int gammaSize(Session& session, std::uint32_t display, Deadline deadline) const;
    Deadline deadline() const;
    std::chrono::milliseconds retryInterval() const;

    const QByteArray m_displayName;
    const std::chrono::milliseconds m_replyTimeout;
    const QString m_drmClassFolder;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Session> m_session;
    // A connection being set up on a thread of its own, as xcb's setup cannot be bounded.
    mutable std::shared_ptr<Connecting> m_connecting;
    // No new connection is tried before then, after the server failed to answer in time or to connect.
    mutable Deadline m_retryAfter {};
};

} // namespace Lumivane
