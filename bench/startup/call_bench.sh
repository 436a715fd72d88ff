#!/usr/bin/env bash
# What one call of razirava-levels costs, start-up included: git starts it
# once per file it merges or shows, hooks and CI once per step, so the fixed
# cost of a process is paid thousands of times a day.
#
# In one run (call_cost.py: calls in turns, CPU time and minor page faults
# from wait4, medians) it times `--help`, `--version`, `check`, `merge` and
# `diff --textconv` of one generated level against two floors: core_floor, a
# bare Qt Core program that reads the file into a QString and writes it out
# (bench/startup/core_floor.cpp), and `git merge-file` on the same three
# versions. merge runs twice: on edits in different rows, which both merges
# take cleanly, and on two cells of one row, which git's line merge reports
# as a conflict and ours merges cell by cell.
#
#   bench/startup/call_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build-release (with the razirava-levels and
# core_floor targets built), RUNS to 500. Needs git and python3. The goals:
# every command at most 1.2 x core_floor in CPU time and page faults, and
# merge at most 3 x git merge-file.
set -euo pipefail
build=${1:-build-release}
runs=${2:-500}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../levels/bench_common.sh"
bench_programs call_bench "$build"
bench_scratch

# Three versions of one generated level: ours and theirs each put a bar on
# an empty cell of the top rows, in different rows (apart) or in one (row).
python3 "$here/../levels/make_pack.py" "$work/one" 1 sound >/dev/null
for pair in apart:3:1:20:2 row:3:1:20:1; do
    IFS=: read -r name ox oy tx ty <<<"$pair"
    mkdir "$name"
    for side in base ours theirs; do cp one/level00000.txt "$name/$side.txt"; done
    edit "$name/ours.txt" "$ox" "$oy"
    edit "$name/theirs.txt" "$tx" "$ty"
done

# LABEL, exit statuses allowed, nothing to prepare, the command.
row() { printf '%s\t%s\t-\t%s\n' "$@"; }
{
    echo "ratio core_floor"
    echo "ratio git merge-file"
    row core_floor 0,1 "$floor apart/ours.txt"
    row "git merge-file" 0,1 "git merge-file -p apart/ours.txt apart/base.txt apart/theirs.txt"
    row "git merge-file, one row" 0,1 "git merge-file -p row/ours.txt row/base.txt row/theirs.txt"
    row "--help" 0,1 "$tool --help"
    row "--version" 0,1 "$tool --version"
    row "check" 0,1 "$tool check apart/ours.txt"
    row "merge" 0,1 "$tool merge apart/base.txt apart/ours.txt apart/theirs.txt -o -"
    row "merge, one row" 0,1 "$tool merge row/base.txt row/ours.txt row/theirs.txt -o -"
    row "diff --textconv" 0,1 "$tool diff --textconv apart/ours.txt"
} >"$work/calls.tsv"

echo "== one call, medians of $runs calls each in turns (load $(cut -d' ' -f1-3 /proc/loadavg))"
python3 "$here/call_cost.py" "$runs" "$work/calls.tsv" "$work/medians.json"
python3 - "$work/medians.json" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1]))
floor, git = m.pop("core_floor"), m.pop("git merge-file")
m.pop("git merge-file, one row")
cpu = max((r["cpu_ms"] / floor["cpu_ms"], label) for label, r in m.items())
faults = max((r["faults"] / floor["faults"], label) for label, r in m.items())
merge = max(m[label]["cpu_ms"] for label in ("merge", "merge, one row")) / git["cpu_ms"]
print("the most of core_floor's: CPU %.2f x (%s), page faults %.2f x (%s); goal: at most 1.2 x"
      % (cpu[0], cpu[1], faults[0], faults[1]))
print("merge: %.2f x git merge-file's CPU time; goal: at most 3 x" % merge)
EOF
