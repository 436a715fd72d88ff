# Helpers shared by the end-to-end scripts: start the real editor under the
# virtual display, find its board, press on it with the real pointer, and
# fetch the served level with curl. Nothing sleeps a fixed time to let the
# editor catch up: every wait polls for the state it needs, bounded by a
# limit generous enough for a machine busy with other builds and tests.
#
# The pointer and keys go through the X server in the order they are sent,
# and the editor handles them in that order, so a click needs no pause before
# the next one; only what the editor shows or serves afterwards is waited for.

LEVEL_URL=http://127.0.0.1:8000/owlevel.txt
CELL=20

fail() { echo "FAIL: $*" >&2; exit 1; }

# Tenths of a second the checks below wait for the editor at most.
PATIENCE=300

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
    local tries=$1 i; shift
    for ((i = 0; i < tries; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Prints the first visible window matching the xdotool search arguments,
# trying for up to $1 tenths of a second.
find_visible() {
    local tries=$1 i; shift
    for ((i = 0; i < tries; i++)); do
        xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1 | grep . && return 0
        sleep 0.1
    done
    return 1
}

# Saves a screenshot with the command $1 (which names the file it made) and
# checks it with board_check $2 for lines $3 device pixels wide and the
# pictures in $4, as soon as it shows the board, trying for up to $PATIENCE
# tenths of a second. What the check printed is in $work/check.out.
check_board_when_shown() {
    local shoot=$1 check=$2 line=$3 images=$4 i shot status
    for ((i = 0; i < PATIENCE; i++)); do
        if shot=$($shoot); then
            status=0
            "$check" "$shot" "$line" "$images" >"$work/check.out" || status=$?
            [ "$status" != 3 ] && return "$status"
        fi
        sleep 0.1
    done
    echo "no board on the screen" >"$work/check.out"
    return 1
}

port_8000_in_use() { (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null; }

# Every script here starts an editor that serves on port 8000.
skip_when_port_8000_in_use() {
    if port_8000_in_use; then
        echo "port 8000 is in use by another program; skipping"
        exit 77
    fi
}

# The level a fresh editor serves: empty but for the door at (10, 10) and the
# bear at (14, 10).
STARTING_LEVEL=$(for y in $(seq 0 18); do
    if [ "$y" = 10 ]; then printf '%10sD%3sP%13s\n' '' '' ''; else printf '%28s\n' ''; fi
done)

fetch() { curl -sS --max-time 5 "$LEVEL_URL"; }

# Starts the editor with its output in $1; sets EDITOR_PID.
start_editor() {
    "$APP" >"$1" 2>&1 &
    EDITOR_PID=$!
    wait_until $PATIENCE grep -q '^Ostrawick Level : ' "$1" || fail "no start-up lines in $1"
}

# The editor's main window; sets WIN, WIN_PID, WIN_X/Y/W/H and BOARD_X/Y (the
# board sits at the bottom of the window, under the menu bar).
find_window() {
    WIN=$(find_visible $PATIENCE --pid "$1" --name '^Ostrawick Level Editor$') || fail "no editor window"
    WIN_PID=$1
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
    BOARD_X=$WIN_X
    BOARD_Y=$((WIN_Y + WIN_H - 22 * CELL))
}

# Moves the pointer to a board pixel (a nudge first, since the pointer may already be there).
point_at() {
    xdotool mousemove $((BOARD_X + $1 + 1)) $((BOARD_Y + $2 + 1))
    xdotool mousemove $((BOARD_X + $1)) $((BOARD_Y + $2))
}

click_cell() { point_at $(($1 * CELL + CELL / 2)) $(($2 * CELL + CELL / 2)); xdotool click 1; }
click_slot() { point_at $((CELL / 2 + $1 * (3 * CELL / 2) + CELL / 2)) $((20 * CELL + CELL / 2)); xdotool click 1; }

# The character at column x, row y of a level text.
cell_char() { printf '%s\n' "$1" | sed -n "$(($3 + 1))p" | cut -c"$(($2 + 1))"; }

# True when the served level holds character $1 at every cell x y that follows.
served_cells_are() {
    local char=$1 level; shift
    level=$(fetch) || return 1
    while [ $# -ge 2 ]; do
        [ "$(cell_char "$level" "$1" "$2")" = "$char" ] || return 1
        shift 2
    done
}

# Waits until the editor serves character $1 at every cell x y that follows.
expect_served() {
    wait_until $PATIENCE served_cells_are "$@" || fail "\"$1\" not served at every cell of: ${*:2}"
}

# The number of the editor's windows on screen: its main window, and its
# menus and dialogs while they are open.
visible_windows() { xdotool search --onlyvisible --pid "$WIN_PID" 2>/dev/null | wc -l; }
menu_is_open() { [ "$(visible_windows)" -ge 2 ]; }
menu_is_closed() { [ "$(visible_windows)" -eq 1 ]; }

# Opens File and picks its last item, Quit.
quit_from_menu() {
    xdotool mousemove $((WIN_X + 15)) $((WIN_Y + (WIN_H - 22 * CELL) / 2))
    xdotool click 1
    wait_until $PATIENCE menu_is_open || fail "the File menu did not open"
    xdotool key Up Return
}

# Opens File, picks Save As... and types `path` into the file dialog; the
# name must not exist yet, so that no overwrite question follows.
save_as_from_menu() {
    xdotool mousemove $((WIN_X + 15)) $((WIN_Y + (WIN_H - 22 * CELL) / 2))
    xdotool click 1
    wait_until $PATIENCE menu_is_open || fail "the File menu did not open"
    xdotool key Up Up Return
    local dialog
    dialog=$(find_visible $PATIENCE --name '^Save level') || fail "no save dialog"
    xdotool windowfocus --sync "$dialog"
    xdotool type --delay 5 "$1"
    xdotool key Return
    wait_until $PATIENCE dialog_is_gone 'Save level.*' || fail "the save dialog stayed open"
}

dialog_is_gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# Gives the named dialog the keyboard (no window manager does it here), types
# keys into it and waits until it has closed.
answer_dialog() {
    local title=$1; shift
    local dialog
    dialog=$(find_visible $PATIENCE --name "^$title\$") || fail "no dialog \"$title\""
    xdotool windowfocus --sync "$dialog"
    xdotool key "$@"
    wait_until $PATIENCE dialog_is_gone "$title" || fail "dialog \"$title\" stayed open after: $*"
}

expect_exit() {
    wait_until $PATIENCE bash -c "! kill -0 $1" || fail "editor $1 did not exit"
    wait "$1" || fail "editor $1 exited with $?"
}
