#!/usr/bin/env bash
# What git pays for razirava-levels as its merge driver and textconv: git
# starts the tool once per file it merges and once per file version it
# shows, so a whole process, start-up included, is the cost of a call.
#
# 1. One level, as whole processes in one hyperfine run: `git merge-file` on
#    three versions of a level, `razirava-levels merge` on the same three,
#    the textconv on one of them, `razirava-levels --version` (the program's
#    start alone) and core_floor (any Qt Core program's). Two pairs of edits:
#    cells in different rows, which both merge cleanly, and two cells of one
#    row, which git's line merge reports as a conflict. Prints the CPU time
#    per call (user + system) and its ratio to git merge-file's (goal: at
#    most 3).
# 2. A whole pack: a repository of PACK levels, each changed on two branches
#    in different cells of one row, merged with `git merge` through the
#    driver that `razirava-levels git-setup` registers, and through git's own
#    line merge in a clone without it (which leaves every file conflicted).
#    Prints the CPU time of the whole merge and per file.
#
#   bench/levels/git_bench.sh [BUILD_DIR] [RUNS] [PACK] [PACK_RUNS]
#
# BUILD_DIR defaults to build-release, RUNS to 300, PACK to 500 and
# PACK_RUNS to 5. Needs hyperfine, git and python3. Commands the tool does
# not have yet are left out, saying so.
set -euo pipefail
build=${1:-build-release}
runs=${2:-300}
pack=${3:-500}
pack_runs=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
tool=$(realpath -m "$build/src/razirava-levels")
floor=$(realpath -m "$build/bench/core_floor")
[ -x "$tool" ] || { echo "git_bench: no $tool; build the razirava-levels target first" >&2; exit 1; }
for program in hyperfine git python3; do
    command -v "$program" >/dev/null || { echo "git_bench: needs $program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Does the tool have this command? (An unknown one is a usage error, 2.)
has_command() { "$tool" "$1" --help >/dev/null 2>&1; }

# The textconv as git-setup registers it, else as `diff --help` names it.
textconv=()
if has_command diff; then
    if "$tool" diff --help 2>/dev/null | grep -q -- '--textconv'; then
        textconv=("$tool" diff --textconv)
    fi
fi

# CPU time per call (user + system, ms) of each command of a hyperfine
# JSON export, and its ratio to the first.
# The commands are shown with short names for the programs and files.
report() {
    python3 - "$1" "$work/" "$tool" "$floor" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["user"] + results[0]["system"]
print("%-66s %7s %7s %7s %6s" % ("command", "CPU ms", "user", "system", "ratio"))
for r in results:
    cpu = r["user"] + r["system"]
    name = r["command"].replace(sys.argv[3], "razirava-levels").replace(sys.argv[4], "core_floor")
    name = name.replace(sys.argv[2], "")
    print("%-66s %7.2f %7.2f %7.2f %5.2fx" % (name, cpu * 1e3, r["user"] * 1e3, r["system"] * 1e3, cpu / base))
EOF
}

# Three versions of one generated level: ours and theirs each put a bar on
# an empty cell of the top rows, in different rows or in the same one.
python3 "$here/make_pack.py" "$work/one" 1 sound >/dev/null
edit() { # FILE X Y
    python3 - "$@" <<'EOF'
import sys
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = open(path, newline="").read().split("\n")
assert lines[y][x] == " "
lines[y] = lines[y][:x] + "-" + lines[y][x + 1:]
open(path, "w", newline="").write("\n".join(lines))
EOF
}
for pair in apart:3:1:20:2 row:3:1:20:1; do
    IFS=: read -r name ox oy tx ty <<<"$pair"
    mkdir "$name"
    cp one/level00000.txt "$name/base.txt"
    cp one/level00000.txt "$name/ours.txt"
    cp one/level00000.txt "$name/theirs.txt"
    edit "$name/ours.txt" "$ox" "$oy"
    edit "$name/theirs.txt" "$tx" "$ty"
done

echo "== one level: CPU time per call, $runs runs each (load $(cut -d' ' -f1-3 /proc/loadavg))"
for name in apart row; do
    d=$work/$name
    commands=("git merge-file -p $d/ours.txt $d/base.txt $d/theirs.txt")
    if has_command merge; then
        commands+=("$tool merge $d/base.txt $d/ours.txt $d/theirs.txt -o -")
    else
        echo "(no merge command yet: left out)"
    fi
    if [ "$name" = apart ]; then
        if [ ${#textconv[@]} -gt 0 ]; then
            commands+=("${textconv[*]} $d/ours.txt")
        else
            echo "(no textconv yet: left out)"
        fi
        commands+=("$tool --version")
        [ -x "$floor" ] && commands+=("$floor $d/ours.txt")
    fi
    echo "-- edits in $( [ "$name" = apart ] && echo "different rows" || echo "one row (git: a conflict)")"
    # -N: no shell between hyperfine and the program; -i: git merge-file
    # and merge exit 1 for a conflict.
    hyperfine -N -i -w 20 -r "$runs" --export-json "$work/$name.json" "${commands[@]}" >/dev/null 2>&1
    report "$work/$name.json"
done

if ! has_command git-setup || ! has_command merge; then
    echo "== pack: no git-setup or merge command yet: left out"
    exit 0
fi

# The pack's repository: PACK levels on main, each given a bar in one row
# on branch ours and another in the same row on branch theirs.
echo "== pack: $pack levels changed on both branches, $pack_runs runs each"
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
hyperfine -N -i -w 1 -r "$pack_runs" --export-json "$work/pack.json" \
    --prepare "$(reset_in "$work/repo")" "$(merge_in "$work/repo")" \
    --prepare "$(reset_in "$work/line")" "$(merge_in "$work/line")" \
    --prepare "$(reset_in "$work/line")" "$(merge_in "$work/line" "-c merge.razirava.driver=true")" >/dev/null 2>&1
python3 - "$work/pack.json" "$pack" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
count = int(sys.argv[2])
labels = ("driver (razirava-levels merge)", "git's line merge", "a driver that does nothing (true)")
for label, r in zip(labels, results):
    cpu = r["user"] + r["system"]
    print("%-34s %8.0f ms CPU (%6.2f ms a file), %8.0f ms wall" % (label, cpu * 1e3, cpu * 1e3 / count, r["mean"] * 1e3))
d, l, t = [r["user"] + r["system"] for r in results]
print("ratio: %.1fx git's line merge; %.2fx a driver that does nothing" % (d / l, d / t))
EOF
# Sanity: the driver merged every file cleanly, git's line merge none.
(cd "$work/repo" && git reset -q --hard start && git -c user.name=bench -c user.email=bench@invalid merge -q --no-edit theirs >/dev/null 2>&1 &&
    echo "driver: clean merge of all $pack files") || echo "driver: the merge did not finish cleanly"
(cd "$work/line" && git reset -q --hard start && ! git -c user.name=bench -c user.email=bench@invalid merge -q --no-edit theirs >/dev/null 2>&1 &&
    echo "line merge: $(git diff --name-only --diff-filter=U | wc -l) files conflicted") || true
