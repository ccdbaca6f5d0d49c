/*
 * Registers system-wide hot keys and routes their presses to actions. Each HotKey takes a number,
 * files its action under it in a process-wide map and registers the combination with the service.
 * A press comes back through dispatch, which finds the action by that number, and unregister
 * undoes both steps.
 */
#include "HotKey.h"

#include "LumivaneCore/HotKeyMapping.h"

#include <QVariant>
#include <QtGlobal>
#include <map>

namespace Lumivane {

namespace {

// The hot keys of the process, by number; main thread only.
struct Shared
{
    std::map<std::uint32_t, std::function<void()>> actions;
    std::uint32_t nextID = 1;
};

Shared& shared()
{
    static Shared state;
    return state;
}

constexpr const char* handlerProperty = "lumivaneHotKeyHandler";

const char* reason(GlobalHotKeys::Registration registration)
{
    switch (registration) {
    case GlobalHotKeys::Registration::registered:
        return "registered";
    case GlobalHotKeys::Registration::taken:
        return "another application holds it";
    case GlobalHotKeys::Registration::unavailable:
        return "this session offers no global shortcuts";
    case GlobalHotKeys::Registration::noSuchKey:
        return "no key types it";
    }
    return "unknown";
}

} // namespace

HotKey::HotKey(GlobalHotKeys& keys, std::uint16_t keyCode, std::uint64_t flags, std::function<void()> action)
    : m_keys(keys)
    , m_id(shared().nextID++)
{
    // The property marks a service that is already connected. Without it a second hot key would
    // connect again, and one press would run its action twice.
    if (!keys.property(handlerProperty).toBool()) {
        keys.setProperty(handlerProperty, true);
        QObject::connect(&keys, &GlobalHotKeys::pressed, &keys, [](HotKeyID id) { dispatch(id); });
    }
    // Filed before registering, so the action is in place when the first press arrives.
    shared().actions[m_id] = std::move(action);

    const auto keysym = HotKeyMapping::keysym(keyCode);
    // A code without a key symbol never reaches the service.
    m_registration = keysym
        ? keys.registerHotKey({ signature, m_id }, *keysym, HotKeyMapping::modifiers(flags))
        : Registration::noSuchKey;
    m_held = m_registration == Registration::registered;
    if (!m_held)
        qWarning(
            "Lumivane: could not register hotkey (code %u): %s", unsigned(keyCode), reason(m_registration));
}

HotKey::~HotKey()
{
    unregister();
}

void HotKey::unregister()
{
    // A second call, such as the destructor's after an explicit one, skips the service, and
    // erasing a missing number does nothing.
    if (m_held)
        m_keys.unregisterHotKey({ signature, m_id });
    m_held = false;
    shared().actions.erase(m_id);
}

bool HotKey::dispatch(HotKeyID id)
{
    if (id.signature != signature)
        return false;
    const auto found = shared().actions.find(id.id);
    // An empty action counts as not handled, since calling it would throw.
    if (found == shared().actions.end() || !found->second)
        return false;
    // A copy: the action may unregister its own hot key.
    const std::function<void()> action = found->second;
    action();
    return true;
}

} // namespace Lumivane
