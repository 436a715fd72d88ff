#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own (optimised, hardened,
# stripped) and prints its path: installs only what packaging needs, builds
# just the two programs, in parallel, and packs them. SOURCE_DATE_EPOCH is
# the time of the changelog's newest entry, as Debian's own packages take
# it: the times the package records are then the same in any clone of one
# commit, with or without git installed, and in a copy of the source that is
# no clone, and so is the package, byte for byte. Then runs the
# package checks (scripts/check-package.sh) when lintian, desktop-file-validate
# and appstreamcli are installed (scripts/install-deps.sh installs them);
# NO_CHECKS=1 leaves them out.
#
#   scripts/package.sh                      # build-release/razirava_VERSION_ARCH.deb
#   BUILD_DIR=/tmp/p scripts/package.sh
#   JOBS=4 scripts/package.sh               # at most 4 compilers at once
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -m "${BUILD_DIR:-build-release}")

scripts/install-deps.sh --package

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)}
# Folders the install makes for the package take their modes from the umask.
umask 022

# Neither tests nor benchmarks: then "all", which cpack builds, is just the
# programs. A build folder configured otherwise is configured again. The
# compiler's own linker, GNU ld, whether or not lld is installed (the build
# takes lld where it finds it, and the two lay out the programs differently),
# so that the package is the same on any machine, not only in any clone.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DRAZIRAVA_BUILD_BENCHMARKS=OFF -DRAZIRAVA_LLD=OFF >/dev/null
cmake --build "$build_dir" --target razirava razirava-levels --parallel "${JOBS:-$(nproc)}"

rm -f "$build_dir"/razirava_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
deb=$(ls "$build_dir"/razirava_*.deb)

if [ "${NO_CHECKS:-}" != 1 ]; then
    if command -v lintian >/dev/null && command -v desktop-file-validate >/dev/null &&
        command -v appstreamcli >/dev/null; then
        scripts/check-package.sh --no-rebuild "$build_dir"
    else
        echo "package: lintian, desktop-file-validate or appstreamcli missing, package not checked" \
            "(scripts/install-deps.sh installs them)" >&2
    fi
fi
echo "$deb"
