/*
 * Finds out whether a combination is held elsewhere by registering it briefly under the probe's
 * own number.
 */
#include "HotKeyProbe.h"

#include "LumivaneCore/HotKeyMapping.h"

namespace Lumivane::HotKeyProbe {

bool taken(GlobalHotKeys& hotKeys, const KeyCombo& combo)
{
    const std::optional<std::uint32_t> keysym = HotKeyMapping::keysym(combo.keyCode());
    if (!keysym || !hotKeys.isAvailable())
        return false;
    switch (hotKeys.registerHotKey(probeID, *keysym, HotKeyMapping::modifiers(combo.modifiers()))) {
    case GlobalHotKeys::Registration::registered:
        // Given back at once, or the probe itself would block the combination.
        hotKeys.unregisterHotKey(probeID);
        return false;
    case GlobalHotKeys::Registration::taken:
        return true;
    case GlobalHotKeys::Registration::unavailable:
    case GlobalHotKeys::Registration::noSuchKey:
        // What cannot be tested is not reported as taken.
        break;
    }
    return false;
}

} // namespace Lumivane::HotKeyProbe
