#!/usr/bin/env bash
# tarvexd's Modbus front on the test LAN: the real program in txhost with
# N simulated controllers (50 by default, the LAN's most) polled every
# POLL_MS (200 by default: 250 device polls a second, as 250 devices at the
# default 1000 ms), a broker on txhost's loopback, and bench_modbus as the
# clients: coil writes to unit 1 timed to the device's confirmation, then
# reads from the mirror by 4 clients at once. Needs root.
#   bench/bench_modbus.sh BIN_DIR [devices [poll_ms [write_rounds [reads_per_client]]]]
set -uo pipefail

bin=${1:?usage: bench_modbus.sh BIN_DIR [devices [poll_ms [write_rounds [reads_per_client]]]]}
devices=${2:-50}
poll_ms=${3:-200}
rounds=${4:-500}
reads=${5:-25000}
lan_name=bench_modbus
. "$(dirname "$0")/../tests/e2e/lanlib.sh"

lan_require_root
lan_lock
daemon_pid=""
broker_pid=""
stop_daemons() {
    # shellcheck disable=SC2086 # either may be empty
    lan_stop_pids $daemon_pid $broker_pid
    daemon_pid=""
    broker_pid=""
}
lan_up "$devices"
trap 'rc=$?; stop_daemons; (exit $rc); lan_cleanup' EXIT

list=""
for ((n = 1; n <= devices; n++)); do
    mac=$(printf 'D8:B0:4C:00:01:%02X' "$n")
    # The simulators answer at once: the figure is tarvexd's and the LAN's.
    sim "$n" --name "Bench$n" --mac "$mac" --outputs 8 --inputs 8 --pwms 2 --reply-gap 0
    list+="${list:+,}{\"mac\": \"$mac\", \"address\": \"10.66.0.$((10 + n))\"}"
done
lan_wait_sims
cat >"$work/tarvexd.json" <<JSON
{"mqtt": {"url": "mqtt://127.0.0.1:1883"}, "poll_ms": $poll_ms, "state_file": "$work/announced.json",
 "devices": [$list], "modbus": {"listen": "10.66.0.1:502"}}
JSON
chmod 600 "$work/tarvexd.json"
if command -v mosquitto >/dev/null 2>&1; then
    ip netns exec txhost mosquitto -p 1883 </dev/null >"$work/broker.out" 2>&1 9>&- &
    broker_pid=$!
fi
ip netns exec txhost "$bin/tarvexd" --config "$work/tarvexd.json" </dev/null >"$work/tarvexd.out" 2>&1 9>&- &
daemon_pid=$!
for _ in $(seq 300); do
    [ "$(grep -c ': online at ' "$work/tarvexd.out")" -ge "$devices" ] && break
    sleep 0.1
done
online=$(grep -c ': online at ' "$work/tarvexd.out")
echo "== tarvexd with $online of $devices devices online, polled every $poll_ms ms"
[ "$online" -ge "$devices" ] || { tail -n 20 "$work/tarvexd.out"; exit 1; }

rc=0
lan_timeout=300 lan_run bench_modbus 10.66.0.1 502 write 1 "$rounds" || rc=1
lan_timeout=300 lan_run bench_modbus 10.66.0.1 502 read 4 "$reads" "$devices" || rc=1
stop_daemons
lan_end_sims || rc=1
exit "$rc"
