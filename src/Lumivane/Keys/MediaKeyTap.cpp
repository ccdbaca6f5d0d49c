#include "MediaKeyTap.h"

#include "Platform/InputAccess.h"
#include "Platform/PointerPosition.h"

namespace Lumivane {

MediaKeyTap::MediaKeyTap(
    KeyDevices& devices, PointerPosition& pointer, InputAccess& access, Handler handler, QObject* parent)
    : QObject(parent)
    , m_pointer(pointer)
    , m_access(access)
    , m_handler(std::move(handler))
    , m_tap(devices)
{ }

MediaKeyTap::~MediaKeyTap()
{
    // The reader calls take() until it has ended.
    m_tap.stop();
}

bool MediaKeyTap::start()
{
    if (!m_access.isGranted())
        return false;
    return m_tap.start(*this);
}

void MediaKeyTap::stop()
{
    m_tap.stop();
}

bool MediaKeyTap::isStarted() const
{
    return m_tap.isStarted();
}

bool MediaKeyTap::isRunning() const
{
    return m_tap.isRunning();
}

void MediaKeyTap::setClaims(Claims claims)
{
    std::lock_guard lock(m_lock);
    m_claims = std::move(claims);
}

MediaKeyTap::Claims MediaKeyTap::claims() const
{
    std::lock_guard lock(m_lock);
    return m_claims;
}

QStringList MediaKeyTap::heldDevices() const
{
    QStringList held;
    for (const std::string& path : m_tap.heldDevices())
        held << QString::fromStdString(path);
    return held;
}

bool MediaKeyTap::take(const MediaKeyPress& press)
{
    const Claims snapshot = claims();
    std::optional<QPointF> pointer;
    if (snapshot.needsPointer(press.key))
        pointer = m_pointer.location();
    if (!snapshot.takes(press.key, pointer))
        return false;
    QMetaObject::invokeMethod(
        this,
        [this, key = press.key, modifiers = press.modifiers, pointer] { m_handler(key, modifiers, pointer); },
        Qt::QueuedConnection);
    return true;
}

} // namespace Lumivane
