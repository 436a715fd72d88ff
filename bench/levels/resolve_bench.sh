#!/usr/bin/env bash
# How long `razirava-levels resolve` takes to finish a merge that git did
# line by line over a whole pack: a repository of COUNT levels, each changed
# on two branches in different cells of one row, merged with git's own line
# merge (no driver set up), so that every file is left with conflict markers.
# resolve then merges each cell by cell and stages them all. Prints the wall
# time and peak memory of the resolve (goal: 2,000 levels within 10 s, memory
# flat as COUNT grows), and the same for a resolve given every level by name
# (goal: within 1.2 x the resolve given none).
#
#   bench/levels/resolve_bench.sh [BUILD_DIR] [COUNT]
#
# BUILD_DIR defaults to build-release, COUNT to 2000. Needs git and python3;
# GNU time (/usr/bin/time) for the memory figure.
set -euo pipefail
build=${1:-build-release}
count=${2:-2000}
tool=$(realpath "$build/src/razirava-levels")
[ -x "$tool" ] || { echo "resolve_bench: no $tool; build the razirava-levels target first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_NOSYSTEM=1 HOME=$work GIT_AUTHOR_NAME=bench GIT_AUTHOR_EMAIL=bench@example.org \
    GIT_COMMITTER_NAME=bench GIT_COMMITTER_EMAIL=bench@example.org
repo=$work/repo
git init -q -b main "$repo"
cd "$repo"

# Every level the same sound one; a side sets one cell of row 5.
levels() { # CELL_X CHARACTER
    python3 - "$count" "$1" "$2" <<'PY'
import os, sys
count, x, ch = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rows = [' P  G  D'.ljust(28), '*' * 28] + [' ' * 28] * 17
if x >= 0:
    rows[5] = rows[5][:x] + ch + rows[5][x + 1:]
os.makedirs('levels', exist_ok=True)
for i in range(count):
    with open(f'levels/{i:05}.txt', 'w') as f:
        f.write('\n'.join(rows) + '\n')
PY
}
levels -1 ' ' && git add -A && git commit -qm base
git checkout -qb theirs && levels 20 '|' && git commit -qam theirs
git checkout -q main && levels 3 '*' && git commit -qam ours
git merge -q theirs >/dev/null 2>&1 || true
conflicted=$(git ls-files -u | cut -f2 | sort -u | wc -l)

# The same merge a second time, for a resolve given every level by name
# (a shell's levels/*.txt): naming the paths should cost what naming none does.
cp -a "$repo" "$work/named"

# resolve_timed FOLDER [PATH...]: resolve there; prints "SECONDS KIB" (KIB 0 without GNU time).
resolve_timed() {
    local folder=$1
    shift
    if [ -x /usr/bin/time ]; then
        (cd "$folder" && /usr/bin/time -f '%e %M' -o "$work/time" "$tool" resolve "$@" >/dev/null) || true
        cat "$work/time"
    else
        local start
        start=$(date +%s.%N)
        (cd "$folder" && "$tool" resolve "$@" >/dev/null) || true
        echo "$(echo "$(date +%s.%N) - $start" | bc) 0"
    fi
}
read -r seconds kib < <(resolve_timed "$repo")
echo "resolve: $conflicted conflicted levels in $seconds s, peak memory $((kib / 1024)) MiB"
read -r named_seconds named_kib < <(cd "$work/named" && resolve_timed . levels/*.txt)
echo "resolve levels/*.txt: the same $conflicted levels named in $named_seconds s, peak memory" \
    "$((named_kib / 1024)) MiB; $(echo "scale=2; $named_seconds / $seconds" | bc) x unnamed (goal: <= 1.2 x)"
for folder in "$repo" "$work/named"; do
    left=$(git -C "$folder" ls-files -u | wc -l)
    [ "$left" -eq 0 ] || { echo "resolve_bench: $left index entries still unmerged in $folder" >&2; exit 1; }
done
