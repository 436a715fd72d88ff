#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
# Unless --quick is given, three phases come first, each in a build folder of
# its own beside the main one: the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and a
# short fuzzing run. The main suite comes last, so that its summary closes
# the output.
#
#   scripts/test.sh                  # build/, build-asan/, build-tsan/, build-fuzz/
#   BUILD_DIR=/tmp/b scripts/test.sh # /tmp/b, /tmp/b-asan, /tmp/b-tsan, /tmp/b-fuzz
#   WERROR=ON scripts/test.sh        # warnings fail the builds (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
# One locale whatever the caller's (a fresh Debian root has none, a
# translated one changes what the tools print, which the tests read):
# C.UTF-8 comes with Debian's C library, no locales package needed.
export LC_ALL=C.UTF-8
unset LANGUAGE
build_dir=${BUILD_DIR:-build}
scripts/install-deps.sh
if [ "${1:-}" != "--quick" ]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
    BUILD_DIR=$build_dir-asan scripts/ci-asan.sh
    echo "== ThreadSanitizer =="
    BUILD_DIR=$build_dir-tsan scripts/ci-tsan.sh
    echo "== Fuzzing =="
    BUILD_DIR=$build_dir-fuzz scripts/ci-fuzz.sh
fi
echo "== Test suite =="
BUILD_DIR=$build_dir scripts/build.sh
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)"
