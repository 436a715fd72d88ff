#!/usr/bin/env bash
# Builds the project with ThreadSanitizer in a build folder of its own and
# runs the tests that exercise threads (ctest label "threads"). Reports inside
# Qt's own libraries, which are not instrumented, are suppressed by
# tests/tsan.supp; any report in our code fails the run.
#
#   scripts/ci-tsan.sh            # build in build-tsan/
#   BUILD_DIR=/tmp/x scripts/ci-tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${BUILD_DIR:-build-tsan}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build_dir" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=${CXX:-clang++} \
    -DRAZIRAVA_SANITIZE=thread \
    -DRAZIRAVA_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
cd "$build_dir"
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest -L threads --output-on-failure
