#!/usr/bin/env bash
# Start-up cost of the editor against the floor of any Qt Widgets program
# (bench/floor_window: a main window of the same size with a menu bar).
# Usage (from the repo root, after a Release build with the benchmarks):
#   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bench/startup/startup_bench.sh build-release [RUNS]
# For each run startup_probe measures the time from spawning the program to
# its main window being mapped and, for the editor, to its level server
# answering, then the resident memory after a second of idling. Runs
# alternate between the two programs; medians are printed.
set -euo pipefail
build=$1 runs=${2:-10}
app=$build/src/razirava floor=$build/bench/floor_window probe=$build/bench/startup_probe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A throw-away home, so the user's settings are neither read nor written.
export HOME=$work XDG_CONFIG_HOME=$work/.config

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

"$probe" "Floor Window" 0 "$floor" >/dev/null  # warm the file cache
"$probe" "Ostrawick Level Editor" 8000 "$app" >/dev/null
: >"$work/floor" ; : >"$work/app"
for ((r = 0; r < runs; r++)); do
    "$probe" "Floor Window" 0 "$floor" >>"$work/floor"
    "$probe" "Ostrawick Level Editor" 8000 "$app" >>"$work/app"
done

f_shown=$(cut -d' ' -f1 "$work/floor" | median)
f_rss=$(cut -d' ' -f3 "$work/floor" | median)
a_shown=$(cut -d' ' -f1 "$work/app" | median)
a_ready=$(cut -d' ' -f2 "$work/app" | median)
a_rss=$(cut -d' ' -f3 "$work/app" | median)
printf 'runs: %d each, medians\n' "$runs"
printf 'floor window:  shown %6s ms                     RSS %6s KiB\n' "$f_shown" "$f_rss"
printf 'razirava:      shown %6s ms  serving %6s ms  RSS %6s KiB\n' "$a_shown" "$a_ready" "$a_rss"
awk -v s="$a_shown" -v a="$a_ready" -v f="$f_shown" -v ar="$a_rss" -v fr="$f_rss" 'BEGIN {
    printf "ratios to the floor: shown %.2f x, shown and serving %.2f x, memory %.2f x  (goal: at most 1.3 x)\n",
        s / f, a / f, ar / fr }'
