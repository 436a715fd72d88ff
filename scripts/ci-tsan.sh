#!/usr/bin/env bash
# Builds the project with ThreadSanitizer in a build folder of its own and
# runs the tests that exercise threads (ctest label "threads"), building only
# those. Reports inside Qt's own libraries, which are not instrumented, are
# suppressed by tests/tsan.supp, which names functions: ThreadSanitizer needs
# llvm-symbolizer to read those names from the stacks. Any report in our code
# fails the run.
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
    -DRAZIRAVA_BUILD_BENCHMARKS=OFF -DRAZIRAVA_E2E=OFF -DRAZIRAVA_PACKAGE_CHECKS=OFF \
    -DRAZIRAVA_WERROR=${WERROR:-OFF}
cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}" --target test_level_server test_consistent_read

symbolizer=$(command -v llvm-symbolizer || ls /usr/lib/llvm-*/bin/llvm-symbolizer 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$symbolizer" ]; then
    echo "ci-tsan: llvm-symbolizer is missing (Debian package llvm-14); without it the suppressions cannot match" >&2
    exit 1
fi
cd "$build_dir"
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp external_symbolizer_path=$symbolizer halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
ctest -L threads --output-on-failure
