#!/usr/bin/env bash
# Opens each document in a copy of the program of a build (a sanitizer build
# in CI), lets it start and paint, ends it with SIGTERM as a session manager
# would, and fails when the program crashed, did not end, ended with an
# error status or its standard error carries a sanitizer's report.
#   scripts/run-documents.sh BUILD_DIR DOCUMENT...
set -euo pipefail
build=$1
shift
program="$build/bin/Zel"
[[ -x "$program" ]] || { echo "no program at $program" >&2; exit 1; }

exe=$(realpath "$program")
# The program's process of this run: its executable, with this run's HOME.
program_pid() {
  local p
  for p in /proc/[0-9]*; do
    [[ "$(readlink "$p/exe" 2>/dev/null)" == "$exe" ]] || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "HOME=$1" && { basename "$p"; return; }
  done
}

# One run of a document; its folder is left in $root, the exit status in
# $status, and $hung set when it did not end after SIGTERM.
run_once() {
  local document=$1 runner pid
  root=$(mktemp -d)
  local home="$root/home"
  mkdir -p "$home" "$root/run"
  chmod 700 "$root/run"
  log="$home/data/Tarvo/Zel 8/Logs/Zel.log"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$root/run" TMPDIR="$root" \
    xvfb-run -a -s "-screen 0 1440x900x24" "$program" "$(realpath "$document")" >"$root/out.txt" 2>"$root/err.txt" &
  runner=$!
  # Started once the start-up is logged; then a few seconds to load and paint.
  for _ in $(seq 1 240); do
    grep -q -- "<- zel_startup: " "$log" 2>/dev/null && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.5
  done
  sleep 4
  pid=$(program_pid "$home")
  [[ -n "$pid" ]] && kill -TERM "$pid" 2>/dev/null || true
  status=0
  hung=0
  for _ in $(seq 1 120); do
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$runner" 2>/dev/null; then
    hung=1
    [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$runner" || status=$?
}

report_failure() {
  echo "document $1 FAILED (status $status):"
  # A failure without a sanitizer's report shows the end of what it said.
  if grep -qE "ERROR: |runtime error:|leak of" "$root/err.txt"; then
    grep -A40 -m6 -E "ERROR: |runtime error:|leak of" "$root/err.txt" | head -300 || true
  else
    grep -v "LeakedObjectDetector\|Leaked objects detected" "$root/err.txt" | tail -40 || true
    tail -20 "$log" 2>/dev/null || true
  fi
}

sanitizer_report() { grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$root/err.txt"; }

keep_or_remove() { [[ -n "${ZEL_KEEP_RUNS:-}" ]] && echo "kept $root" || rm -rf "$root"; }

failed=0
for document in "$@"; do
  name=$(basename "$document")
  for try in 1 2; do
    run_once "$document"
    if (( hung )); then
      echo "document $name: the program did not end after SIGTERM"
      failed=1
    elif sanitizer_report; then
      report_failure "$name"
      failed=1
    elif [[ $status -ne 0 ]]; then
      report_failure "$name"
      # An error status with no report of the program's own can come from
      # around it (the X server not starting, the leak checker unable to
      # stop the threads): the document runs once more.
      if (( try == 1 )); then
        keep_or_remove
        echo "document $name: running it once more"
        continue
      fi
      failed=1
    elif (( try == 2 )); then
      echo "document $name: ok the second time"
    else
      echo "document $name: ok"
    fi
    break
  done
  keep_or_remove
done
exit $failed
