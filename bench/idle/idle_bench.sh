#!/usr/bin/env bash
# How often an idle editor wakes up, against the floor of any Qt Widgets
# program (bench/floor_window, a bare main window of the same size). Each
# program is started, left to settle (the editor also serves one fetch of its
# level first), and then left alone; every time one of its threads goes to
# sleep and is woken again counts as a voluntary context switch, which the
# kernel reports per thread in /proc/PID/task/TID/status.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bench/idle/idle_bench.sh BUILD_DIR [SECONDS]
#
# BUILD_DIR holds src/razirava and bench/floor_window. SECONDS (default 10)
# is how long each program is watched. Port 8000 must be free. Needs curl.
set -euo pipefail
build=$1 seconds=${2:-10}
app=$build/src/razirava floor=$build/bench/floor_window
for program in "$app" "$floor"; do
    [ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 1; }
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# A throw-away home, so the user's settings are neither read nor written.
export HOME=$work XDG_CONFIG_HOME=$work/.config

# "TID NAME SWITCHES" for every thread of a process.
switches() {
    local status
    for status in /proc/"$1"/task/*/status; do
        awk -v tid="$(basename "$(dirname "$status")")" '
            /^Name:/ {name = $2}
            /^voluntary_ctxt_switches:/ {print tid, name, $2}' "$status" 2>/dev/null || true
    done
}

# Watches one running program for the given time and prints its wake-ups.
watch_idle() {
    local label=$1
    switches "$pid" >"$work/before"
    sleep "$seconds"
    switches "$pid" >"$work/after"
    awk -v label="$label" -v s="$seconds" '
        NR == FNR {before[$1] = $3; next}
        {d = $3 - ($1 in before ? before[$1] : 0); total += d; detail = detail sprintf(" %s:%d", $2, d)}
        END {printf "%-13s %5d wake-ups in %d s  (per thread:%s)\n", label, total, s, detail}' \
        "$work/before" "$work/after"
}

"$floor" >/dev/null 2>&1 &
pid=$!
sleep 2
watch_idle "floor window"
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

"$app" >"$work/app.out" 2>&1 &
pid=$!
for _ in $(seq 100); do
    curl -fs -o /dev/null http://127.0.0.1:8000/owlevel.txt && break
    sleep 0.1
done
grep -q "Could not start HTTP server" "$work/app.out" && { echo "the editor could not serve: is port 8000 free?" >&2; exit 1; }
curl -fs -o /dev/null http://127.0.0.1:8000/owlevel.txt || { echo "the editor does not serve" >&2; exit 1; }
sleep 2
watch_idle "razirava"
