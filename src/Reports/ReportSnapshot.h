#pragma once

#include <QString>

namespace Lumivane {

struct LumivaneSettings;

// The diagnostics that go with a report: the build, the activity log's lock, and the newest lines of
// the technical log.
namespace ReportSnapshot {

// The log's pieces kept, counting the empty one after its last line end.
inline constexpr qsizetype tailPieces = 400;

// settings: none when the application has no model yet (the lock line is left out then).
QString make(const LumivaneSettings* settings, const QString& diagnosticsFile);

} // namespace ReportSnapshot

} // namespace Lumivane
