#!/usr/bin/env bash
# Sets up the machine, builds Zel and runs every test.
# Extra arguments go to ctest (for example -R Sysmem or -L kernel).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=${ZEL_BUILD_DIR:-build}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@"
