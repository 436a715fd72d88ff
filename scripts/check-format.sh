#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format
# says, with Debian 12's clang-format (installed if missing), and prints the
# changes it wants. --fix applies them instead.
#
#   scripts/check-format.sh          # exit status 1 when a file is off
#   scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends clang-format
fi

# The tracked sources; outside a git clone, every such file but the build folders'.
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
    mapfile -d '' files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
off=0
for file in "${files[@]}"; do
    if ! clang-format "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -; then
        off=$((off + 1))
    fi
done
if [ "$off" -ne 0 ]; then
    echo "check-format: $off file(s) not formatted as .clang-format says; scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"
