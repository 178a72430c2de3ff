#!/usr/bin/env bash
# Initial read sequence after a connect, against a simulated controller on the
# test LAN: the tool's window and sockets (bench_ioread, offscreen) in txhost,
# tarvex-sim in txdev1. Needs root (network namespaces). The simulator answers
# at once (--reply-gap 0), so the figure is the tool's and the LAN's; a second
# run with the simulator's default pacing (50 ms between replies) is printed
# for comparison.
#   bench/bench_ioread.sh BIN_DIR [rounds]
set -uo pipefail

bin=${1:?usage: bench_ioread.sh BIN_DIR [rounds]}
rounds=${2:-50}
lan_name=bench_ioread
. "$(dirname "$0")/../tests/e2e/lanlib.sh"

lan_require_root
lan_lock
lan_up 1

# run_once LABEL SIM_OPTIONS...
run_once() {
    local label=$1; shift
    rm -f "$work/sim1.jsonl"
    sim 1 --name Bench --mac D8:B0:4C:00:00:41 --outputs 8 --inputs 8 --pwms 2 "$@"
    lan_wait_sims
    echo "== $label"
    lan_timeout=300 lan_run bench_ioread 10.66.0.11 D8B04C000041 "$rounds" || exit 1
    lan_end_sims || exit 1
}

run_once "simulator answering at once (--reply-gap 0)" --reply-gap 0
run_once "simulator with its default 50 ms between replies"
