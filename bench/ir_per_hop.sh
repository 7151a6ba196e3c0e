#!/usr/bin/env bash
# Instructions per hop of outlet delivery: each case of zel_outlet_bench runs
# under callgrind at two iteration counts, and the difference of the totals,
# divided by the extra hops, leaves out start-up and set-up. Typed dispatch
# (zel_typedmess_bench beside it) is counted per call the same way.
#   bench/ir_per_hop.sh [path to zel_outlet_bench]
set -euo pipefail
bench=${1:-build/bench/zel_outlet_bench}
dispatch=$(dirname "$bench")/zel_typedmess_bench
low=${IR_LOW:-20}
high=${IR_HIGH:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Total instructions of one run of the benchmark matching the filter.
total() {
  ZEL_BENCH_ITERATIONS=$2 valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    "$bench" --benchmark_filter="$1/iterations:$2\$" >"$work/log" 2>&1
  grep -q "$1/iterations:$2" "$work/log" || { echo "no benchmark matches $1" >&2; exit 1; }
  awk '/^summary:/ {print $2}' "$work/out"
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
untyped chain hop|^Chain/typed:0|100
list of 8 atoms|^List8|1
counter loop turn (3 calls)|^CounterLoop|100
fan-out 1->64 per receiver|^FanOut/64/typed:1|64
untyped fan-out 1->64 per receiver|^FanOut/64/typed:0|64
inlet hop|^InletHop/proxy:0|1
proxy inlet hop|^InletHop/proxy:1|1
value into a cold inlet|^ColdInlet/proxy:0|100
value into a cold proxy inlet|^ColdInlet/proxy:1|100
CASES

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
