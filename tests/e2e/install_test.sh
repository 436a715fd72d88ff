#!/usr/bin/env bash
# Installs the build into a throw-away prefix and starts the installed program
# through its bin/ link under Xvfb, to see that it finds its tile pictures.
# Usage: install_test.sh BUILD_DIR SCREEN_PROBE (run inside xvfb-run).
set -euo pipefail
build=$1 probe=$2
source "$(dirname "$0")/e2e_lib.sh"

work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
APP=$work/prefix/bin/razirava
[ -L "$APP" ] || fail "bin/razirava is not a link"
[ "$(ls "$work/prefix/lib/razirava/images/"*.png | wc -l)" = 17 ] || fail "installed pictures missing"
[ -f "$work/prefix/share/applications/razirava.desktop" ] || fail "no desktop entry"
[ -f "$work/prefix/share/icons/hicolor/64x64/apps/razirava.png" ] || fail "no icon"
LEVELS=$work/prefix/bin/razirava-levels
[ -L "$LEVELS" ] || fail "bin/razirava-levels is not a link"
[ -f "$work/prefix/share/man/man1/razirava-levels.1.gz" ] || fail "no manual page for razirava-levels"
"$LEVELS" check --quiet "$(dirname "$0")/../../docs/sample-level.txt" || fail "razirava-levels finds fault with the sample level"
# Drawing loads a module of its own, found from the program behind the link.
"$LEVELS" render "$(dirname "$0")/../../docs/sample-level.txt" -o "$work/sample.png" ||
    fail "razirava-levels cannot draw once installed"

# Started from another folder, so only the program's own location can lead to the pictures.
cd "$work"
start_editor "$work/out"; pid=$EDITOR_PID
find_window "$pid"
blue="#539dd0"
empty_at=($((BOARD_X + 3 * CELL + 10)) $((BOARD_Y + 3 * CELL + 10)))
bear_at=($((BOARD_X + 14 * CELL + 10)) $((BOARD_Y + 10 * CELL + 10)))
# The empty cell and the bear's are drawn by the same paint: once the board
# shows, the bear's cell shows its picture or nothing at all.
board_is_drawn() { [ "$("$probe" pixel "${empty_at[@]}")" = "$blue" ]; }
wait_until $PATIENCE board_is_drawn || fail "empty cell shows $("$probe" pixel "${empty_at[@]}"), not the board's blue"
bear=$("$probe" pixel "${bear_at[@]}")
[ "$bear" != "$blue" ] || fail "the bear's cell shows no picture"
echo "installed program found its pictures"
