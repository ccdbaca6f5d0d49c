#pragma once

#include "GlobalHotKeys.h"

#include <vector>

namespace Lumivane {

// Hot keys a test holds elsewhere, presses and watches.
class SimulatedGlobalHotKeys final : public GlobalHotKeys
{
    Q_OBJECT

public:
    struct Combo
    {
        std::uint32_t keysym = 0;
        KeyModifiers modifiers;
        friend bool operator==(const Combo&, const Combo&) = default;
    };

    using GlobalHotKeys::GlobalHotKeys;

    bool isAvailable() override { return m_available; }
    Registration registerHotKey(HotKeyID id, std::uint32_t keysym, KeyModifiers modifiers) override;
    void unregisterHotKey(HotKeyID id) override;

    void setAvailable(bool available) { m_available = available; }
    // Another application holds the combination from now on.
    void holdElsewhere(Combo combo) { m_heldElsewhere.push_back(combo); }
    // Presses the combination: every hot key registered for it is reported.
    void press(Combo combo);
    std::vector<std::pair<HotKeyID, Combo>> registered() const { return m_registered; }

private:
    bool m_available = true;
    std::vector<Combo> m_heldElsewhere;
    std::vector<std::pair<HotKeyID, Combo>> m_registered;
};

} // namespace Lumivane
