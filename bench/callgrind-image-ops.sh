#!/bin/sh
# Host instructions per MiB of the processor-driven Program, Verify and Read: callgrind
# counts the engine's operation alone (set-up and the chips' initial state left out)
# over the image_op_bench's three runs of two 4-block windows (3 x 1.03 MiB). By hand
# only, never in CI.
#
#   bench/callgrind-image-ops.sh [BENCH]   BENCH default build/bench/bench/image_op_bench
#   (configure: cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DNANDALG_BENCH=ON)
set -eu
bench=${1:-build/bench/bench/image_op_bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for op in Program Verify Read; do
  valgrind --tool=callgrind --callgrind-out-file="$work/$op.out" "--toggle-collect=StdNand::$op(ImagePageInfo&)" \
    "$bench" --benchmark_filter="BM_ImageOp/$op" >/dev/null 2>"$work/$op.err"
  ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$op.err")
  awk -v op="$op" -v ir="$ir" 'BEGIN { printf "%-8s %6.0f M instructions per MiB\n", op, ir / 3.09375 / 1e6 }'
done
