#!/usr/bin/env bash
# The built editor end to end, as a user and the tester app meet it, under
# Xvfb with a throw-away HOME. Usage: e2e_test.sh RAZIRAVA (run inside xvfb-run).
set -euo pipefail
APP=$1
source "$(dirname "$0")/e2e_lib.sh"

skip_when_port_8000_in_use
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME"

echo "# start-up lines and the starting level"
start_editor "$work/first.out"; first=$EDITOR_PID; pids+=("$first")
grep -qx 'Current IP address : [0-9.]*' "$work/first.out" || fail "address line: $(cat "$work/first.out")"
grep -qx 'Ostrawick Level : http://[0-9.]*:8000/owlevel.txt' "$work/first.out" || fail "URL line"
level=$(fetch)
expected=$STARTING_LEVEL
serves_starting_level() { [ "$(fetch)" = "$expected" ]; }
[ "$level" = "$expected" ] || fail "starting level differs"
[ "$(fetch | wc -c)" = 551 ] || fail "body is not 551 bytes"

echo "# a press on the board is served at once, unsaved"
find_window "$first"
click_cell 3 3
expect_served "-" 3 3

echo "# another palette slot, then a drag whose last movement jumps three cells"
click_slot 2
point_at $((5 * CELL + 10)) $((5 * CELL + 10))
xdotool mousedown 1
point_at $((6 * CELL + 10)) $((5 * CELL + 10))
point_at $((9 * CELL + 10)) $((5 * CELL + 10))
xdotool mouseup 1
expect_served "@" 5 5 6 5 7 5 8 5 9 5

echo "# a drag whose release went to a menu is over: a palette press then only selects"
click_slot 1
point_at $((2 * CELL + 10)) $((12 * CELL + 10))
xdotool mousedown 1
point_at $((4 * CELL + 10)) $((12 * CELL + 10))
expect_served "*" 2 12 3 12 4 12
xdotool windowfocus --sync "$WIN"
xdotool key alt Down
wait_until $PATIENCE menu_is_open || fail "the File menu did not open from the keyboard"
xdotool mouseup 1
xdotool key Escape Escape
wait_until $PATIENCE menu_is_closed || fail "the File menu stayed open"
point_at $((CELL / 2 + 7 * (3 * CELL / 2) + CELL / 2)) $((20 * CELL + CELL / 2))
xdotool mousedown 1
point_at $((6 * CELL + 10)) $((14 * CELL + 10))
point_at $((9 * CELL + 10)) $((14 * CELL + 10))
xdotool mouseup 1
click_cell 11 14
expect_served "G" 11 14
served_cells_are " " 6 14 7 14 8 14 9 14 || fail "the drag went on after a palette press: $(fetch | sed -n 15p)"
click_slot 2 # the crate again, as the steps below expect

echo "# a second editor cannot serve while the first does"
start_editor "$work/second.out"; second=$EDITOR_PID; pids+=("$second")
grep -q '^Could not start HTTP server: ' "$work/second.out" || fail "second editor: $(cat "$work/second.out")"
grep -q '^Ostrawick Level : ' "$work/second.out" || fail "second editor printed no URL"
[ "$(cell_char "$(fetch)" 3 3)" = "-" ] || fail "first editor stopped serving"
kill "$second"; wait "$second" 2>/dev/null || true

echo "# quitting with unsaved changes asks; Escape keeps the window"
quit_from_menu
answer_dialog "Unsaved changes" Escape
# Still editing: a click made after the answer reaches the board and is served.
click_cell 4 4
expect_served "@" 4 4
kill -0 "$first" || fail "editor closed although the question was escaped"
quit_from_menu
answer_dialog "Unsaved changes" alt+y
expect_exit "$first"

echo "# starting again at once binds port 8000 although connections are in TIME_WAIT"
start_editor "$work/third.out"; third=$EDITOR_PID; pids+=("$third")
! grep -q 'Could not start HTTP server' "$work/third.out" || fail "restart: $(cat "$work/third.out")"
[ "$(fetch)" = "$expected" ] || fail "restarted editor serves another level"
find_window "$third"

echo "# under a file-size limit below a level's size, Save As... shows the error box; the editor lives on"
limited=$work/limited.lvl
prlimit --pid "$third" --fsize=540 || fail "cannot limit the editor's file size"
save_as_from_menu "$limited"
answer_dialog "Error" Return
kill -0 "$third" || fail "the editor died saving under the file-size limit"
[ ! -e "$limited" ] || fail "a partial level was left at $limited"
[ "$(fetch)" = "$expected" ] || fail "the editor serves another level after the failed save"
quit_from_menu
expect_exit "$third"

# Started with descriptor 1 or 2 closed, the editor must not let the display
# connection or a file take that number: text meant for the stream would then
# go into it. With standard error closed, a runtime folder that others may
# enter makes Qt print a warning at start-up (and make a folder of its own
# in TMPDIR instead, hence a TMPDIR inside the work folder).
mkdir -m 755 "$work/runtime" "$work/tmp"
for stream in output error; do
    echo "# the window opens and the level is served with standard $stream closed"
    if [ "$stream" = output ]; then
        "$APP" >&- 2>"$work/closed.err" &
    else
        TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/runtime "$APP" 2>&- >"$work/closed.out" &
    fi
    closed=$!; pids+=("$closed")
    find_window "$closed"
    wait_until $PATIENCE serves_starting_level || fail "level not served with standard $stream closed"
    click_cell 3 3
    expect_served "-" 3 3
    quit_from_menu
    answer_dialog "Unsaved changes" alt+y
    expect_exit "$closed"
done
echo "end-to-end checks passed"
