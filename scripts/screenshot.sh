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
    "$build/src/Deck/deck_gallery" --screenshot "$out/deck-gallery.png"
}

shoot_settings_window() {
    local support
    support=$(mktemp -d "$scratch/support.XXXXXX")
    LUMIVANE_SUPPORT_DIR="$support" dbus-run-session -- "$build/src/Lumivane/lumivane" \
        --open-settings general --screenshot "$out/settings-window.png"
}

shoot_settings_window_dark() {
    local support
    support=$(mktemp -d "$scratch/support.XXXXXX")
    LUMIVANE_SUPPORT_DIR="$support" dbus-run-session -- "$build/src/Lumivane/lumivane" \
        --appearance dark --open-settings log --screenshot "$out/settings-window-dark.png"
}

# The sound pane over the simulated machine's sound devices.
shoot_settings_sound() {
    local support
    support=$(mktemp -d "$scratch/support.XXXXXX")
    LUMIVANE_SUPPORT_DIR="$support" dbus-run-session -- \
        "$build/src/Lumivane/lumivane" --open-settings sound --screenshot "$out/settings-sound.png"
}

shoot_settings_sound_dark() {
    local support
    support=$(mktemp -d "$scratch/support.XXXXXX")
    LUMIVANE_SUPPORT_DIR="$support" dbus-run-session -- \
        "$build/src/Lumivane/lumivane" --appearance dark --open-settings sound \
        --screenshot "$out/settings-sound-dark.png"
}

# The Settings window's panes over a simulated machine with a few days of activity, in both schemes:
# General (top and its privacy card with a menu open), the Activity Log locked and opened, About with
# the save problem, and the page guide.
shoot_settings_viewer() {
    local viewer="$build/src/Settings/settings_viewer" scheme flag
    for scheme in light dark; do
        flag=
        [ "$scheme" = dark ] && flag=--dark
        "$viewer" --pane general $flag --screenshot "$out/settings-general-$scheme.png" || return 1
        "$viewer" --pane general $flag --scroll windows --menu keepMenu \
            --screenshot "$out/settings-general-menu-$scheme.png" || return 1
        "$viewer" --pane log $flag --screenshot "$out/settings-log-locked-$scheme.png" || return 1
        "$viewer" --pane log $flag --unlocked --screenshot "$out/settings-log-$scheme.png" || return 1
        "$viewer" --pane about $flag --screenshot "$out/settings-about-$scheme.png" || return 1
        "$viewer" --pane about $flag --save-problem --screenshot "$out/settings-save-problem-$scheme.png" || return 1
        "$viewer" --pane displays $flag --guide --screenshot "$out/settings-guide-$scheme.png" || return 1
        "$viewer" --pane displays $flag --screenshot "$out/settings-displays-$scheme.png" || return 1
        "$viewer" --pane displays $flag --room-light --scroll room-light \
            --screenshot "$out/settings-displays-room-light-$scheme.png" || return 1
    done
}

# The Keys pane: input access missing and allowed, the recorder listening, a shortcut refused as the
# desktop's and as the application's own, and the
# display menu with a pinned display that is not connected.
shoot_settings_keys() {
    local viewer="$build/src/Settings/settings_viewer" scheme flag
    for scheme in light dark; do
        flag=
        [ "$scheme" = dark ] && flag=--dark
        "$viewer" --pane keys $flag --screenshot "$out/settings-keys-grant-missing-$scheme.png" || return 1
        "$viewer" --pane keys $flag --granted --screenshot "$out/settings-keys-granted-$scheme.png" || return 1
        "$viewer" --pane keys $flag --granted --recording \
            --screenshot "$out/settings-keys-recording-$scheme.png" || return 1
        "$viewer" --pane keys $flag --granted --conflict \
            --screenshot "$out/settings-keys-conflict-$scheme.png" || return 1
        "$viewer" --pane keys $flag --granted --own-keys \
            --screenshot "$out/settings-keys-own-keys-$scheme.png" || return 1
        "$viewer" --pane keys $flag --pinned --scroll stepCard --menu pinnedMenu \
            --screenshot "$out/settings-keys-pinned-$scheme.png" || return 1
    done
}

# The Presets pane with schedules on its presets, and with a row asking whether to delete, in both schemes.
shoot_settings_presets() {
    local viewer="$build/src/Settings/settings_viewer" scheme flag
    for scheme in light dark; do
        flag=
        [ "$scheme" = dark ] && flag=--dark
        "$viewer" --pane presets $flag --screenshot "$out/settings-presets-$scheme.png" || return 1
        "$viewer" --pane presets $flag --delete-question \
            --screenshot "$out/settings-presets-delete-$scheme.png" || return 1
    done
}

# The Schedules pane: clock and sun schedules, the new schedule form at a time and around sunset (with
# minutes that are not a number too), and the location card with a valid, an invalid and a polar
# location.
shoot_settings_schedules() {
    local viewer="$build/src/Settings/settings_viewer" scheme flag
    for scheme in light dark; do
        flag=
        [ "$scheme" = dark ] && flag=--dark
        "$viewer" --pane schedules $flag --screenshot "$out/settings-schedules-$scheme.png" || return 1
        "$viewer" --pane schedules $flag --sun-form --location none --scroll newSchedule \
            --screenshot "$out/settings-schedules-sun-form-$scheme.png" || return 1
        "$viewer" --pane schedules $flag --sun-form --offset abc --location none --scroll newSchedule \
            --screenshot "$out/settings-schedules-offset-problem-$scheme.png" || return 1
        "$viewer" --pane schedules $flag --scroll location \
            --screenshot "$out/settings-schedules-location-$scheme.png" || return 1
        "$viewer" --pane schedules $flag --location invalid --scroll location \
            --screenshot "$out/settings-schedules-location-invalid-$scheme.png" || return 1
        "$viewer" --pane schedules $flag --location polar --scroll location \
            --screenshot "$out/settings-schedules-location-polar-$scheme.png" || return 1
    done
}

