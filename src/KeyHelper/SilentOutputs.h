#pragma once

namespace Lumivane::SilentOutputs {

// The status the process ends with when any of its threads fails.
constexpr int failedStatus = 4;

// Points standard output and error at /dev/null, so that a caller that never reads them cannot hold the
// process, and makes a failure of any thread end the process at once with failedStatus, writing nothing.
// False when /dev/null cannot be opened; the outputs are then as they were.
bool apply();

} // namespace Lumivane::SilentOutputs
