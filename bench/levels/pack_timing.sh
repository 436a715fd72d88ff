# Sourced by the level-pack benchmarks after they set `build`, `count` and
# `bench` (the script's name, for messages): finds the tool as `tool`, makes
# a generated pack of `count` files in a temporary folder that goes when the
# script ends, enters it and lists its files in `files`; and gives the timing
# helpers.
tool=$(realpath -m "$build/src/razirava-levels")
[ -x "$tool" ] || { echo "$bench: no $tool; build the razirava-levels target first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$(dirname "${BASH_SOURCE[0]}")/make_pack.py" "$work/pack" "$count"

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
