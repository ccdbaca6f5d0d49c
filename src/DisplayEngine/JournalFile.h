#pragma once

#include <QString>
#include <cstdint>
#include <map>

namespace Lumivane {

// The gamma journal: the factor applied to each changed display, as one JSON object whose member
// names are display numbers in decimal. It lets the next launch put colours back after a crash.
namespace JournalFile {

using Factors = std::map<std::uint32_t, double>;

// Writes the map whole and atomically, creating the folder when missing. Failures are ignored: the
// dimming goes ahead without its journal.
void write(const Factors& factors, const QString& path);

// The map in the file; empty when the file is missing, unreadable, oversized or not a JSON object of
// numbers. Members whose names are not display numbers are skipped.
Factors read(const QString& path);

} // namespace JournalFile

} // namespace Lumivane
