#!/usr/bin/env bash
# Starts build/bin/Zel on a patcher under an X server of its own, from a
# fresh home, waits until the patcher's window is drawn and writes the
# screen as a PNG.
#   scripts/screenshot.sh EXAMPLE OUT.png
# ZEL_BUILD_DIR picks another build; ZEL_SCREENSHOT_SETTLE is how long to
# let the window paint once it shows (seconds, default 3).
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 EXAMPLE OUT.png" >&2
  exit 2
fi
document=$(realpath "$1")
out=$2
root_dir=$(cd "$(dirname "$0")/.." && pwd)
program="$root_dir/${ZEL_BUILD_DIR:-build}/bin/Zel"
[[ -x "$program" ]] || { echo "no program at $program (run scripts/build.sh)" >&2; exit 1; }
[[ -f "$document" ]] || { echo "no document $1" >&2; exit 1; }

work=$(mktemp -d)
server=""
zel=""
cleanup() {
  [[ -n "$zel" ]] && kill -TERM "$zel" 2>/dev/null && { timeout 20 tail --pid="$zel" -f /dev/null || kill -KILL "$zel" 2>/dev/null; }
  [[ -n "$server" ]] && kill -TERM "$server" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server tells its display number itself: several runs never race.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1440x900x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
read -r -t 30 number <"$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

home="$work/home"
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
  XDG_RUNTIME_DIR="$work/run" TMPDIR="$work" \
  "$program" "$document" >"$work/out.txt" 2>"$work/err.txt" &
zel=$!

# The patcher's window carries the document's name in its title.
name=$(basename "$document")
shown=0
for _ in $(seq 1 120); do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$name"; then shown=1; break; fi
  kill -0 "$zel" 2>/dev/null || break
  sleep 0.5
done
if (( ! shown )); then
  echo "the window of $name did not show" >&2
  tail -20 "$work/err.txt" >&2 || true
  exit 1
fi
sleep "${ZEL_SCREENSHOT_SETTLE:-3}"
import -window root -trim +repage "$out"
echo "wrote $out"
