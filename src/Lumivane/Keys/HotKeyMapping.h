#pragma once

#include "Platform/MediaKey.h"

#include <cstdint>
#include <optional>

namespace Lumivane::HotKeyMapping {

// The X key symbol of a stored key code (the key's position on a US keyboard, as shortcuts are
// stored); nothing for a code without one.
std::optional<std::uint32_t> keysym(std::uint16_t keyCode);
// The held modifiers of stored modifier flags: Command is Super, Option is Alt; lock and device flags
// do not count.
KeyModifiers modifiers(std::uint64_t flags);

} // namespace Lumivane::HotKeyMapping
