#!/usr/bin/env bash
# Builds the editor and its tests for 64-bit Windows with MinGW-w64, runs the
# whole test suite under Wine, makes the NSIS installer and checks it under
# Wine as a user's machine would (packaging/windows/check_installer.sh).
# Everything lands in build-win/.
#
# RAZIRAVA_WIN_TOOLCHAINS: the folder holding qt6-mingw-6.4.2.tar.xz, the Qt
# for MinGW-w64 built from Debian's own sources (default ../shared/toolchains,
# beside the project). It is only read: the archive is unpacked into build-win/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Wine names the files of the Unix file system in the locale's character set:
# without a locale (a fresh Debian root has no LANG) it cannot make a file
# whose name is not ASCII, and another caller's locale would make another
# run. C.UTF-8 comes with Debian's C library, no locales package needed.
export LC_ALL=C.UTF-8
unset LANGUAGE

packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools cmake ninja-build xz-utils
    wine wine64 nsis
    xvfb xauth xdotool curl imagemagick iproute2 binutils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

toolchains=${RAZIRAVA_WIN_TOOLCHAINS:-../shared/toolchains}
archive=$toolchains/qt6-mingw-6.4.2.tar.xz
if [ ! -f "$archive" ]; then
    echo "windows.sh: no Qt for MinGW-w64 at $archive" >&2
    echo "windows.sh: set RAZIRAVA_WIN_TOOLCHAINS to the folder that holds qt6-mingw-6.4.2.tar.xz" >&2
    exit 1
fi

out=$root/build-win
# Wine keeps its server's sockets in a folder of TMPDIR and leaves it there
# when the server ends; a private folder that goes when this script ends
# keeps the caller's TMPDIR as it was.
wine_tmp=$(mktemp -d)
trap 'rm -rf "$wine_tmp"' EXIT
export TMPDIR=$wine_tmp
qt=$out/qt6-mingw
build=$out/build
jobs=${JOBS:-$(nproc)}
# Without the 'wine' package's launcher, its 64-bit loader runs the 64-bit programs alike.
WINE=${WINE:-$(command -v wine || echo /usr/lib/wine/wine64)}
WINESERVER=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
export WINE WINESERVER WINEDEBUG=-all
# No Mono or Gecko prompts while a prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

timings=()
started=$SECONDS
timed() { timings+=("$(printf '%-34s %4d s' "$1" $((SECONDS - started)))"); started=$SECONDS; }

# Runs a command in a network namespace of its own with only loopback up, so
# the tests and the installed editor may take port 8000 whatever else runs.
in_private_network() {
    local flags=(--net)
    [ "$(id -u)" -eq 0 ] || flags+=(--map-root-user)
    unshare "${flags[@]}" bash -c 'ip link set lo up && exec "$@"' _ "$@"
}

# A Wine prefix of our own; Wine makes its sockets in the wineserver, which
# must therefore start inside the namespace, not be left running outside.
new_prefix() {
    export WINEPREFIX=$1
    [ -f "$WINEPREFIX/system.reg" ] || "$WINE" wineboot -i >/dev/null 2>&1
    "$WINESERVER" -w
}

echo "== Qt for MinGW-w64 =="
mkdir -p "$out"
if [ ! -f "$qt/.unpacked" ] || [ "$archive" -nt "$qt/.unpacked" ]; then
    rm -rf "$qt"
    tar -xJf "$archive" -C "$out"
    touch "$qt/.unpacked"
fi
timed "unpack the toolchain"

echo "== Build for 64-bit Windows =="
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_PREFIX_PATH="$qt" \
    -DRAZIRAVA_E2E=OFF -DRAZIRAVA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
timed "configure and build"

echo "== Test suite under Wine =="
new_prefix "$out/wine-tests"
timed "Wine prefix for the tests"
# Wine passes on WINE-prefixed variables without the prefix, and no QT_ ones.
in_private_network env -u DISPLAY WINEQT_QPA_PLATFORM=offscreen bash -c '
    cd "$1"; ctest --output-on-failure --parallel "$2"; status=$?; "$WINESERVER" -k; exit $status' _ "$build" "$jobs"
timed "test suite under Wine"

echo "== Installer =="
rm -f "$build"/razirava-*-win64.exe
(cd "$build" && cpack -G NSIS)
installer=$(ls "$build"/razirava-*-win64.exe)
timed "NSIS installer"

echo "== Installed editor under Wine =="
# A fresh prefix each time: a machine that never had the editor.
rm -rf "$out/wine-install"
new_prefix "$out/wine-install"
timed "fresh Wine prefix"
in_private_network xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    bash packaging/windows/check_installer.sh "$installer" "$out/installed-editor.png"
timed "installer check under Wine"

echo "== Windows build =="
printf '%s\n' "${timings[@]}"
echo "installer: $installer ($(($(stat -c %s "$installer") / 1024)) KiB)"
