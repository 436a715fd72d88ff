#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, only if some are missing.
set -euo pipefail

packages=(
    g++ cmake make
    qt6-base-dev qt6-base-dev-tools libgl-dev
    xvfb xauth xdotool curl
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
