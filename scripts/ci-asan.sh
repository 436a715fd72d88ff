#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the test suite, all but the end-to-end runs of the real program and
# the package checks, which test no code of ours under the sanitizers.
#
#   scripts/ci-asan.sh               # build in build-asan/
#   BUILD_DIR=/tmp/x scripts/ci-asan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# One locale whatever the caller's (a fresh Debian root has none, a
# translated one changes what the tools print, which the tests read):
# C.UTF-8 comes with Debian's C library, no locales package needed.
export LC_ALL=C.UTF-8
unset LANGUAGE
build_dir=${BUILD_DIR:-build-asan}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DRAZIRAVA_SANITIZE=address,undefined \
    -DRAZIRAVA_BUILD_BENCHMARKS=OFF -DRAZIRAVA_E2E=OFF -DRAZIRAVA_PACKAGE_CHECKS=OFF \
    -DRAZIRAVA_WERROR=${WERROR:-OFF}
cmake --build "$build_dir" --parallel "$(nproc)"
# Qt's own libraries are not instrumented; leaks inside them at exit are theirs to keep.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" -LE no-sanitizer
