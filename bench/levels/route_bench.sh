#!/usr/bin/env bash
# What `razirava-levels route` and `render --route` cost beside `check` and
# `render`, measured in one run on the same generated pack: `check FILE` and
# `route FILE` once per file (route takes one file a call, so check is
# called the same way), and `render` and `render --route` over the first
# RENDERED files in one call each. Prints the medians and the ratios.
#
#   bench/levels/route_bench.sh [BUILD_DIR] [FILES] [ROUNDS] [RENDERED]
#
# BUILD_DIR defaults to build-release, FILES to 300, ROUNDS to 5, RENDERED
# to 500; each program runs once before the rounds so that all read the
# files from the page cache.
set -euo pipefail
build=${1:-build-release}
count=${2:-300}
rounds=${3:-5}
rendered=${4:-500}
bench=route_bench
. "$(dirname "$0")/pack_timing.sh"
each_file() {
    local file
    for file in "${files[@]}"; do "$tool" "$@" "$file" >/dev/null 2>&1 || true; done
}

time_ns each_file check --quiet >/dev/null
time_ns each_file route >/dev/null
check_ns=$(for _ in $(seq "$rounds"); do time_ns each_file check --quiet; done | median)
route_ns=$(for _ in $(seq "$rounds"); do time_ns each_file route; done | median)
finishable=0
for file in "${files[@]}"; do "$tool" route "$file" >/dev/null 2>&1 && finishable=$((finishable + 1)); done

render_files=("${files[@]:0:$rendered}")
mkdir "$work/plain" "$work/route"
render_ns=$(for _ in $(seq "$rounds"); do time_ns "$tool" render "${render_files[@]}" -o "$work/plain/"; done | median)
route_render_ns=$(for _ in $(seq "$rounds"); do
    time_ns "$tool" render --route "${render_files[@]}" -o "$work/route/"
done | median)

awk -v n="${#files[@]}" -v f="$finishable" -v c="$check_ns" -v r="$route_ns" 'BEGIN {
    printf "files:   %d, one call each (%d can be finished)\n", n, f
    printf "check:   %8.1f ms  %6.2f ms a call\n", c / 1e6, c / 1e6 / n
    printf "route:   %8.1f ms  %6.2f ms a call (%.2f times check)\n", r / 1e6, r / 1e6 / n, r / c
}'
awk -v n="${#render_files[@]}" -v p="$render_ns" -v r="$route_render_ns" 'BEGIN {
    printf "render:  %d files in one call at cell size 20\n", n
    printf "plain:   %8.1f ms  %9.0f PNGs/s\n", p / 1e6, n / (p / 1e9)
    printf "--route: %8.1f ms  %9.0f PNGs/s (%.2f times render)\n", r / 1e6, n / (r / 1e9), r / p
}'
