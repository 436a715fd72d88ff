# What the call and merge benchmarks share, sourced by them: the programs
# they time, checked to be there, a scratch folder removed at exit, and the
# edit that gives a level a bar.
#
#   bench_programs NAME BUILD_DIR   # sets $tool and $floor, or exits
#   bench_scratch                   # makes $work, removes it at exit, cd's into it
#   edit FILE X Y                   # a bar on the empty cell (X, Y) of FILE

bench_programs() {
    local name=$1 build=$2 program
    tool=$(realpath -m "$build/src/razirava-levels")
    floor=$(realpath -m "$build/bench/core_floor")
    for program in "$tool" "$floor"; do
        [ -x "$program" ] || { echo "$name: no $program; build razirava-levels and core_floor first" >&2; exit 1; }
    done
    for program in git python3; do
        command -v "$program" >/dev/null || { echo "$name: needs $program" >&2; exit 1; }
    done
}

bench_scratch() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cd "$work"
}

edit() {
    python3 - "$@" <<'PY'
import sys
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = open(path, newline="").read().split("\n")
assert lines[y][x] == " "
lines[y] = lines[y][:x] + "-" + lines[y][x + 1:]
open(path, "w", newline="").write("\n".join(lines))
PY
}
