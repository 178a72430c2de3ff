#!/usr/bin/env bash
# End-to-end web page upgrade on the test LAN: the tool's real windows and
# sockets (e2e_webup_client, offscreen) in txhost; an answering controller in
# txdev1 and a muted one in txdev2. Needs root; without it the test is skipped
# (exit 77). The LAN is taken down on every exit.
#   e2e_webup.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_webup.sh BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
netlan="$here/netlan"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: e2e_webup needs root to build the test LAN (network namespaces); run scripts/test as root"
    exit 77
fi
if ! command -v ip >/dev/null 2>&1; then
    echo "SKIPPED: e2e_webup needs the ip command (package iproute2)"
    exit 77
fi

# The LAN's namespaces have fixed names: one scenario at a time on this
# machine, also when runs are started outside one ctest (bounded wait).
exec 9>/tmp/tarvex-netlan.lock
if ! flock -w 600 9; then
    echo "e2e_webup: the test LAN stayed busy (lock /tmp/tarvex-netlan.lock)"
    exit 1
fi

work=$(mktemp -d /tmp/tarvex-e2e-webup.XXXXXX)
pids=()

cleanup() {
    local rc=$? p
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$p" 2>/dev/null
    done
    "$netlan" down >/dev/null || rc=1
    if [ "$rc" -ne 0 ]; then
        echo "--- simulator output and traces (kept in $work)"
        tail -n 20 "$work"/*.out "$work"/*.jsonl 2>/dev/null | cut -c1-300
    else
        rm -rf "$work"
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$netlan" down >/dev/null
"$netlan" up 2 || exit 1

ip netns exec txdev1 "$bin/tarvex-sim" --name Web1 --mac D8:B0:4C:00:00:11 --outputs 6 --inputs 3 --pwms 1 \
    --log "$work/sim1.jsonl" --image-out "$work/image1.bin" </dev/null >"$work/sim1.out" 2>&1 &
pids+=($!)
ip netns exec txdev2 "$bin/tarvex-sim" --name Muted --mac D8:B0:4C:00:00:12 --mute-tcp \
    --log "$work/sim2.jsonl" </dev/null >"$work/sim2.out" 2>&1 &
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

timeout 180 ip netns exec txhost env QT_QPA_PLATFORM=offscreen TARVEX_E2E_DIR="$work" "$bin/e2e_webup_client"
rc=$?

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
