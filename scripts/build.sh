#!/usr/bin/env bash
# Configures and builds Zel into ./build (or $ZEL_BUILD_DIR).
# Extra arguments go to cmake's configure step; ZEL_BUILD_TARGET builds one target.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ZEL_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${ZEL_BUILD_TARGET:+--target "$ZEL_BUILD_TARGET"}
