#!/usr/bin/env bash
# Sets up a fresh machine, builds the editor and launches it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/src/razirava
