#!/usr/bin/env bash
# What `razirava-levels review` costs against drawing the same pictures with
# render: a git repository holds a generated pack of FILES levels, and a
# commit changes a few cells of every one. Timed, each as the median of
# ROUNDS: `review HEAD~..HEAD` (one page of every level), against
# `render --diff OLD NEW` once per level, as many at once as there are cores,
# plus one `render --route` of all the new levels, at the cell size review
# draws its pictures at (twice the page's 20). Prints the times and the
# ratio; the goal is at most 1.5.
#
#   bench/levels/review_bench.sh [BUILD_DIR] [FILES] [ROUNDS]
#
# BUILD_DIR defaults to build-release, FILES to 500, ROUNDS to 3.
set -euo pipefail
build=${1:-build-release}
count=${2:-500}
rounds=${3:-3}
bench=review_bench
. "$(dirname "$0")/pack_timing.sh"
cores=$(nproc)

export GIT_CONFIG_NOSYSTEM=1 HOME="$work" GIT_AUTHOR_NAME=bench GIT_AUTHOR_EMAIL=bench@example.org \
    GIT_COMMITTER_NAME=bench GIT_COMMITTER_EMAIL=bench@example.org
git init -q -b main .
echo '*.txt merge=razirava diff=razirava -whitespace' >.gitattributes
git add -A && git commit -qm pack
mkdir "$work/old" && cp "${files[@]}" "$work/old/"
# A few cells of every level changed: a ladder, a brick, a candy.
python3 - "${files[@]}" <<'EOF'
import random, sys
rng = random.Random(5)
for name in sys.argv[1:]:
    rows = open(name).read().split('\n')
    for ch in '|*G':
        y, x = rng.choice((5, 6, 9, 10, 13, 14)), rng.randrange(28)
        rows[y] = rows[y][:x] + ch + rows[y][x + 1:]
    open(name, 'w').write('\n'.join(rows))
EOF
git commit -qam changed

page_run() { "$tool" review HEAD~..HEAD -o "$work/review.html"; }
render_run() {
    rm -rf "$work/diff" "$work/route" && mkdir "$work/diff" "$work/route"
    printf '%s\n' "${files[@]}" |
        xargs -P "$cores" -I{} "$tool" render --cell-size 40 --diff "$work/old/{}" {} -o "$work/diff/{}.png"
    "$tool" render --cell-size 40 --route "${files[@]}" -o "$work/route/"
}

time_ns page_run >/dev/null
time_ns render_run >/dev/null
review_ns=$(for _ in $(seq "$rounds"); do time_ns page_run; done | median)
render_ns=$(for _ in $(seq "$rounds"); do time_ns render_run; done | median)
"$tool" review HEAD~..HEAD -o "$work/review.html" >/dev/null 2>&1 || true
size=$(stat -c %s "$work/review.html")

awk -v n="${#files[@]}" -v c="$cores" -v v="$review_ns" -v r="$render_ns" -v s="$size" 'BEGIN {
    printf "levels:  %d changed, %d cores\n", n, c
    printf "review:  %8.1f ms  one page of %.1f MB (%.0f kB a level)\n", v / 1e6, s / 1e6, s / 1e3 / n
    printf "render:  %8.1f ms  --diff once per level, %d at once, and one --route of all\n", r / 1e6, c
    printf "ratio:   %8.2f  (the goal: at most 1.5)\n", v / r
}'
