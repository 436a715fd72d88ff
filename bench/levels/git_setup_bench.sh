#!/usr/bin/env bash
# What `razirava-levels git-setup` costs with many patterns, as a shell
# hands them over when a glob like levels/*.txt is left unquoted: one run
# with N new patterns into an empty .gitattributes, and a second run with
# the same N (all already there). Both should grow linearly with N; the
# figures are printed for comparison across N, nothing is asserted.
#
#   bench/levels/git_setup_bench.sh [BUILD_DIR] [N...]
#
# BUILD_DIR defaults to build-release, N to 1000 2000 4000 8000. Needs git.
set -euo pipefail
build=${1:-build-release}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 2000 4000 8000)
tool=$(realpath -m "$build/src/razirava-levels")
[ -x "$tool" ] || { echo "git_setup_bench: no $tool; build the razirava-levels target first" >&2; exit 1; }
command -v git >/dev/null || { echo "git_setup_bench: needs git" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" GIT_CONFIG_NOSYSTEM=1
unset GIT_DIR GIT_WORK_TREE XDG_CONFIG_HOME

seconds() { # the wall-clock seconds COMMAND... takes
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

printf '%8s  %12s  %12s\n' patterns "first run s" "again s"
for n in "${sizes[@]}"; do
    repo="$work/repo-$n"
    git init -q "$repo"
    cd "$repo"
    patterns=()
    for ((i = 0; i < n; i++)); do patterns+=("levels/$i.txt"); done
    first=$(seconds "$tool" git-setup "${patterns[@]}")
    again=$(seconds "$tool" git-setup "${patterns[@]}")
    printf '%8d  %12s  %12s\n' "$n" "$first" "$again"
done
