#!/usr/bin/env bash
# Installs the Debian packages that are missing, with apt-get.
#
#   scripts/install-deps.sh             # everything the tests need (scripts/test.sh)
#   scripts/install-deps.sh --run       # only what building and running the editor needs
#   scripts/install-deps.sh --package   # only what building the Debian package needs
#   scripts/install-deps.sh --screenshot  # only what scripts/screenshot.sh runs
set -euo pipefail

# Building the programs.
build_packages=(
    g++ cmake make
    qt6-base-dev qt6-base-dev-tools libgl-dev
)
# Running the editor: qt6-wayland lets it run on a Wayland session natively,
# sharp at any scale, instead of through XWayland, which smooths the window
# when it scales it.
run_packages=(qt6-wayland)
# Packing: dpkg-shlibdeps (in dpkg-dev) finds the package's dependencies,
# with file to tell which installed files are programs.
package_packages=(dpkg-dev file)
# The tests on top: a virtual X display and the tools that drive the real
# program end to end, and Weston's headless compositor (with its screenshot
# client) for the native Wayland run; clang for ThreadSanitizer and libFuzzer, with
# llvm-symbolizer (in llvm-14), without which the sanitizers cannot name the
# functions their suppression files list; the distribution's checkers for the
# Debian package; lld, which links the many test programs several times
# faster than GNU ld (the build uses it wherever it is installed);
# clang-format for the formatting check; and git, which the level merge
# commands' tests run in repositories of their own; and chromium, which the
# tests of `razirava-levels review` run headless to load the page it writes
# (that its pictures decode, that it runs nothing and fetches nothing).
test_packages=(
    xvfb xauth xdotool curl weston git chromium
    clang libclang-rt-14-dev llvm-14 lld clang-format
    lintian desktop-file-utils appstream
)
# Retaking the screenshot: a virtual X display, xdotool to drive File ›
# Open…, curl to ask the editor what it serves, ImageMagick's import to
# capture the window.
screenshot_packages=(xvfb xauth xdotool curl imagemagick)

case "${1:-}" in
    --run) packages=("${build_packages[@]}" "${run_packages[@]}") ;;
    --package) packages=("${build_packages[@]}" "${package_packages[@]}") ;;
    --screenshot) packages=("${screenshot_packages[@]}") ;;
    "") packages=("${build_packages[@]}" "${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [--run | --package | --screenshot]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Microsoft's SARIF validator, which the test of `check --format sarif` runs
# when it is there (and skips, saying so, when not); it comes from npm, so a
# system without npm, or an npm that cannot reach its registry, goes without.
if [ -z "${1:-}" ] && ! command -v sarif-multitool >/dev/null; then
    if command -v npm >/dev/null; then
        $sudo npm install -g @microsoft/sarif-multitool \
            || echo "install-deps: sarif-multitool could not be installed; the SARIF validation test will be skipped" >&2
    else
        echo "install-deps: no npm; the SARIF validation test will be skipped" >&2
    fi
fi
