#!/usr/bin/env bash
# The built editor at the screen scales people run, under Xvfb with
# QT_SCALE_FACTOR: one run per scale. Each run checks a screenshot for the
# board drawn evenly (every line one width, the top line present, no blended
# colour), then presses the real pointer on device pixels counted from the
# board's first device pixel and checks the served level for the cells they
# edited, and only those.
# Usage: scales_test.sh RAZIRAVA BOARD_CHECK IMAGES_DIR SCREEN_PROBE (run inside xvfb-run).
set -euo pipefail
APP=$1 check=$2 images=$3 probe=$4
source "$(dirname "$0")/e2e_lib.sh"

skip_when_port_8000_in_use
work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME/Harrowmere"

# Each run: QT_SCALE_FACTOR, cell size, the line width in device pixels, then
# presses "x,y=C@cx,cy": a press on board device pixel (x, y) must put the
# character C (the palette's current type) into cell (cx, cy), or, as
# "x,y=C", select the palette slot of C, or, as "x,y=", change nothing.
# Each press on the palette is followed by one on a cell that shows it.
runs=(
    # A cell's last device column and row; the board's last device column,
    # and its last device row (which the toolkit hands to the window) on the
    # last column of slot 1; the bottom line's second device row.
    "2 20 2 39,19=-@0,0 559,339=-@13,8 1119,100=-@27,2 139,879=* 101,761=*@2,18"
    # A cell's last device row; the board's last device column; the menu
    # bar's last device row, which the toolkit hands to the board.
    "1.5 20 2 45,29=-@1,0 839,50=-@27,1 45,-1= 104,659=* 75,75=*@2,2"
    # The board's first device row, which begins a quarter of a device
    # pixel above the board's logical top; the last device column and row.
    "1.75 20 2 50,0=-@1,0 979,100=-@27,2 540,769=| 200,200=|@5,5"
    # Cells of 50 device pixels at 125 %.
    "1.25 40 1 49,49=-@0,0 50,50=-@1,1 1399,100=-@27,2 849,1099=# 300,300=#@6,6"
)

# The level text with character $4 put at column $2, row $3.
with_cell() {
    printf '%s\n' "$1" | awk -v x="$2" -v y="$3" -v c="$4" \
        'NR == y + 1 { $0 = substr($0, 1, x) c substr($0, x + 2) } { print }'
}

served_level_is() { [ "$(fetch)" = "$1" ]; }
screenshot() { "$probe" save "$work/shot.png" && echo "$work/shot.png"; }

for run in "${runs[@]}"; do
    read -r scale cell line presses <<<"$run"
    echo "# at $scale with cells of $cell"
    printf '[General]\neditor-size=%s\n' "$cell" >"$XDG_CONFIG_HOME/Harrowmere/RAZirava.conf"
    QT_SCALE_FACTOR=$scale start_editor "$work/out"; pid=$EDITOR_PID
    find_window "$pid"
    # X reports the window in device pixels; the board fills its bottom.
    board_x=$WIN_X
    board_y=$((WIN_Y + WIN_H - $(awk -v c="$cell" -v s="$scale" 'BEGIN { printf "%d", int(22 * c * s + 0.5) }')))

    if ! check_board_when_shown screenshot "$check" "$line" "$images"; then
        cat "$work/check.out"
        fail "at $scale the board is not drawn evenly with lines $line device pixels wide"
    fi

    expected=$STARTING_LEVEL
    for press in $presses; do
        at=${press%%=*} want=${press#*=}
        xdotool mousemove $((board_x + ${at%,*} + 1)) $((board_y + ${at#*,} + 1))
        xdotool mousemove $((board_x + ${at%,*})) $((board_y + ${at#*,}))
        xdotool click 1
        if [[ $want == *@* ]]; then
            target=${want#*@}
            expected=$(with_cell "$expected" "${target%,*}" "${target#*,}" "${want%%@*}")
        fi
    done
    if ! wait_until $PATIENCE served_level_is "$expected"; then
        diff <(printf '%s\n' "$expected") <(fetch) | sed 's/^/  /' || true
        fail "at $scale the presses edited other cells than expected (< expected, > served)"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
done
echo "scale checks passed"
