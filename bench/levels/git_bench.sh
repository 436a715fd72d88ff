#!/usr/bin/env bash
# What git pays for razirava-levels as its merge driver over a whole pack:
# a repository of PACK levels, each changed on two branches in different
# cells of one row, merged with `git merge` through the driver that
# `razirava-levels git-setup` registers, through a driver that does nothing
# (`true`: what git pays to run any driver, a shell and a process per file),
# and through git's own line merge in a clone without a driver (which leaves
# every file conflicted). Measured by bench/startup/call_cost.py, the three
# in turns, each run from the same start (git reset --hard, not measured):
# the CPU time of the whole `git merge` with every process it waited for,
# its wall time (a sync to the disk costs wall time, not CPU) and the ratios.
# The cost of one call against a bare Qt Core program and `git merge-file`
# is bench/startup/call_bench.sh's.
#
# Beside them, for what any such driver pays before doing anything: `true`
# given git's files (git starts a shell for any driver command of more
# than one word), and core_floor, a bare Qt Core program, as the driver.
#
#   bench/levels/git_bench.sh [BUILD_DIR] [PACK] [RUNS]
#
# BUILD_DIR defaults to build-release, PACK to 500 and RUNS to 5. Needs git
# and python3. The goal: the driver's merge at most 3 x the do-nothing
# driver's.
set -euo pipefail
build=${1:-build-release}
pack=${2:-500}
pack_runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_common.sh"
bench_programs git_bench "$build"
bench_scratch

# The pack's repository: PACK levels on main, each given a bar in one row
# on branch ours and another in the same row on branch theirs.
echo "== pack: $pack levels changed on both branches, medians of $pack_runs runs each (load $(cut -d' ' -f1-3 /proc/loadavg))"
python3 "$here/make_pack.py" "$work/repo" "$pack" sound >/dev/null
git_quiet() { git -c user.name=bench -c user.email=bench@invalid -c init.defaultBranch=main "$@" >/dev/null 2>&1; }
(
    cd "$work/repo"
    git_quiet init
    git_quiet add .
    git_quiet commit -m base
    for side in ours:3 theirs:20; do
        IFS=: read -r branch x <<<"$side"
        git_quiet checkout -b "$branch" main
        for f in level*.txt; do edit "$f" "$x" 1; done
        git_quiet commit -am "$branch"
    done
    git_quiet checkout ours
    # Where every run starts again: a merge moves the branch itself.
    git_quiet tag start
)
git_quiet clone -q --no-local "$work/repo" "$work/line"
# The clone is on ours, as the repository was. Its attributes name the
# driver without configuring it, so git falls back to its line merge; the
# third run configures a driver that does nothing (true), for what git pays
# to run any driver through the shell.
(cd "$work/line" && git_quiet branch theirs origin/theirs && echo '*.txt merge=razirava' >.git/info/attributes)
(cd "$work/repo" && "$tool" git-setup '*.txt' >/dev/null)
merge_in() { echo "git -C $1 -c user.name=bench -c user.email=bench@invalid ${2:-} merge -q --no-edit theirs"; }
reset_in() { echo "git -C $1 reset -q --hard start"; }
# LABEL, exit statuses, the reset before each run, the merge.
row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$(reset_in "$work/$3")" "$(merge_in "$work/$3" "${4:-}")"; }
{
    echo "ratio true"
    echo "ratio core_floor %A"
    row "the driver (razirava-levels merge)" 0 repo
    # git runs a driver without a shell only when its command is one word:
    # one that is given git's files, as any real driver is, starts a shell
    # first. And a driver written with Qt starts Qt Core: core_floor reads
    # ours and writes it out, the floor of any Qt Core driver.
    row "true" 0 line "-c merge.razirava.driver=true"
    row "true %O %A %B %P" 0 line "-c merge.razirava.driver='true %O %A %B %P'"
    row "core_floor %A" 0 line "-c merge.razirava.driver='$floor %A'"
    row "git's line merge" 1 line
} >"$work/pack.tsv"
python3 "$here/../startup/call_cost.py" "$pack_runs" "$work/pack.tsv" "$work/pack.json"
python3 - "$work/pack.json" "$pack" <<'EOF'
import json, sys
m = json.load(open(sys.argv[1]))
count = int(sys.argv[2])
for label, r in m.items():
    print("%-36s %6.2f ms CPU and %6.2f ms wall a file" % (label, r["cpu_ms"] / count, r["wall_ms"] / count))
d = m["the driver (razirava-levels merge)"]
for label in ("true", "true %O %A %B %P", "core_floor %A"):
    print("the driver against %-18s CPU %.2f x, wall %.2f x" % (label + ":", d["cpu_ms"] / m[label]["cpu_ms"],
                                                              d["wall_ms"] / m[label]["wall_ms"]))
print("(goal: at most 3 x a driver that does nothing)")
EOF
# Sanity: the driver merged every file cleanly, git's line merge none.
(cd "$work/repo" && git reset -q --hard start && git -c user.name=bench -c user.email=bench@invalid merge -q --no-edit theirs >/dev/null 2>&1 &&
    echo "driver: clean merge of all $pack files") || echo "driver: the merge did not finish cleanly"
(cd "$work/line" && git reset -q --hard start && ! git -c user.name=bench -c user.email=bench@invalid merge -q --no-edit theirs >/dev/null 2>&1 &&
    echo "line merge: $(git diff --name-only --diff-filter=U | wc -l) files conflicted") || true
