#!/bin/sh
# The whole device through the runner, as a user runs it (outputs written): four sockets,
# an image filling the scheme's 1004 blocks. Prints the wall time and peak resident
# memory of the runner process, then its summary (virtual times per operation). By hand
# only, never in CI.
#
#   bench/whole-device.sh [RUNNER] [FPGA] [OPERATIONS] [SOURCE]
#     RUNNER      default build/release/nandalg; "qemu-ppc build/ppc/nandalg" for PowerPC
#     FPGA        default 0xF116/4
#     OPERATIONS  default Initialize,PowerUp,Erase,Program,Verify,PowerDown
#     SOURCE      the image source, default memory; stream with FPGA 0xF117/2
set -eu
runner=${1:-build/release/nandalg}
fpga=${2:-0xF116/4}
ops=${3:-Initialize,PowerUp,Erase,Program,Verify,PowerDown}
source=${4:-memory}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$(printf '%s' "$ops" | sed 's/\([^,]*\)/"\1"/g; s/,/, /g')
cat > "$work/whole.toml" <<EOF
[job]
image = "pattern:1004"
operations = [$list]
fpga = "$fpga"
image-source = "$source"

[settings]
"Bad block handling type" = 1
EOF

# shellcheck disable=SC2086 # RUNNER may name an emulator and its program
/usr/bin/time -f 'wall %e s, user %U s, peak resident %M KiB' -o "$work/time.txt" \
  $runner run "$work/whole.toml" -o "$work/whole.out" >"$work/stdout.txt" 2>&1 || true
cat "$work/stdout.txt"
echo "runner: $runner, FPGA $fpga, image from $source"
cat "$work/time.txt"
