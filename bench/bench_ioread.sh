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
netlan="$(cd "$(dirname "$0")/.." && pwd)/tests/e2e/netlan"

if [ "$(id -u)" -ne 0 ]; then
    echo "bench_ioread needs root to build the test LAN (network namespaces)"
    exit 77
fi

exec 9>/tmp/tarvex-netlan.lock
if ! flock -w 600 9; then
    echo "bench_ioread: the test LAN stayed busy (lock /tmp/tarvex-netlan.lock)"
    exit 1
fi

work=$(mktemp -d /tmp/tarvex-bench-ioread.XXXXXX)
sim=""
stop_sim() {
    if [ -n "$sim" ]; then
        kill -TERM "$sim" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$sim" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$sim" 2>/dev/null
        sim=""
    fi
}
cleanup() {
    local rc=$?
    stop_sim
    "$netlan" down >/dev/null
    rm -rf "$work"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$netlan" down >/dev/null
"$netlan" up 1 >/dev/null || exit 1

# run_once LABEL SIM_OPTIONS...
run_once() {
    local label=$1; shift
    rm -f "$work/sim.jsonl"
    ip netns exec txdev1 "$bin/tarvex-sim" --name Bench --mac D8:B0:4C:00:00:41 --outputs 8 --inputs 8 --pwms 2 \
        "$@" --log "$work/sim.jsonl" </dev/null >"$work/sim.out" 2>&1 9>&- &
    sim=$!
    for _ in $(seq 100); do
        [ -s "$work/sim.jsonl" ] && break
        kill -0 "$sim" 2>/dev/null || { cat "$work/sim.out"; exit 1; }
        sleep 0.1
    done
    [ -s "$work/sim.jsonl" ] || { echo "simulator not ready"; exit 1; }
    echo "== $label"
    timeout 300 ip netns exec txhost env QT_QPA_PLATFORM=offscreen \
        "$bin/bench_ioread" 10.66.0.11 D8B04C000041 "$rounds" 9>&- || exit 1
    stop_sim
}

run_once "simulator answering at once (--reply-gap 0)" --reply-gap 0
run_once "simulator with its default 50 ms between replies" 
