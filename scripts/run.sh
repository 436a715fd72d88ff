#!/usr/bin/env bash
# Sets up a fresh machine for the editor, builds it and launches it: installs
# only what building and running it needs, configures the build folder the
# first time only, and builds just the two programs (the editor and
# razirava-levels) and the tile pictures.
#
#   scripts/run.sh                   # build in build/
#   BUILD_DIR=/tmp/b scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}

# Whether a display the editor could open a window on is reachable: a
# Wayland socket, or the X server named by DISPLAY (local socket or TCP).
display_reachable() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        local socket=$WAYLAND_DISPLAY
        [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
        [ -S "$socket" ] && return 0
    fi
    [ -n "${DISPLAY:-}" ] || return 1
    local host=${DISPLAY%%:*} number=${DISPLAY#*:}
    number=${number%%.*}
    [[ $number =~ ^[0-9]+$ ]] || return 1
    if [ -z "$host" ] || [ "$host" = unix ]; then
        [ -S "/tmp/.X11-unix/X$number" ] && return 0
        host=localhost
    fi
    timeout 3 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
}

if ! display_reachable; then
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        why="the display ${DISPLAY:-$WAYLAND_DISPLAY} cannot be reached"
    else
        why="DISPLAY and WAYLAND_DISPLAY are unset"
    fi
    echo "run.sh: the editor needs a graphical session, and $why; run this from a desktop session, or under a virtual display: xvfb-run -a bash scripts/run.sh (packages xvfb and xauth)" >&2
    exit 1
fi

scripts/install-deps.sh --run
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
        -DBUILD_TESTING=OFF -DRAZIRAVA_BUILD_BENCHMARKS=OFF
fi
# Both programs, so that an install from this build folder finds what it
# installs; the program's target copies the tile pictures beside it.
cmake --build "$build_dir" --target razirava razirava-levels --parallel "$(nproc)"
exec "$build_dir/src/razirava"
