#pragma once

#include "PointerPosition.h"

#include <QByteArray>
#include <memory>
#include <mutex>

namespace Lumivane {

// The pointer's position on the X server's root window, asked over a connection of its own.
class XcbPointerPosition final : public PointerPosition
{
public:
    // The display to ask; empty: none (a Wayland session or no X server).
    explicit XcbPointerPosition(QByteArray displayName);
    ~XcbPointerPosition() override;

    std::optional<QPointF> location() override;

private:
    struct Connection;

    const QByteArray m_displayName;
    std::mutex m_mutex;
    std::unique_ptr<Connection> m_connection;
};

} // namespace Lumivane
