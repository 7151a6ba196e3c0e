#!/usr/bin/env bash
# Configures and builds Zel into ./build (or $ZEL_BUILD_DIR).
# Extra arguments go to cmake's configure step. ZEL_BUILD_TARGET builds one
# target: zel_program is the program with all it loads and no tests
# (scripts/run.sh); unset, everything is built (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ZEL_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
# A sanitizer build of a JUCE file takes up to 1.5 GB: no more jobs than memory
# holds. ZEL_JOBS sets fewer, for several builds side by side.
jobs=${ZEL_JOBS:-$(nproc)}
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [[ "$avail_kb" -gt 0 ]]; then
  by_memory=$((avail_kb / 1500000))
  if (( by_memory < 1 )); then by_memory=1; fi
  if (( by_memory < jobs )); then jobs=$by_memory; fi
fi
cmake --build "$build" --parallel "$jobs" ${ZEL_BUILD_TARGET:+--target "$ZEL_BUILD_TARGET"}
