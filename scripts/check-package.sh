#!/usr/bin/env bash
# Checks the Debian package and the install as a distribution and a user
# would, failing on any complaint:
#  - makes the package from a built build folder and runs the checkers a
#    distribution runs on it: lintian (pedantic), desktop-file-validate on the
#    desktop entry and appstreamcli on the AppStream data it installs;
#  - installs that build folder into a temporary prefix, which already holds
#    a share/ folder of someone else's, and uninstalls it with the uninstall
#    target: the prefix must be left exactly as it was;
#  - builds the package twice with scripts/package.sh, from two copies of the
#    source in two folders, as two clones of one commit would be, and compares
#    the two: they must be one and the same file.
#
# The checkers judge a package as Debian builds it, optimised and hardened:
# a Debug build folder has no _FORTIFY_SOURCE (it needs optimisation, and
# lintian says hardening-no-fortify-functions), a sanitizer build no
# hardening at all. From such a folder the package checked is the release
# package scripts/package.sh makes from the same source, in a folder of its
# own (the first of the two builds, when they are made); the install and
# uninstall still take the folder given.
#
#   scripts/check-package.sh build                # all three
#   scripts/check-package.sh --no-rebuild build   # not the two builds (package.sh)
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
# One locale whatever the caller's: appstreamcli's verdict, which is read
# below, is translated. C.UTF-8 comes with Debian's C library.
export LC_ALL=C.UTF-8
unset LANGUAGE
rebuild=1
if [ "${1:-}" = "--no-rebuild" ]; then
    rebuild=0
    shift
fi
build=$(realpath "${1:?usage: check-package.sh [--no-rebuild] BUILD_DIR}")
work=$(mktemp -d)
# The install below writes its manifest into the build folder, where the
# record of a real install from it may be: keep that aside and put it back.
bookkeeping=(install_manifest.txt install_folders.txt)
mkdir "$work/kept"
for file in "${bookkeeping[@]}"; do
    [ -e "$build/$file" ] && cp -p "$build/$file" "$work/kept/"
done
restore() {
    for file in "${bookkeeping[@]}"; do
        rm -f "$build/$file"
        [ -e "$work/kept/$file" ] && cp -p "$work/kept/$file" "$build/"
    done
    rm -rf "$work"
}
trap restore EXIT
# lintian leaves a cache file (mldbm-elf-*) in the temporary folder at every
# run: keep everything the checkers write in the folder removed at exit.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"

# The release package, built by package.sh from a copy of the source in
# $work/NAME as a clone has it (no build folders); its path in debs[NAME],
# or its log's end as a complaint.
declare -A debs
release_package() {
    local source=$work/$1/razirava
    mkdir -p "$source"
    tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$source" -xf -
    # With ccache, a second build takes the first one's objects wherever
    # the compiler's input is the same, paths relative to $work.
    if ! CCACHE_BASEDIR=$work BUILD_DIR=$source/build-release NO_CHECKS=1 bash "$source/scripts/package.sh" \
        >"$work/$1.log" 2>&1; then
        complain "$(tail -n 30 "$work/$1.log")"
        return 1
    fi
    debs[$1]=$(tail -n 1 "$work/$1.log")
}
[ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null && export CMAKE_CXX_COMPILER_LAUNCHER=ccache

complaints=0
complain() {
    echo "$1"
    complaints=$((complaints + 1))
}

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
not_release=
if [ "$(cache_value CMAKE_BUILD_TYPE)" = Debug ]; then
    not_release="a Debug build, without _FORTIFY_SOURCE"
elif [ -n "$(cache_value RAZIRAVA_SANITIZE)" ]; then
    not_release="a sanitizer build, without hardening"
elif [ "$(cache_value RAZIRAVA_HARDENING)" = OFF ]; then
    not_release="a build without hardening"
fi
if [ -n "$not_release" ]; then
    echo "== $build is $not_release: checking the release package of the same source instead"
    if ! release_package one; then
        echo "check-package: the release package could not be built" >&2
        exit 1
    fi
    deb=${debs[one]}
elif ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "check-package: cpack failed" >&2
    exit 1
else
    deb=$(ls "$work"/out/*.deb)
fi
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/^ Package:/,$p'
dpkg-deb --contents "$deb" | awk '{print $6, $7, $8}'

echo "== lintian --pedantic"
# Everything but its advice against running as root (as CI does) counts.
lintian_out=$(lintian --pedantic --display-info --tag-display-limit 0 "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' || true)
if [ -n "$lintian_out" ]; then
    complain "$lintian_out"
fi

dpkg-deb -x "$deb" "$work/root"
for entry in "$work"/root/usr/share/applications/*.desktop; do
    echo "== desktop-file-validate $(basename "$entry")"
    if ! out=$(desktop-file-validate "$entry" 2>&1) || [ -n "$out" ]; then
        complain "$out"
    fi
done
for data in "$work"/root/usr/share/metainfo/*.xml; do
    echo "== appstreamcli validate $(basename "$data")"
    # Exit status 0 allows hints; every remark counts here.
    out=$(appstreamcli validate --pedantic --no-net "$data" 2>&1) || true
    if grep -qE '^[EWIP]:' <<<"$out" || ! grep -q 'Validation was successful' <<<"$out"; then
        complain "$out"
    fi
done

echo "== install into a temporary prefix, then uninstall"
prefix=$work/prefix
mkdir -p "$prefix/share/doc/someone-else"
touch "$prefix/share/doc/someone-else/README"
(cd "$prefix" && find . | sort) >"$work/before.txt"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    complain "$(cat "$work/install.log")"
elif ! cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
    complain "$(cat "$work/uninstall.log")"
elif ! left=$(cd "$prefix" && find . | sort | diff "$work/before.txt" -); then
    complain "the uninstall left the prefix other than it was before the install:
$left"
else
    echo "$(grep -c '^-- Removing ' "$work/uninstall.log") files and folders removed, the rest as before"
fi

if [ "$rebuild" = 1 ]; then
    echo "== reproducible: two builds of the package from two copies of the source"
    for copy in one two; do
        [ -n "${debs[$copy]:-}" ] || release_package "$copy" || true
    done
    if [ ${#debs[@]} -eq 2 ]; then
        sha256sum "${debs[one]}" "${debs[two]}" | sed "s|$work/||"
        if [ "$(sha256sum <"${debs[one]}")" != "$(sha256sum <"${debs[two]}")" ]; then
            complain "the two builds of one source made different packages"
            command -v diffoscope >/dev/null && diffoscope "${debs[one]}" "${debs[two]}" | head -n 60
        fi
    fi
fi

if [ "$complaints" -ne 0 ]; then
    echo "check-package: $complaints checker(s) complained" >&2
    exit 1
fi
echo "check-package: no complaints"
