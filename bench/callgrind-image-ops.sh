#!/bin/sh
# Host instructions per MiB of Program, Verify and Read on each image path: callgrind
# counts the engine's operation alone (set-up, the chips' initial state and any Program a
# Verify needs first left out). Processor-driven and state machine: image_op_bench's
# three runs of two 4-block windows (3 x 1.03 MiB); stream-fed: stream_bench's one pass
# of eight blocks (1.03 MiB). By hand only, never in CI.
#
#   bench/callgrind-image-ops.sh [BENCH_DIR]   default build/bench/bench
#   (configure: cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DNANDALG_BENCH=ON)
set -eu
dir=${1:-build/bench/bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# path, operation, benchmark program, filter, MiB counted
while read -r path op bench filter mib; do
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "--toggle-collect=StdNand::$op(ImagePageInfo&)" \
    "$dir/$bench" --benchmark_filter="$filter" >/dev/null 2>"$work/err"
  ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err")
  awk -v path="$path" -v op="$op" -v ir="$ir" -v mib="$mib" \
    'BEGIN { printf "%-16s %-8s %6.0f M instructions per MiB\n", path, op, ir / mib / 1e6 }'
done <<TABLE
processor Program image_op_bench BM_ImageOp/Program 3.09375
processor Verify image_op_bench BM_ImageOp/Verify 3.09375
processor Read image_op_bench BM_ImageOp/Read 3.09375
state-machine Program image_op_bench BM_StateMachineOp/Program 3.09375
state-machine Verify image_op_bench BM_StateMachineOp/Verify 3.09375
stream Program stream_bench BM_StreamPass/Program_10MBps 1.03125
stream Verify stream_bench BM_StreamPass/Verify_10MBps 1.03125
TABLE
