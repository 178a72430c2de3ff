#!/usr/bin/env bash
# Full web page upgrade to a simulated controller on the test LAN: the tool's
# windows and sockets (bench_webup, offscreen) in txhost, tarvex-sim in txdev1.
# Needs root (network namespaces). The simulator answers at once (--reply-gap 0)
# and takes the empty last block after 20 ms of silence (--block-quiet 20), so
# the figure is the tool's and the LAN's, not the simulator's own pacing.
#   bench/bench_webup.sh BIN_DIR [rounds]
set -uo pipefail

bin=${1:?usage: bench_webup.sh BIN_DIR [rounds]}
rounds=${2:-10}
lan_name=bench_webup
. "$(dirname "$0")/../tests/e2e/lanlib.sh"

lan_require_root
lan_lock
lan_up 1

sim 1 --name Bench --reply-gap 0 --block-quiet 20 --image-out "$work/image.bin"
lan_wait_sims

lan_timeout=300 lan_run bench_webup 10.66.0.11 "$rounds" "$work/image.bin"
rc=$?
lan_end_sims || rc=1
exit "$rc"
