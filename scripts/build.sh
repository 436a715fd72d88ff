#!/usr/bin/env bash
# Configures and builds everything, tests included, into build/ (or the folder
# given as $BUILD_DIR). Arguments go to CMake's configure step; WERROR=ON
# turns warnings into errors, as CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DBUILD_TESTING=ON -DRAZIRAVA_BUILD_BENCHMARKS=ON -DRAZIRAVA_WERROR=${WERROR:-OFF} "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
