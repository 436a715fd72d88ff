#!/usr/bin/env bash
# Checks the Windows installer as a user's machine would see it: a silent
# install into the Wine prefix, razirava-levels.exe installed as a console
# program that checks the sample level, the installed editor started from
# elsewhere with no search path of ours, its level fetched from
# 127.0.0.1:8000, its board seen on screen at the cell size kept in the
# registry, a second editor that must leave the first one serving, a
# restart that binds again at once, and the uninstaller.
# Usage: check_installer.sh INSTALLER.exe [SCREENSHOT.png]
# Runs inside a private network namespace with loopback up, under xvfb-run,
# with WINEPREFIX set and no wineserver of that prefix running.
set -euo pipefail
installer=$(realpath "$1")
screenshot=${2:+$(realpath -m "$2")}
source "$(dirname "$0")/../../tests/e2e/e2e_lib.sh"

wine=${WINE:-$(command -v wine || echo /usr/lib/wine/wine64)}
wineserver=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
# The installed copy must find everything beside itself, and draw on the display.
unset WINEPATH WINEQT_QPA_PLATFORM QT_QPA_PLATFORM
export WINEDEBUG=-all

work=$(mktemp -d)
cleanup() { "$wineserver" -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
step() { echo "# $* ($SECONDS s)"; }

program_dir="$WINEPREFIX/drive_c/Program Files/RAZirava"
program='C:\Program Files\RAZirava\razirava.exe'
key='HKCU\Software\Harrowmere\RAZirava'

step "silent install"
rm -rf "$program_dir"
"$wine" "$installer" /S
for f in razirava.exe razirava-levels.exe Uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll \
         libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
         platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
    [ -f "$program_dir/$f" ] || fail "not installed: $f"
done
[ "$(ls "$program_dir/images/"*.png | wc -l)" = 17 ] || fail "installed pictures missing"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name RAZirava.lnk | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut"
strings -e l "$program_dir/razirava.exe" | grep -qx 'Ostrawick Level Editor' || fail "no version resource"

step "installed razirava-levels, a console program"
# Windows gives a console program the console it is started from, and none to a GUI one.
subsystem=$(x86_64-w64-mingw32-objdump -p "$program_dir/razirava-levels.exe" | grep '^Subsystem')
[[ "$subsystem" == *"(Windows CUI)"* ]] || fail "razirava-levels.exe is not a console program: $subsystem"
levels='C:\Program Files\RAZirava\razirava-levels.exe'
cp "$(dirname "$0")/../../docs/sample-level.txt" "$work/sample.txt"
version=$(cd "$work" && "$wine" "$levels" --version)
[[ "$version" == "razirava-levels "[0-9]* ]] || fail "razirava-levels --version: $version"
status=0
(cd "$work" && "$wine" "$levels" check sample.txt) >"$work/check.out" 2>"$work/check.err" || status=$?
[ "$status" = 0 ] && [ ! -s "$work/check.out" ] && grep -q '^1 file, 0 errors, 0 warnings' "$work/check.err" \
    || fail "razirava-levels check of the sample level: status $status, $(cat "$work/check.out" "$work/check.err")"

step "installed editor, cell size from the registry"
# The larger cell size, kept where the editor's settings live, must reach the board.
"$wine" reg add "$key" /v editor-size /t REG_SZ /d 40 /f >/dev/null
CELL=40
cd "$work"
("$wine" "$program" >"$work/first.out" 2>&1 &)
wait_until 900 fetch || fail "installed editor does not serve: $(cat "$work/first.out")"
level=$(fetch)
[ "$(printf '%s\n' "$level" | wc -l)" = 19 ] || fail "served level is not 19 lines"
[ "$(cell_char "$level" 10 10)" = D ] || fail "no door at (10, 10)"
[ "$(cell_char "$level" 14 10)" = P ] || fail "no bear at (14, 10)"

WIN=$(find_visible 300 --name '^Ostrawick Level Editor$') || fail "no editor window"
eval "$(xdotool getwindowgeometry --shell "$WIN")"
[ "$WIDTH" = $((28 * CELL)) ] || fail "window is $WIDTH px wide, not 28 cells of $CELL px"
BOARD_X=$X BOARD_Y=$((Y + HEIGHT - 22 * CELL))
# Colour of a screen pixel, as rrggbb.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1 | tr -d '#' | tr A-F a-f; }
cell_pixel() { pixel $((BOARD_X + $1 * CELL + CELL / 2)) $((BOARD_Y + $2 * CELL + CELL / 2)); }
blue=539dd0
# The board paints once the window is mapped; wait for it instead of guessing.
empty_cell_painted() { [ "$(cell_pixel 3 3)" = "$blue" ]; }
wait_until 100 empty_cell_painted || fail "empty cell shows $(cell_pixel 3 3), not the board's blue"
[ "$(cell_pixel 14 10)" != "$blue" ] || fail "the bear's cell shows no picture"
[ "$(cell_pixel 10 10)" != "$blue" ] || fail "the door's cell shows no picture"
[ -z "$screenshot" ] || import -window root "$screenshot"

step "a press on the board is served"
xdotool mousemove $((BOARD_X + 3 * CELL + CELL / 2)) $((BOARD_Y + 3 * CELL + CELL / 2))
xdotool click 1
wait_until 50 bash -c "curl -sS --max-time 5 $LEVEL_URL | sed -n 4p | cut -c4 | grep -qx -- -" \
    || fail "no bar served at (3, 3) after a press"

step "a second editor leaves the first one serving"
("$wine" "$program" >"$work/second.out" 2>&1 &)
wait_until 300 bash -c "[ \$(xdotool search --onlyvisible --name '^Ostrawick Level Editor\$' | wc -l) = 2 ]" \
    || fail "the second editor shows no window"
# A program without a console may have no standard output under Wine; when
# it does, it must be the failure line.
if wait_until 100 grep -q 'Ostrawick Level : ' "$work/second.out"; then
    grep -q '^Could not start HTTP server: ' "$work/second.out" || fail "second editor: $(cat "$work/second.out")"
    echo "second editor: $(grep '^Could not' "$work/second.out" | tr -d '\r')"
else
    echo "second editor printed nothing here"
fi
for _ in 1 2 3; do
    [ "$(cell_char "$(fetch)" 3 3)" = "-" ] || fail "the first editor no longer serves its level"
done
"$wineserver" -k; "$wineserver" -w

step "an editor started again at once serves"
# The connections just served linger in TIME_WAIT; they must not block the port.
("$wine" "$program" >"$work/third.out" 2>&1 &)
wait_until 300 fetch || fail "restarted editor does not serve: $(cat "$work/third.out")"
! grep -q 'Could not start HTTP server' "$work/third.out" || fail "restart: $(cat "$work/third.out")"
"$wineserver" -k; "$wineserver" -w

step "uninstall"
"$wine" 'C:\Program Files\RAZirava\Uninstall.exe' /S
# The uninstaller copies itself away and returns at once; wait for the copy.
"$wineserver" -w
[ ! -e "$program_dir" ] || fail "left behind: $(cd "$program_dir" && find . | head)"
[ ! -e "$shortcut" ] || fail "Start-menu shortcut left behind"
step "installer checked"
