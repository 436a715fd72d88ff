#!/usr/bin/env bash
# The built editor on Wayland, natively, at output scale 2 as a 4K screen
# runs: Weston's headless compositor with its software renderer, the editor
# with Qt's Wayland platform plugin, the level fetched from it, and a
# screenshot through Weston's debugging protocol checked for the board drawn
# evenly and without a blended colour (which a compositor scaling a window
# drawn at scale 1 leaves on about a fifth of the board).
# Usage: wayland_test.sh RAZIRAVA BOARD_CHECK IMAGES_DIR
# Skipped (77) where Weston or its screenshot client is missing.
set -euo pipefail
APP=$1 check=$2 images=$3
source "$(dirname "$0")/e2e_lib.sh"

if ! command -v weston >/dev/null || ! command -v weston-screenshooter >/dev/null; then
    echo "weston or weston-screenshooter is missing (scripts/install-deps.sh installs them); skipping"
    exit 77
fi
skip_when_port_8000_in_use
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
# Wayland wants a runtime folder of the user's own, closed to others.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=razirava-test
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME" "$work/shots"
unset DISPLAY

# --debug offers the screenshot protocol; --idle-time=0 keeps the screen from locking.
weston --backend=headless-backend.so --use-pixman --scale=2 --width=1600 --height=1200 \
    --debug --idle-time=0 --no-config --socket="$WAYLAND_DISPLAY" --log="$work/weston.log" &
pids+=($!)
wait_until $PATIENCE test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || { cat "$work/weston.log"; fail "weston did not start"; }

QT_QPA_PLATFORM=wayland "$APP" >"$work/out" 2>&1 &
pids+=($!)
editor=$!
started() { grep -q '^Ostrawick Level : ' "$work/out" || ! kill -0 "$editor"; }
wait_until $PATIENCE started
grep -q '^Ostrawick Level : ' "$work/out" || fail "the editor did not start on Wayland: $(cat "$work/out")"

echo "# the level is served"
[ "$(fetch)" = "$STARTING_LEVEL" ] || fail "the editor serves another level"

echo "# the board at scale 2, without a blended colour"
# The client names the file by the time of day, in the folder it runs in.
screenshot() {
    rm -f "$work"/shots/*.png
    (cd "$work/shots" && weston-screenshooter) >/dev/null 2>&1 || return 1
    ls "$work"/shots/*.png
}
if ! check_board_when_shown screenshot "$check" 2 "$images"; then
    cat "$work/check.out" 2>/dev/null || true
    fail "the board on Wayland at scale 2 is not sharp and even"
fi
cat "$work/check.out"
echo "wayland checks passed"
