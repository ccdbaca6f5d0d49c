#pragma once

#include "Platform/GammaRamp.h"

#include <QString>
#include <cstdint>
#include <map>

namespace Lumivane {

// The displays' own gamma tables as found before the first change, kept beside the gamma journal.
// Linux has no system colour settings to go back to, so after a crash these are what put a dimmed
// display back, instead of a linear ramp that would wipe a night-light or calibration curve.
namespace GammaOriginalsFile {

using Originals = std::map<std::uint32_t, GammaRamp>;

// "gamma-originals.json" in the journal's folder.
QString pathBeside(const QString& journal);

// Writes the tables whole and atomically, readable by the owner only, creating the folder when
// missing; false when that fails.
bool write(const Originals& originals, const QString& path);

// The tables in the file. Entries that are not three equal-length lists of numbers of a size a display
// can have are skipped; a missing, oversized or undecodable file gives none.
Originals read(const QString& path);

} // namespace GammaOriginalsFile

} // namespace Lumivane
