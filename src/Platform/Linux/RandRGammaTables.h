#pragma once

#include "GammaTables.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <mutex>

namespace Lumivane {

// Gamma tables of the X server's RandR CRTCs. A display number is the DRM connector id of the output
// (its "CONNECTOR_ID" property) or, for an output without one, a hash of the output's name; the tables
// are those of the CRTC that drives the output. The X connection opens on first use, so a process
// without an X server starts and runs; every table then reads as nothing and refuses changes.
class RandRGammaTables final : public GammaTables
{
public:
    // displayName names the X server (":0"); empty means that this session has none.
    explicit RandRGammaTables(QByteArray displayName);
    ~RandRGammaTables() override;

    RandRGammaTables(const RandRGammaTables&) = delete;
    RandRGammaTables& operator=(const RandRGammaTables&) = delete;

    // The X server of this login session: $DISPLAY, except in a Wayland session, where the compositor
    // ignores the tables an X client sets and a change would only seem to work.
    static QByteArray sessionDisplay();
    // The display number of an output that has no DRM connector id: 32-bit FNV-1a of its name.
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
    class Session;
    struct Output;

    // The open connection, opened or reopened when needed; nullptr when there is no usable server.
    // Called with m_mutex held.
    Session* session() const;
    std::vector<Output> outputs(Session& session) const;
    std::optional<Output> findOutput(Session& session, std::uint32_t display) const;

    const QByteArray m_displayName;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Session> m_session;
};

} // namespace Lumivane
