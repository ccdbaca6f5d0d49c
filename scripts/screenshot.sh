#!/usr/bin/env bash
# Takes pictures of the application's surfaces on a private X server, so they can be looked at
# without a desktop. Usage: scripts/screenshot.sh [output folder]   (default: build/screenshots)
# The programs come from the dev build; LUMIVANE_BUILD_DIR names another build folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/screenshots}" && cd "${1:-$root/build/screenshots}" && pwd)
build=${LUMIVANE_BUILD_DIR:-$root/build/dev}

# One function per surface; each writes $out/<name>.png. Add a surface with a function and a line
# in `surfaces` below.
shoot_deck_gallery() {
    "$build/src/LumivaneUI/Deck/deck_gallery" --screenshot "$out/deck-gallery.png"
}

# The sound views and the on-screen display, each in both schemes.
shoot_sound_viewer() {
    local surface
    for surface in menu-sound sound-pane osd-brightness osd-volume osd-mute osd-problem; do
        "$build/src/LumivaneUI/lumivane_sound_viewer" --surface "$surface" --screenshot "$out/$surface-light.png"
        "$build/src/LumivaneUI/lumivane_sound_viewer" --surface "$surface" --dark --screenshot "$out/$surface-dark.png"
    done
}

surfaces=(
    deck_gallery
    sound_viewer
)

# A private X server: -displayfd picks a free display and tells us its number.
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1600x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
    echo "screenshot: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n1 "$scratch/display")"
export QT_QPA_PLATFORM=xcb
export LUMIVANE_PLATFORM=simulated
export XDG_RUNTIME_DIR="$scratch"
# Sanitizer builds: Qt's and the X libraries' one-off allocations are not ours to report here.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

failed=0
for surface in "${surfaces[@]}"; do
    if "shoot_$surface"; then
        echo "screenshot: $surface"
    else
        echo "screenshot: $surface failed" >&2
        failed=1
    fi
done
echo "screenshot: pictures in $out"
exit "$failed"
