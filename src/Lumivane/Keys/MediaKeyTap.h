#pragma once

#include "MediaKeyTapClaims.h"
#include "Platform/KeyboardTap.h"

#include <QObject>
#include <functional>
#include <mutex>

namespace Lumivane {

class InputAccess;
class KeyDevices;
class PointerPosition;

// Sees the brightness, volume and mute keys before the desktop does and takes the presses the claims
// say the application carries out; every other key passes on untouched. The decision is made on the
// tap's reader thread from a copy of the claims, so a busy main thread never holds a key; a taken press
// reaches the handler on this object's thread afterwards.
class MediaKeyTap : public QObject, private KeyboardTap::Filter
{
    Q_OBJECT

public:
    using Key = MediaKey;
    using Claims = MediaKeyTapClaims;
    // The key, the modifiers held with it and the pointer location it was decided at (none when the
    // decision did not look at the pointer).
    using Handler = std::function<void(MediaKey, KeyModifiers, std::optional<QPointF>)>;

    MediaKeyTap(KeyDevices& devices, PointerPosition& pointer, InputAccess& access, Handler handler,
        QObject* parent = nullptr);
    ~MediaKeyTap() override;

    // True when the tap runs after the call; false without input access or when no pass-through
    // keyboard can be made. A running tap is left as it is.
    bool start();
    // Releases the keyboards; nothing when the tap does not run.
    void stop();
    // Started and not stopped since, whether or not it still runs.
    bool isStarted() const;
    // Started and still passing keys on.
    bool isRunning() const;

    void setClaims(Claims claims);
    Claims claims() const;

    // The devices held now.
    QStringList heldDevices() const;

private:
    bool take(const MediaKeyPress& press) override;

    PointerPosition& m_pointer;
    InputAccess& m_access;
    const Handler m_handler;
    mutable std::mutex m_lock;
    Claims m_claims;
    KeyboardTap m_tap;
};

} // namespace Lumivane
