#!/usr/bin/env bash
# End-to-end device list and I/O link on the test LAN: the tool's real main
# window (offscreen) in txhost against tarvex-sim devices in txdevN. Needs
# root; without it the test is skipped (exit 77). The LAN is taken down on
# every exit, and every simulator must end cleanly.
#   e2e_devices.sh BIN_DIR devices   search, password tile, restart, basic settings, list kept
#   e2e_devices.sh BIN_DIR io        connect, read, outputs, PWM, configure, time-out, inputs
set -uo pipefail

bin=${1:?usage: e2e_devices.sh BIN_DIR devices|io}
mode=${2:?usage: e2e_devices.sh BIN_DIR devices|io}
here=$(cd "$(dirname "$0")" && pwd)
netlan="$here/netlan"

case "$mode" in
    devices) client=e2e_devices_client ;;
    io) client=e2e_io_client ;;
    *) echo "e2e_devices.sh: unknown mode $mode" >&2; exit 2 ;;
esac

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: e2e_$mode needs root to build the test LAN (network namespaces); run scripts/test as root"
    exit 77
fi
if ! command -v ip >/dev/null 2>&1; then
    echo "SKIPPED: e2e_$mode needs the ip command (package iproute2)"
    exit 77
fi

# The LAN's namespaces have fixed names: one scenario at a time on this
# machine, also when runs are started outside one ctest (bounded wait).
exec 9>/tmp/tarvex-netlan.lock
if ! flock -w 600 9; then
    echo "e2e_$mode: the test LAN stayed busy (lock /tmp/tarvex-netlan.lock)"
    exit 1
fi

work=$(mktemp -d "/tmp/tarvex-e2e-$mode.XXXXXX")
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
        tail -n 30 "$work"/*.out "$work"/*.jsonl 2>/dev/null | cut -c1-300
    else
        rm -rf "$work"
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# sim N ARGS...: a simulator in txdevN with its trace in simN.jsonl.
sim() {
    local n=$1; shift
    ip netns exec "txdev$n" "$bin/tarvex-sim" "$@" --log "$work/sim$n.jsonl" </dev/null >"$work/sim$n.out" 2>&1 9>&- &
    pids+=($!)
}

"$netlan" down >/dev/null
if [ "$mode" = devices ]; then
    "$netlan" up 4 || exit 1
    sim 1 --name Bench1 --mac D8:B0:4C:00:00:21 --outputs 4 --inputs 4 --pwms 2 --id 101 --http-port 8080
    sim 2 --name Bench2 --mac D8:B0:4C:00:00:22 --outputs 6 --inputs 3 --pwms 1 --id 102
    sim 3 --name Bench3 --mac D8:B0:4C:00:00:23 --outputs 8 --inputs 8 --pwms 2 --id 103 --id-type 12 --password s3cret
    sim 4 --module Lamp7 --mac AC:CF:23:00:00:24
    count=4
else
    "$netlan" up 3 || exit 1
    sim 1 --name IoOne --mac D8:B0:4C:00:00:31 --outputs 4 --inputs 4 --pwms 2 \
        --outputs-on 2 --inputs-on 1 --pwm 50@1000,25@14000 --control "$work/sim1.ctl"
    sim 2 --name Muted --mac D8:B0:4C:00:00:32 --mute-tcp
    # A prompt device: replies leave at once, back to back.
    sim 3 --name IoTwo --mac D8:B0:4C:00:00:33 --outputs 6 --inputs 3 --pwms 1 --reply-gap 0
    count=3
fi

# Ready when each has written its first trace line (bounded wait).
for ((n = 1; n <= count; n++)); do
    for _ in $(seq 100); do
        [ -s "$work/sim$n.jsonl" ] && break
        kill -0 "${pids[$((n - 1))]}" 2>/dev/null || { echo "simulator $n did not start"; exit 1; }
        sleep 0.1
    done
    [ -s "$work/sim$n.jsonl" ] || { echo "simulator $n not ready"; exit 1; }
done

timeout 240 ip netns exec txhost env QT_QPA_PLATFORM=offscreen TARVEX_E2E_DIR="$work" "$bin/$client" 9>&-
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
