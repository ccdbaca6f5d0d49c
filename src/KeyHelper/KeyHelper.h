#pragma once

#include "KeyHelperProtocol.h"
#include "KeyboardTap.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Lumivane {

class KeyDevices;
class SessionGate;

// The key helper's work for one caller, spoken to over one end of a SOCK_SEQPACKET socket pair. It serves
// only while the caller's session is in front, and ends as soon as it is not, so that no session away
// from the front keeps a helper; it holds the keyboards once the caller has sent its first claims, passes on
// every key it does not take, and tells the caller of nothing but presses of the media keys it claimed. It
// says it is holding only while a keyboard is held, and says so again whenever that changes. From the caller
// it takes only the protocol's claims and answers; any other record is ignored.
class KeyHelper final : private KeyboardTap::Filter
{
public:
    enum class Outcome
    {
        // The caller closed its end; everything was let go.
        callerGone,
        // The caller's session was not in front at the start, or left the front; everything was let go.
        refused,
        // The pass-through keyboard could not be made or written.
        failed,
    };

    // How long an asked press waits for the caller's answer before it passes.
    static constexpr std::chrono::milliseconds answerTime { 500 };

    // `caller` stays the caller's; it is not closed here.
    KeyHelper(KeyDevices& devices, SessionGate& session, int caller,
        std::chrono::milliseconds answerTime = KeyHelper::answerTime);
    ~KeyHelper() override;

    KeyHelper(const KeyHelper&) = delete;
    KeyHelper& operator=(const KeyHelper&) = delete;

    // Serves the caller until it goes, the session is refused or the keyboards fail.
    Outcome run();

    // The devices held now.
    std::vector<std::string> heldDevices() const;

private:
    bool take(const MediaKeyPress& press) override;
    void ended() override;
    void holdingChanged(bool holding) override;

    // Waits for the caller's first claims; how the run ends when the caller or the session went first.
    std::optional<Outcome> awaitClaims();
    // Tells the caller it is refused.
    Outcome refuse();
    // Reads every waiting record; false once the caller is gone.
    bool readRequests();
    void report(const KeyHelperProtocol::Report& report);
    // Reports the state unless it was the last one reported.
    void tell(KeyHelperProtocol::State state);
    // Tells whether the tap holds a keyboard now, once it has said so.
    void tellHolding();
    bool startTap();
    void stopTap();

    KeyboardTap m_tap;
    SessionGate& m_session;
    const int m_caller;
    const std::chrono::milliseconds m_answerTime;
    const int m_ended;
    const int m_holdingChanged;
    std::atomic<bool> m_holding { false };
    std::optional<KeyHelperProtocol::State> m_told;
    std::atomic<KeyHelperProtocol::KeySet> m_taken { 0 };
    std::atomic<KeyHelperProtocol::KeySet> m_asked { 0 };
    bool m_claimed = false;
    std::mutex m_writeMutex;
    std::mutex m_answerMutex;
    std::condition_variable m_answered;
    std::uint32_t m_lastPress = 0;
    std::uint32_t m_waitingFor = 0;
    std::optional<bool> m_answer;
    bool m_answering = false;
};

} // namespace Lumivane
