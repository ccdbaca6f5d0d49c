#pragma once

#include "KeyHelper/KeyHelperProtocol.h"
#include "MediaKeyTapClaims.h"
#include "Platform/KeyHelperLauncher.h"

#include <QObject>
#include <atomic>
#include <cstdint>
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

    // Starts the helper and returns at once: true when it was started, false without input access or when
    // no helper could be started. The helper holds nothing before it has asked the login manager and made
    // its pass-through keyboard; its first report then settles the start (startSettled()). A started tap
    // is left as it is.
    bool start();
    // Ends the helper, which lets go of the keyboards; nothing when the tap does not run.
    void stop();
    // Started and not stopped since, whether or not it still runs.
    bool isStarted() const;
    // Started and its helper still passes keys on, or waits for a keyboard to hold. A helper whose session
    // left the front has ended.
    bool isRunning() const;
    // Started, and the helper's first report has not settled the start yet.
    bool isStarting() const;

    void setClaims(Claims claims);
    Claims claims() const;

Q_SIGNALS:
    // The helper's first report after start(): `serving` when it holds a keyboard, or takes one as soon
    // as one is free; otherwise it refused (the session is not in front) or could not make its
    // pass-through keyboard, and the tap has stopped again.
    void startSettled(bool serving);

private:
    void read(std::uint64_t run);
    void settle(std::uint64_t run, bool serving);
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
    std::atomic<bool> m_running { false };
    // Counts the starts, so that a report of an earlier run settles nothing.
    std::uint64_t m_run = 0;
    bool m_settled = false;
};

} // namespace Lumivane
