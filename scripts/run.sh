#!/usr/bin/env bash
# Installs what is missing, builds with the release preset and starts Lumivane.
# Usage: scripts/run.sh [--simulated] [lumivane's own switches...]
#   --simulated  runs on the simulated machine (three monitors, a built-in panel, a light sensor and
#                sound devices) instead of this machine's displays.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run: Lumivane needs a desktop session (DISPLAY or WAYLAND_DISPLAY is not set)" >&2
    exit 1
fi

if [ "${1:-}" = "--simulated" ]; then
    shift
    export LUMIVANE_PLATFORM=simulated
fi

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target lumivane
exec build/release/src/Lumivane/lumivane "$@"