# The walkthrough's four pages, and the permission page granted and after asking, in both schemes.
shoot_welcome() {
    local viewer="$build/src/Welcome/welcome_viewer" scheme flag page
    for scheme in light dark; do
        flag=
        [ "$scheme" = dark ] && flag=--dark
        for page in welcome permission tryIt done; do
            "$viewer" --page "$page" $flag --screenshot "$out/welcome-$page-$scheme.png" || return 1
        done
        "$viewer" --page permission --granted $flag --screenshot "$out/welcome-granted-$scheme.png" || return 1
        "$viewer" --page permission --asked $flag --screenshot "$out/welcome-asked-$scheme.png" || return 1
    done
}

# The report window in each of its states, in both schemes.
shoot_reports() {
    local viewer="$build/src/Reports/report_viewer" scheme flag state
    for scheme in light dark; do
        flag=
        [ "$scheme" = dark ] && flag=--dark
        for state in writing sending sent saved emailed failed; do
            "$viewer" --state "$state" --text "The second monitor ignores the brightness slider." --consent \
                $flag --screenshot "$out/report-$state-$scheme.png" || return 1
        done
        # No mail program took the report, with and without a support address; no file manager showed it.
        "$viewer" --state emailed --unanswered --text "The second monitor ignores the brightness slider." \
            $flag --screenshot "$out/report-emailed-unanswered-$scheme.png" || return 1
        "$viewer" --state emailed --unanswered --no-endpoint --no-support \
            --text "The second monitor ignores the brightness slider." \
            $flag --screenshot "$out/report-emailed-unanswered-no-support-$scheme.png" || return 1
        "$viewer" --state saved --unanswered $flag --screenshot "$out/report-saved-unanswered-$scheme.png" \
            || return 1
    done
}

# The update window at each stage, in both schemes.
shoot_update_window() {
    local viewer="$build/src/Updates/update_window_viewer" scheme flag stage
    for scheme in light dark; do
        flag=
        [ "$scheme" = dark ] && flag=--dark
        for stage in checking found notes-failed downloading verifying ready installing uptodate error; do
            "$viewer" --stage "$stage" $flag --screenshot "$out/update-$stage-$scheme.png" || return 1
        done
    done
}

shoot_panel() {
    "$build/src/Panel/panel_viewer" --screenshot "$out/panel-light.png"
}
shoot_panel_dark() {
    "$build/src/Panel/panel_viewer" --dark --screenshot "$out/panel-dark.png"
}
shoot_panel_no_displays() {
    "$build/src/Panel/panel_viewer" --scene none --screenshot "$out/panel-no-displays.png"
}
shoot_panel_stuck() {
    "$build/src/Panel/panel_viewer" --scene stuck --screenshot "$out/panel-stuck.png"
}
shoot_panel_stuck_dark() {
    "$build/src/Panel/panel_viewer" --scene stuck --dark --screenshot "$out/panel-stuck-dark.png"
}
shoot_panel_no_access() {
    "$build/src/Panel/panel_viewer" --scene noAccess --screenshot "$out/panel-no-access.png" &&
        "$build/src/Panel/panel_viewer" --scene noAccess --dark --screenshot "$out/panel-no-access-dark.png"
}
shoot_panel_damaged_settings() {
    "$build/src/Panel/panel_viewer" --scene stuck --damaged-settings \
        --screenshot "$out/panel-damaged-settings.png" &&
        "$build/src/Panel/panel_viewer" --scene stuck --damaged-settings --dark \
            --screenshot "$out/panel-damaged-settings-dark.png"
}

# The sound views and the on-screen display, each in both schemes.
shoot_sound_viewer() {
    local surface
    for surface in menu-sound sound-pane osd-brightness osd-volume osd-mute osd-preset osd-problem; do
        "$build/src/Panel/lumivane_sound_viewer" --surface "$surface" --screenshot "$out/$surface-light.png"
        "$build/src/Panel/lumivane_sound_viewer" --surface "$surface" --dark --screenshot "$out/$surface-dark.png"
    done
}

# The panel in use, on screens of a laptop's and a desktop's size, each with a tray host and a window
# manager of its own: opened from the tray icon, a slider dragged, a preset applied, the first control
# focused from the keyboard, the pointer parked over the header. The end-to-end view test takes them.
shoot_panel_in_use() {
    local screen pictures
    for screen in 1366x768 1920x1080; do
        pictures="$out/in-use-$screen"
        mkdir -p "$pictures"
        LUMIVANE_TEST_PICTURES="$pictures" LUMIVANE_TEST_SCREEN="$screen" QT_QPA_PLATFORM=offscreen \
            "$build/tests/app_tests" --gtest_filter='Appearances/PanelEndToEnd.*' --gtest_brief=1 || return 1
    done
}

# Where the on-screen display stands on the screen.
shoot_osd_placement() {
    "$build/src/Panel/lumivane_sound_viewer" --surface osd-preset --whole-screen \
        --screenshot "$out/osd-placement.png"
}

surfaces=(
    deck_gallery
    settings_window
    settings_window_dark
    settings_sound
    settings_sound_dark
    settings_viewer
    settings_keys
    settings_presets
    settings_schedules
    welcome
    reports
    update_window
    panel
    panel_dark
    panel_no_displays
    panel_stuck
    panel_stuck_dark
    panel_no_access
    panel_damaged_settings
    sound_viewer
    panel_in_use
    osd_placement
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
# The viewers draw with the renderer the application uses.
export QT_QUICK_BACKEND=software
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
