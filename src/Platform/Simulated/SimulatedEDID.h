#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace Lumivane::SimulatedEDID {

// A sound 128-byte EDID base block with the given numbers and, when name is not empty, a monitor name
// descriptor holding its first 13 Latin-1 characters.
QByteArray make(std::uint16_t vendor, std::uint16_t model, std::uint32_t serial, const QString& name = {});

} // namespace Lumivane::SimulatedEDID
