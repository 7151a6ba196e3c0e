#!/usr/bin/env bash
# Instructions per hop of outlet delivery: each case of zel_outlet_bench runs
# under callgrind at two iteration counts, and the difference of the totals,
# divided by the extra hops, leaves out start-up and set-up. Typed dispatch
# (zel_typedmess_bench beside it) is counted per call the same way, and a
# list of 8 through unpack and pack (zel_message_objects_bench) per list.
# The cold proxy inlet and the list of 8 are also split by function, so
# that the benchmark's driver and receiver stand apart from the hop.
# Small counts leave some of the harness's own work in the difference (some
# 5,000 instructions between runs of 20 and 120 iterations: 6 a receiver of
# a fan-out to 8), so the counts are 1,000 and 6,000 unless IR_LOW and
# IR_HIGH say otherwise.
#   bench/ir_per_hop.sh [path to zel_outlet_bench]
set -euo pipefail
bench=${1:-build/bench/zel_outlet_bench}
dispatch=$(dirname "$bench")/zel_typedmess_bench
messages=$(dirname "$bench")/zel_message_objects_bench
low=${IR_LOW:-1000}
high=${IR_HIGH:-6000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Callgrind's record of one run of the benchmark matching the filter, in
# $work/out.
record() {
  ZEL_BENCH_ITERATIONS=$2 valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    "$bench" --benchmark_filter="$1/iterations:$2\$" >"$work/log" 2>&1
  grep -q "$1/iterations:$2" "$work/log" || { echo "no benchmark matches $1" >&2; exit 1; }
}

# Total instructions of one run of the benchmark matching the filter.
total() {
  record "$1" "$2"
  awk '/^summary:/ {print $2}' "$work/out"
}

# Instructions per hop of each function's own code, for the case given, so
# that the driver's and the receiver's shares stand apart from the hop's.
# Lines: function, instructions per hop (0.5 and more).
by_function() {
  record "$1" "$low"
  callgrind_annotate --threshold=100 "$work/out" >"$work/low"
  record "$1" "$high"
  callgrind_annotate --threshold=100 "$work/out" >"$work/high"
  awk -v d="$(( (high - low) * $2 ))" '
    match($0, /^ *[0-9,]+ \([^)]*\) +/) {
      n = substr($0, 1, RLENGTH); gsub(/[ ,]|\(.*/, "", n)
      f = substr($0, RLENGTH + 1); sub(/ \[.*/, "", f); sub(/^\?\?\?:/, "", f)
      if (FILENAME ~ /low$/) a[f] = n; else b[f] = n
    }
    END { for (f in b) if ((b[f] - a[f]) / d >= 0.5) printf "  %8.1f Ir  %s\n", (b[f] - a[f]) / d, substr(f, 1, 90) }
  ' "$work/low" "$work/high" | sort -rn
}

# name, filter, hops per benchmark iteration
count() {
while IFS='|' read -r name filter hops; do
  a=$(total "$filter" "$low")
  b=$(total "$filter" "$high")
  awk -v n="$name" -v a="$a" -v b="$b" -v h="$hops" -v d="$((high - low))" \
    'BEGIN { printf "%-34s %8.1f Ir\n", n, (b - a) / (d * h) }'
done
}

count <<'CASES'
typed chain hop|^Chain/typed:1|100
typed chain hop, inline sender|^InlineChain|100
typed chain hop, sending last|^LastSendChain|100
untyped chain hop|^Chain/typed:0|100
list of 8 atoms|^List8|1
counter loop turn (3 calls)|^CounterLoop|100
fan-out 1->8 per receiver|^FanOut/8/typed:1|8
fan-out 1->64 per receiver|^FanOut/64/typed:1|64
untyped fan-out 1->64 per receiver|^FanOut/64/typed:0|64
inlet hop|^InletHop/proxy:0|1
proxy inlet hop|^InletHop/proxy:1|1
value into a cold inlet|^ColdInlet/proxy:0|100
value into a cold proxy inlet|^ColdInlet/proxy:1|100
CASES

echo "value into a cold proxy inlet, by function:"
by_function '^ColdInlet/proxy:1' 100

if [[ -x "$messages" ]]; then
  outlets=$bench
  bench=$messages
  count <<'CASES'
list of 8 through unpack and pack|^UnpackPack8/pack:1|1
CASES
  echo "list of 8 through unpack and pack, by function:"
  by_function '^UnpackPack8/pack:1' 1
  bench=$outlets
fi

if [[ -x "$dispatch" ]]; then
  bench=$dispatch
  count <<'CASES'
typedmess, no argument|^BM_Typedmess/args:0/methods:8|1
typedmess, 3 arguments|^BM_Typedmess/args:3/methods:8|1
typedmess, 7 arguments|^BM_Typedmess/args:7/methods:8|1
typedmess, 3 arguments, hashed|^BM_Typedmess/args:3/methods:40|1
object_method by selector|^BM_ObjectMethodBySelector/methods:8|1
CASES
fi
