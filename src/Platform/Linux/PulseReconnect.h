#pragma once

#include <chrono>

namespace Lumivane {

// How long a sound client waits before it tries the server again, after `failedRetries` retries since its
// last working connection found no server: `first` at the start, twice as long after each such retry,
// never longer than `limit`. A client that finds no server thus wakes rarely, and one that just lost its
// server is quick to find it back.
std::chrono::milliseconds pulseReconnectDelay(
    std::chrono::milliseconds first, std::chrono::milliseconds limit, int failedRetries);

} // namespace Lumivane
