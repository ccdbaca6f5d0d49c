#pragma once

#include "LumivaneCore/KeyCombo.h"
#include "Platform/GlobalHotKeys.h"

namespace Lumivane::HotKeyProbe {

// The name the probe registers under; no other hot key of the application uses it.
inline constexpr HotKeyID probeID { HotKeyID::fourCharCode("LVKT"), 9999 };

// Whether another application or the desktop holds the combination as a global shortcut: a registration
// the session refuses as taken. A combination the probe could take is given back at once. Free when the
// session has no global shortcuts (Wayland) or no key types the stored key.
bool taken(GlobalHotKeys& hotKeys, const KeyCombo& combo);

} // namespace Lumivane::HotKeyProbe
