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
netlan="$(cd "$(dirname "$0")/.." && pwd)/tests/e2e/netlan"

if [ "$(id -u)" -ne 0 ]; then
    echo "bench_webup needs root to build the test LAN (network namespaces)"
    exit 77
fi

exec 9>/tmp/tarvex-netlan.lock
if ! flock -w 600 9; then
    echo "bench_webup: the test LAN stayed busy (lock /tmp/tarvex-netlan.lock)"
    exit 1
fi

work=$(mktemp -d /tmp/tarvex-bench-webup.XXXXXX)
sim=""
cleanup() {
    local rc=$?
    if [ -n "$sim" ]; then
        kill -TERM "$sim" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$sim" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$sim" 2>/dev/null
    fi
    "$netlan" down >/dev/null
    rm -rf "$work"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$netlan" down >/dev/null
"$netlan" up 1 >/dev/null || exit 1

ip netns exec txdev1 "$bin/tarvex-sim" --name Bench --reply-gap 0 --block-quiet 20 \
    --log "$work/sim.jsonl" --image-out "$work/image.bin" </dev/null >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 100); do
    [ -s "$work/sim.jsonl" ] && break
    kill -0 "$sim" 2>/dev/null || { cat "$work/sim.out"; exit 1; }
    sleep 0.1
done
[ -s "$work/sim.jsonl" ] || { echo "simulator not ready"; exit 1; }

timeout 300 ip netns exec txhost env QT_QPA_PLATFORM=offscreen \
    "$bin/bench_webup" 10.66.0.11 "$rounds" "$work/image.bin"
