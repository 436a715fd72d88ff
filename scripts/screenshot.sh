#!/usr/bin/env bash
# Takes docs/screenshot.png from the real program: starts the built editor on
# a virtual X display with a throw-away home and settings folder (the user's
# own settings are never read or written), opens docs/sample-level.txt through
# File › Open… as a user would, and captures the editor's window.
#
#   scripts/screenshot.sh            # uses the program in build/
#   BUILD_DIR=/tmp/b scripts/screenshot.sh
#
# Installs what it runs first (scripts/install-deps.sh --screenshot): Xvfb,
# xdotool, curl and ImageMagick's import.
set -euo pipefail

# ---- inside the virtual display ----
if [ "${1:-}" = "--inside" ]; then
    bin=$2
    work=$3
    level=$4
    shot=$5

    wait_for_window() {
        local name=$1 id=""
        for _ in $(seq 100); do
            id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
            [ -n "$id" ] && { echo "$id"; return 0; }
            sleep 0.1
        done
        echo "screenshot: no window named '$name' appeared" >&2
        return 1
    }

    cd "$work"
    "$bin" >"$work/stdout.txt" 2>"$work/stderr.txt" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

    window=$(wait_for_window "Ostrawick Level Editor")
    sleep 0.5
    # Without a window manager the window sits at the top-left corner; its
    # menu bar starts with File.
    xdotool windowfocus --sync "$window"
    xdotool mousemove --sync 20 10 click 1
    sleep 0.3
    xdotool key Down Return # Open…
    dialog=$(wait_for_window "Open level")
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 10 "$level"
    xdotool key Return
    # Off the window, so no hover highlight shows.
    xdotool mousemove --sync 1000 1000
    sleep 0.5

    # The editor serves the level it shows: check that the one opened is ours.
    if ! grep -q "Could not start HTTP server" "$work/stdout.txt"; then
        if ! curl -s --max-time 2 http://127.0.0.1:8000/owlevel.txt | cmp -s - "$level"; then
            echo "screenshot: the editor does not hold docs/sample-level.txt after File › Open…" >&2
            exit 1
        fi
    fi
    import -window "$window" "$shot"
    exit 0
fi

# ---- outside: check, start the display, keep the result ----
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
bin=$(realpath -m "$build_dir/src/razirava")
level=$(realpath docs/sample-level.txt)

scripts/install-deps.sh --screenshot
for tool in xvfb-run xdotool import curl; do
    command -v "$tool" >/dev/null || {
        echo "screenshot: $tool is missing; scripts/install-deps.sh --screenshot installs it" >&2
        exit 1
    }
done
if [ ! -x "$bin" ]; then
    echo "screenshot: no program at $bin; build it first (scripts/build.sh, or set BUILD_DIR)" >&2
    exit 1
fi
pictures=$(find "$(dirname "$bin")/images" -maxdepth 1 -name '*.png' 2>/dev/null | wc -l)
if [ "$pictures" -ne 17 ]; then
    echo "screenshot: expected 17 tile pictures beside the program, found $pictures; rebuild it" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

# A clean environment for the program: temporary home and settings, the X
# platform plugin at scale 1, no theme or style of the user's.
env -u QT_QPA_PLATFORM -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE -u QT_SCALE_FACTOR \
    -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR -u XDG_DATA_HOME -u XDG_CACHE_HOME \
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$bin" "$work" "$level" "$work/shot.png"

cp "$work/shot.png" docs/screenshot.png
echo "screenshot: wrote docs/screenshot.png"
