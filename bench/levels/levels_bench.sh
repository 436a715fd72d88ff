#!/usr/bin/env bash
# Checks a generated pack of level files with `razirava-levels check` in one
# call and compares the time with `cat` reading the same files in one call;
# then renders the first RENDERED of them at cell size 20 in one call.
# Prints files per second, the ratio to cat (goal: check at most 5x cat) and
# PNGs per second.
#
#   bench/levels/levels_bench.sh [BUILD_DIR] [FILES] [ROUNDS] [RENDERED]
#
# BUILD_DIR defaults to build-release, FILES to 10000, ROUNDS to 7, RENDERED
# to 1000 (rendered in 3 rounds); the figures are the medians over the
# rounds, each program run once before them so that both read the files
# from the page cache.
set -euo pipefail
build=${1:-build-release}
count=${2:-10000}
rounds=${3:-7}
rendered=${4:-1000}
bench=levels_bench
. "$(dirname "$0")/pack_timing.sh"

time_ns cat "${files[@]}" >/dev/null
time_ns "$tool" check --quiet "${files[@]}" >/dev/null
cat_ns=$(for _ in $(seq "$rounds"); do time_ns cat "${files[@]}"; done | median)
check_ns=$(for _ in $(seq "$rounds"); do time_ns "$tool" check --quiet "${files[@]}"; done | median)
render_files=("${files[@]:0:$rendered}")
mkdir "$work/png"
time_ns cat "${render_files[@]}" >/dev/null
cat_render_ns=$(for _ in 1 2 3; do time_ns cat "${render_files[@]}"; done | median)
render_ns=$(for _ in 1 2 3; do time_ns "$tool" render "${render_files[@]}" -o "$work/png/"; done | median)
pngs=$(find "$work/png" -name '*.png' | wc -l)
png_bytes=$(du -sb "$work/png" | cut -f1)
findings=$("$tool" check "${files[@]}" 2>&1 >/dev/null | tail -n 1 || true)

awk -v n="${#files[@]}" -v c="$cat_ns" -v k="$check_ns" -v f="$findings" 'BEGIN {
    printf "files:  %d (%s)\n", n, f
    printf "cat:    %8.1f ms  %9.0f files/s\n", c / 1e6, n / (c / 1e9)
    printf "check:  %8.1f ms  %9.0f files/s\n", k / 1e6, n / (k / 1e9)
    printf "ratio:  check takes %.2f times as long as cat (goal: at most 5)\n", k / c
}'
awk -v n="${#render_files[@]}" -v p="$pngs" -v b="$png_bytes" -v c="$cat_render_ns" -v r="$render_ns" 'BEGIN {
    printf "render: %d files at cell size 20, %d PNGs of %.0f KiB each on average\n", n, p, b / p / 1024
    printf "cat:    %8.1f ms  %9.0f files/s\n", c / 1e6, n / (c / 1e9)
    printf "render: %8.1f ms  %9.0f PNGs/s (%.0f times as long as cat)\n", r / 1e6, n / (r / 1e9), r / c
}'
