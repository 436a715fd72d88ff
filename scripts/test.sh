#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite;
# then, unless --quick is given, the sanitizer builds and a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$(nproc)")
[ "${1:-}" = "--quick" ] && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
scripts/ci-asan.sh
echo "== ThreadSanitizer =="
scripts/ci-tsan.sh
echo "== Fuzzing =="
scripts/ci-fuzz.sh
