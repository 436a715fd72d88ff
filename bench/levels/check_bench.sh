#!/usr/bin/env bash
# Checks a generated pack of level files with `razirava-levels check` in one
# call and compares the time with `cat` reading the same files in one call.
# Prints files per second for both and the ratio (goal: check at most 5x cat).
#
#   bench/levels/check_bench.sh [BUILD_DIR] [FILES] [ROUNDS]
#
# BUILD_DIR defaults to build-release, FILES to 10000, ROUNDS to 7; the
# figures are the medians over the rounds, each program run once before
# them so that both read the files from the page cache.
set -euo pipefail
build=${1:-build-release}
count=${2:-10000}
rounds=${3:-7}
tool=$(realpath -m "$build/src/razirava-levels")
[ -x "$tool" ] || { echo "check_bench: no $tool; build the razirava-levels target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A pack as a team keeps one: mostly sound levels of varied content, one in
# ten with a mistake the check reports (a second bear, a short line, a note
# after the last row, a candy walled in).
python3 - "$work/pack" "$count" <<'PY'
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
os.mkdir(folder)
rng = random.Random(17)
# Floors of varied material on every fourth row, the bear on the top one:
# it can drop through anything but a solid brick, so every candy standing on
# a floor is in reach. Each floor keeps ordinary bricks somewhere to drop through.
def floor():
    cells = []
    while len(cells) < 28:
        kind = rng.choice('**@#|<>^v'.replace(cells[-1] if cells else ' ', ''))
        cells += [kind] * rng.randrange(1, 5)
    cells = cells[:28]
    cells[rng.randrange(28)] = '*'
    return cells
for n in range(count):
    rows = [[' '] * 28 for _ in range(19)]
    for y in (4, 8, 12, 16, 18):
        rows[y] = floor()
    for ch in 'GGGEEE12--' [:rng.randrange(3, 11)]:
        rows[rng.choice((7, 11, 15, 17))][rng.randrange(28)] = ch
    rows[3][rng.randrange(28)] = 'P'
    rows[rng.choice((7, 11, 15, 17))][rng.randrange(28)] = 'D'
    rows[17][rng.randrange(28)] = 'G'
    lines = [''.join(r) for r in rows]
    mistake = rng.randrange(4) if n % 10 == 9 else None
    if mistake == 0:
        lines[0] = 'G' + lines[0][1:]  # above the bear, no ladder up
    elif mistake == 1:
        lines[1] = 'P' + lines[1][1:]
    elif mistake == 2:
        lines[7] = lines[7][:-1]
    elif mistake == 3:
        lines.append('made by the generator')
    text = '\n'.join(lines) + '\n'
    with open(os.path.join(folder, 'level%05d.txt' % n), 'w', newline='') as f:
        f.write(text)
PY

cd "$work/pack"
files=(level*.txt)
# Wall time of one run in nanoseconds.
time_ns() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $((end - start))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

time_ns cat "${files[@]}" >/dev/null
time_ns "$tool" check --quiet "${files[@]}" >/dev/null
cat_ns=$(for _ in $(seq "$rounds"); do time_ns cat "${files[@]}"; done | median)
check_ns=$(for _ in $(seq "$rounds"); do time_ns "$tool" check --quiet "${files[@]}"; done | median)
findings=$("$tool" check "${files[@]}" 2>&1 >/dev/null | tail -n 1 || true)

awk -v n="${#files[@]}" -v c="$cat_ns" -v k="$check_ns" -v f="$findings" 'BEGIN {
    printf "files:  %d (%s)\n", n, f
    printf "cat:    %8.1f ms  %9.0f files/s\n", c / 1e6, n / (c / 1e9)
    printf "check:  %8.1f ms  %9.0f files/s\n", k / 1e6, n / (k / 1e9)
    printf "ratio:  check takes %.2f times as long as cat (goal: at most 5)\n", k / c
}'
