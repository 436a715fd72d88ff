#!/usr/bin/env bash
# Builds the libFuzzer harnesses under fuzz/ with clang and runs each for a
# short, bounded time (FUZZ_SECONDS, 30 by default). Any sanitizer report or
# broken check stops the run with the crashing input saved in the build folder
# as fuzz_<name>-crash-<hash>. What each harness found interesting is kept in
# the build folder's corpus/<name>/ and picked up again by the next run.
#
#   scripts/ci-fuzz.sh                       # build in build-fuzz/, 30 s each
#   FUZZ_SECONDS=3600 scripts/ci-fuzz.sh     # a longer hunt
#   BUILD_DIR=/tmp/f scripts/ci-fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=$(realpath -m "${BUILD_DIR:-build-fuzz}")
seconds=${FUZZ_SECONDS:-30}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cxx_flags=""
[ "${WERROR:-OFF}" = ON ] && cxx_flags=-Werror
cmake -S fuzz -B "$build_dir" "${generator[@]}" "-DCMAKE_CXX_FLAGS=$cxx_flags" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${CXX:-clang++}
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"

# name and longest input: request heads must reach past the 8 KiB line limit;
# a merge's input is three sets of edits, a few bytes each.
for entry in http_request:20000 level_text:4096 level_merge:1024; do
    name=${entry%%:*}
    max_len=${entry##*:}
    corpus="$build_dir/corpus/$name"
    mkdir -p "$corpus"
    echo "== fuzz_$name for ${seconds}s"
    "$build_dir/fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" \
        -artifact_prefix="$build_dir/fuzz_$name-" -print_final_stats=1 \
        "$corpus" "$root/fuzz/corpus/$name"
done
