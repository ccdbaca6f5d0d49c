#pragma once

#include "KeyHelper/KeyHelperProtocol.h"
#include "MediaKeyTapClaims.h"
#include "Platform/KeyHelperLauncher.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Lumivane {

class InputAccess;
class PointerPosition;

// Sees the brightness, volume and mute keys before the desktop does and takes the presses the claims
// say the application carries out; every other key passes on untouched. The keyboards are held by the key
// helper, which this object starts and tells which keys it claims; a press the claims decide by the
// pointer is asked of this object on a thread of its own, so a busy main thread never holds a key. A
// taken press reaches the handler on this object's thread afterwards.
class MediaKeyTap : public QObject
{
    Q_OBJECT

public:
    using Key = MediaKey;
    using Claims = MediaKeyTapClaims;
    // The key, the modifiers held with it and the pointer location it was decided at (none when the
    // decision did not look at the pointer).
    using Handler = std::function<void(MediaKey, KeyModifiers, std::optional<QPointF>)>;

    MediaKeyTap(KeyHelperLauncher& helper, PointerPosition& pointer, InputAccess& access, Handler handler,
        QObject* parent = nullptr);
    ~MediaKeyTap() override;

    // True when the helper serves after the call: it holds a keyboard, or holds one as soon as one is to
    // be had; false without input access, or when the helper refused (the session is not in front) or
    // could not make its pass-through keyboard. A running tap is left as it is.
    bool start();
    // Ends the helper, which lets go of the keyboards; nothing when the tap does not run.
    void stop();
    // Started and not stopped since, whether or not it still runs.
    bool isStarted() const;
    // Started and its helper still passes keys on or waits for the session to come back to the front.
    bool isRunning() const;

    void setClaims(Claims claims);
    Claims claims() const;

private:
    void read();
    void sendClaims(const Claims& claims);
    void send(const KeyHelperProtocol::Request& request);

    KeyHelperLauncher& m_helper;
    PointerPosition& m_pointer;
    InputAccess& m_access;
    const Handler m_handler;
    mutable std::mutex m_lock;
    Claims m_claims;
    std::unique_ptr<KeyHelperLauncher::Connection> m_connection;
    int m_wake = -1;
    std::thread m_reader;
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    std::optional<KeyHelperProtocol::State> m_state;
    std::atomic<bool> m_running { false };
};

} // namespace Lumivane
