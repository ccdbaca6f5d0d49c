#pragma once

#include "KeyTap/MediaKey.h"

#include <cstdint>
#include <optional>

namespace Lumivane::HotKeyMapping {

// The X key symbol of a stored key code (the key's position on a US keyboard, as shortcuts are
// stored); nothing for a code without one.
std::optional<std::uint32_t> keysym(std::uint16_t keyCode);
// The stored key code of the position that types the key symbol on a US keyboard (a capital letter
// counts as its small one); nothing for a symbol no stored position types.
std::optional<std::uint16_t> keyCodeOfKeysym(std::uint32_t keysym);
// The stored key code of a key by the scan code X and Wayland report for it (the kernel's key code
// plus 8), whatever layout is active; nothing for a key with no stored code.
std::optional<std::uint16_t> keyCodeOfScanCode(std::uint32_t scanCode);
// The held modifiers of stored modifier flags: Command is Super, Option is Alt; lock and device flags
// do not count.
KeyModifiers modifiers(std::uint64_t flags);

} // namespace Lumivane::HotKeyMapping
