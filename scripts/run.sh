#!/usr/bin/env bash
# Sets up the machine, builds Zel and starts it. Arguments go to Zel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/bin/Zel "$@"
