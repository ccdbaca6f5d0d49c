#pragma once

#include "Platform/GlobalHotKeys.h"

#include <cstdint>
#include <functional>

namespace Lumivane {

// One system-wide hot key of this application, registered at once. All hot keys of the process share one
// handler per hot-key service, which runs the action of a press only when both the signature and the
// number are ours, so registrations of other owners (the shortcut recorder's probes) never run one.
// Main thread only.
class HotKey
{
public:
    using Registration = GlobalHotKeys::Registration;

    static constexpr std::uint32_t signature = HotKeyID::fourCharCode("LMVN");

    // `keyCode` and `flags` in their stored form (KeyCombo); lock and device flags are ignored.
    HotKey(GlobalHotKeys& keys, std::uint16_t keyCode, std::uint64_t flags, std::function<void()> action);
    // Gives the combination back.
    ~HotKey();

    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    std::uint32_t id() const { return m_id; }
    bool isRegistered() const { return m_registration == Registration::registered; }
    Registration registration() const { return m_registration; }

    // Removes the registration and the action.
    void unregister();

    // The shared handler: runs the action of one of our hot keys; false for any other.
    static bool dispatch(HotKeyID id);

private:
    GlobalHotKeys& m_keys;
    const std::uint32_t m_id;
    Registration m_registration = Registration::unavailable;
    bool m_held = false;
};

} // namespace Lumivane
