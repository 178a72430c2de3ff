#!/usr/bin/env bash
# End-to-end scenario on the test LAN: two simulated controllers in txdev1 and
# txdev2, the tool's side (e2e_lan_client) in txhost. Needs root; without it
# the test is skipped (exit 77). The LAN is taken down on every exit.
#   e2e_lan.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_lan.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
netlan="$here/netlan"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: e2e_lan needs root to build the test LAN (network namespaces); run scripts/test as root"
    exit 77
fi
if ! command -v ip >/dev/null 2>&1; then
    echo "SKIPPED: e2e_lan needs the ip command (package iproute2)"
    exit 77
fi

work=$(mktemp -d /tmp/tarvex-e2e.XXXXXX)
pids=()

cleanup() {
    local rc=$? p
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
    # The simulators stop on SIGTERM; their exit status tells of sanitizer reports.
    for p in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$p" 2>/dev/null
    done
    "$netlan" down >/dev/null || rc=1
    if [ "$rc" -ne 0 ]; then
        echo "--- simulator output and traces (kept in $work)"
        tail -n 40 "$work"/*.out "$work"/*.jsonl 2>/dev/null
    else
        rm -rf "$work"
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$netlan" down >/dev/null
"$netlan" up 2 || exit 1

# Controller 1: other credentials than the tool's defaults (empty ones).
ip netns exec txdev1 "$bin/tarvex-sim" --name Bench1 --mac D8:B0:4C:00:00:01 --user "" --password "" \
    --outputs 4 --inputs 4 --pwms 2 --outputs-on 1,3 --inputs-on 2,4 --pwm 50@1000,25@14000 \
    --log "$work/sim1.jsonl" --image-out "$work/image1.bin" </dev/null >"$work/sim1.out" 2>&1 &
pids+=($!)
ip netns exec txdev2 "$bin/tarvex-sim" --name Bench2 --mac D8:B0:4C:00:00:02 \
    --log "$work/sim2.jsonl" --image-out "$work/image2.bin" </dev/null >"$work/sim2.out" 2>&1 &
pids+=($!)

# Ready when each has written its first trace line (bounded wait).
for n in 1 2; do
    for _ in $(seq 100); do
        [ -s "$work/sim$n.jsonl" ] && break
        kill -0 "${pids[$((n - 1))]}" 2>/dev/null || { echo "simulator $n did not start"; exit 1; }
        sleep 0.1
    done
    [ -s "$work/sim$n.jsonl" ] || { echo "simulator $n not ready"; exit 1; }
done

timeout 120 ip netns exec txhost env TARVEX_E2E_DIR="$work" "$bin/e2e_lan_client"
rc=$?

# Stop the simulators and check they ended cleanly (no sanitizer report).
for i in "${!pids[@]}"; do
    kill -TERM "${pids[$i]}" 2>/dev/null
    wait "${pids[$i]}"
    src=$?
    if [ "$src" -ne 0 ]; then
        echo "simulator $((i + 1)) exited with status $src"
        rc=1
    fi
done
pids=()
exit "$rc"
