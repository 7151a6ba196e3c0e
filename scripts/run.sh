#!/usr/bin/env bash
# Sets up the machine, builds Zel and starts it on the example patcher (or on
# the files given as arguments). Zel runs until it is asked to quit (Ctrl-C,
# SIGTERM, or "zel quit;"). Without a display it runs under its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only what the program loads: no test, benchmark or fuzz program.
ZEL_BUILD_TARGET=zel_program bash scripts/build.sh
if [ "$#" -eq 0 ]; then set -- examples/hello.zelpat; fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1440x900x24" ./build/bin/Zel "$@"
fi
exec ./build/bin/Zel "$@"
