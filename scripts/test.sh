#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
# Unless --quick is given, the sanitizer builds and a short fuzzing run come
# first, so that the suite's own summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if [ "${1:-}" != "--quick" ]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
    scripts/ci-asan.sh
    echo "== ThreadSanitizer =="
    scripts/ci-tsan.sh
    echo "== Fuzzing =="
    scripts/ci-fuzz.sh
fi
echo "== Test suite =="
scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)"
