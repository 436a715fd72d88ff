#!/usr/bin/env bash
# Makes the Debian package from a built build folder and runs the checkers a
# distribution runs on it: lintian (pedantic), desktop-file-validate on the
# desktop entry and appstreamcli on the AppStream data it installs. Fails on
# any complaint; packaging/lintian-overrides holds the ones we answer, each
# with its reason.
#
#   scripts/check-package.sh build
set -euo pipefail
build=$(realpath "${1:?usage: check-package.sh BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# lintian leaves a cache file (mldbm-elf-*) in the temporary folder at every
# run: keep everything the checkers write in the folder removed at exit.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "check-package: cpack failed" >&2
    exit 1
fi
deb=$(ls "$work"/out/*.deb)
echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/^ Package:/,$p'
dpkg-deb --contents "$deb" | awk '{print $6, $7, $8}'

complaints=0
complain() {
    echo "$1"
    complaints=$((complaints + 1))
}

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

if [ "$complaints" -ne 0 ]; then
    echo "check-package: $complaints checker(s) complained" >&2
    exit 1
fi
echo "check-package: no complaints"
