#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Lumivane need.
# Idempotent: packages already present are left alone. Works as root or through sudo.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache lld pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qcoro-qt6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libxcb1-dev libxcb-randr0-dev libxcb-xtest0-dev x11proto-dev libdrm-dev libfontconfig-dev xvfb
    gsettings-desktop-schemas libglib2.0-bin libglib2.0-dev libxkbcommon-dev
    libssl-dev tzdata
    dbus-daemon python3-dbusmock
    libpulse-dev pulseaudio pulseaudio-utils
    qt6-declarative-dev qt6-declarative-dev-tools
    qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
    qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-window
    desktop-file-utils
    trayer openbox xdotool
    pkexec libsystemd-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
