#!/usr/bin/env bash
# Start-up cost of the editor against the floor of any Qt Widgets program.
# Usage (from the repo root, after a Release build):
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/startup/startup_bench.sh build [RUNS]
# For each run it measures the time from exec to the main window being
# mapped (and, for the editor, to its level server answering), then the
# resident memory after a second of idling. Runs alternate between the two.
set -euo pipefail
build=$1 runs=${2:-10}
app=$build/src/razirava floor=$build/bench/floor_window
export HOME=$(mktemp -d) XDG_CONFIG_HOME=
trap 'rm -rf "$HOME"' EXIT
# Retries the command for up to ten seconds.
poll() {
    for ((i = 0; i < 5000; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.002; done
    echo "gave up waiting for: $*" >&2; exit 1
}

# Echoes "shown_ms ready_ms rss_kib" for one start of $1 with title $2.
one_run() {
    local bin=$1 title=$2 serve=$3 t0 shown ready pid
    t0=$(date +%s%N)
    "$bin" >/dev/null 2>&1 &
    pid=$!
    poll xdotool search --onlyvisible --pid "$pid" --name "^$title\$"
    shown=$(( ($(date +%s%N) - t0) / 1000000 ))
    ready=$shown
    if [ "$serve" = 1 ]; then
        poll curl -sf --max-time 1 -o /dev/null http://127.0.0.1:8000/owlevel.txt
        ready=$(( ($(date +%s%N) - t0) / 1000000 ))
    fi
    sleep 1
    rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo "$shown $ready $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

: >/tmp/startup_app.txt; : >/tmp/startup_floor.txt
one_run "$floor" "Floor Window" 0 >/dev/null  # warm the file cache
one_run "$app" "Ostrawick Level Editor" 1 >/dev/null
for ((r = 0; r < runs; r++)); do
    one_run "$floor" "Floor Window" 0 >>/tmp/startup_floor.txt
    one_run "$app" "Ostrawick Level Editor" 1 >>/tmp/startup_app.txt
done

f_shown=$(cut -d' ' -f1 /tmp/startup_floor.txt | median)
f_rss=$(cut -d' ' -f3 /tmp/startup_floor.txt | median)
a_shown=$(cut -d' ' -f1 /tmp/startup_app.txt | median)
a_ready=$(cut -d' ' -f2 /tmp/startup_app.txt | median)
a_rss=$(cut -d' ' -f3 /tmp/startup_app.txt | median)
printf 'runs: %d each, medians\n' "$runs"
printf 'floor window:  shown %6s ms                     RSS %6s KiB\n' "$f_shown" "$f_rss"
printf 'razirava:      shown %6s ms  serving %6s ms  RSS %6s KiB\n' "$a_shown" "$a_ready" "$a_rss"
awk -v a="$a_ready" -v f="$f_shown" -v ar="$a_rss" -v fr="$f_rss" \
    'BEGIN { printf "ratio: time (serving vs shown) %.2f x, memory %.2f x  (goal: at most 1.3 x)\n", a / f, ar / fr }'
