#!/usr/bin/env bash
# tarvexd's Modbus TCP front end to end on the test LAN: the real program in
# txhost with two simulated controllers and a broker on txhost's loopback,
# mbpoll as the independent client. Reads match the simulators, writes reach
# them and read back, wrong addresses and values give their exceptions and
# send no frame, an unknown unit gives 0A, a stopped simulator 0B until it is
# back, a client outside "allow" is refused, and MQTT and Modbus see each
# other's changes. Needs root (else exit 77); the LAN and every process
# started here end on every exit.
#   e2e_modbus.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_modbus.sh BIN_DIR}
lan_name=e2e_modbus
. "$(dirname "$0")/lanlib.sh"

lan_require_root
for tool in mbpoll mosquitto mosquitto_pub mosquitto_sub python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $lan_name needs $tool (scripts/test installs it)"
        exit 77
    fi
done
lan_lock

daemon_pid=""
broker_pid=""
stop_daemons() {
    # shellcheck disable=SC2086 # either may be empty
    lan_stop_pids $daemon_pid $broker_pid
    daemon_pid=""
    broker_pid=""
}

lan_up 3
trap 'rc=$?; stop_daemons; (exit $rc); lan_cleanup' EXIT
sim1_args=(--name Mb1 --mac D8:B0:4C:00:00:81 --outputs 4 --inputs 4 --pwms 2 --outputs-on 2 --inputs-on 1,4
           --pwm 10@500,20@1000 --control "$work/sim1.ctl")
sim2_args=(--name Mb2 --mac D8:B0:4C:00:00:82 --outputs 6 --inputs 3 --pwms 1 --outputs-on 6)
sim 1 "${sim1_args[@]}"
sim 2 "${sim2_args[@]}"
lan_wait_sims

cat >"$work/tarvexd.json" <<JSON
{
  "mqtt": {"url": "mqtt://127.0.0.1:1883"},
  "poll_ms": 200,
  "state_file": "$work/announced.json",
  "devices": [
    {"mac": "D8:B0:4C:00:00:81", "address": "10.66.0.11"},
    {"mac": "D8:B0:4C:00:00:82", "address": "10.66.0.12", "unit": 7}
  ],
  "modbus": {"listen": "10.66.0.1:502", "allow": ["10.66.0.1/32", "10.66.0.12/32"]}
}
JSON
chmod 600 "$work/tarvexd.json"
ip netns exec txhost "$bin/tarvexd" --check-config "$work/tarvexd.json" || exit 1
ip netns exec txhost mosquitto -p 1883 </dev/null >"$work/broker.out" 2>&1 9>&- &
broker_pid=$!
ip netns exec txhost "$bin/tarvexd" --config "$work/tarvexd.json" </dev/null >"$work/tarvexd.out" 2>&1 9>&- &
daemon_pid=$!

# wait_for TEXT FILE [TENTHS]: bounded wait for a line in a log.
wait_for() {
    for _ in $(seq "${3:-100}"); do
        grep -qF -- "$1" "$2" && return 0
        sleep 0.1
    done
    echo "FAIL: no \"$1\" in $2"; tail -n 20 "$2"
    return 1
}
wait_for "online at 10.66.0.11" "$work/tarvexd.out" || exit 1
wait_for "online at 10.66.0.12" "$work/tarvexd.out" || exit 1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# mb [-n NS] ARGS...: one mbpoll request to tarvexd, PDU addressing, values
# only; the output and the exit status are mbpoll's.
mb() {
    local ns=txhost
    if [ "$1" = -n ]; then ns=$2; shift 2; fi
    timeout 20 ip netns exec "$ns" mbpoll -m tcp -0 -1 -o 4 "$@" 9>&- 2>&1
}
# The values read, space-separated.
values() { mb "$@" | sed -n 's/^\[[0-9]*\]:[[:space:]]*//p' | tr '\n' ' ' | sed 's/ $//'; }

expect_values() {
    local want=$1; shift
    local got
    got=$(values "$@")
    [ "$got" = "$want" ] || fail "mbpoll $* read \"$got\", expected \"$want\""
}

expect_error() {
    local want=$1; shift
    local out
    out=$(mb "$@")
    grep -qi -- "$want" <<<"$out" || fail "mbpoll $* said \"$(tr '\n' ' ' <<<"$out")\", expected \"$want\""
}

# What the simulator N received over TCP after line LINE of its trace, hex per frame.
trace_lines() { wc -l <"$work/sim$1.jsonl"; }
frames_since() {
    python3 - "$work/sim$1.jsonl" "$2" <<'PY'
import json, sys
for line in open(sys.argv[1]).read().splitlines()[int(sys.argv[2]):]:
    o = json.loads(line)
    if o.get("transport") == "tcp" and o.get("dir") == "in":
        print(o["hex"].replace(" ", "").lower())
PY
}
# Only the polls' reads reached the simulator since LINE.
expect_no_command() {
    local other
    other=$(frames_since "$1" "$2" | grep -vxE '14|0a|24' || true)
    [ -z "$other" ] || fail "$3: the simulator got $(tr '\n' ' ' <<<"$other")"
}
sim_state() { echo status >"$work/sim1.ctl"; sleep 0.3; grep '^name' "$work/sim1.out" | tail -n 1; }

echo "--- reads match the simulators (at ${SECONDS} s)"
expect_values "0 1 0 0" -a 1 -t 0 -r 0 -c 4 10.66.0.1
expect_values "1 0 0 1" -a 1 -t 1 -r 0 -c 4 10.66.0.1
expect_values "10 20" -a 1 -t 4 -r 0 -c 2 10.66.0.1
expect_values "500 1000" -a 1 -t 4 -r 100 -c 2 10.66.0.1
expect_values "4 4 2 1" -a 1 -t 3 -r 0 -c 4 10.66.0.1
expect_values "6 3 1 1" -a 7 -t 3 -r 0 -c 4 10.66.0.1
expect_values "0 0 0 0 0 1" -a 7 -t 0 -r 0 -c 6 10.66.0.1
echo "input 3 on" >"$work/sim1.ctl"
sleep 1
expect_values "1 0 1 1" -a 1 -t 1 -r 0 -c 4 10.66.0.1

echo "--- writes reach the simulators and read back (at ${SECONDS} s)"
mb -a 1 -t 0 -r 2 10.66.0.1 1 >/dev/null || fail "coil 3 write"
grep -q "outputs 0110 " <<<"$(sim_state)" || fail "the simulator's outputs after coil 3: $(sim_state)"
expect_values "0 1 1 0" -a 1 -t 0 -r 0 -c 4 10.66.0.1
mark=$(trace_lines 1)
mb -a 1 -t 0 -r 0 10.66.0.1 1 1 1 1 >/dev/null || fail "four coils write"
grep -q "outputs 1111 " <<<"$(sim_state)" || fail "the simulator's outputs after all on: $(sim_state)"
sent=$(frames_since 1 "$mark" | grep -vxE '14|0a|24' | tr '\n' ' ')
[ "$sent" = "05 " ] || fail "four coils on went out as \"$sent\", not as all on"
mb -a 1 -t 4 -r 1 10.66.0.1 55 >/dev/null || fail "duty write"
mb -a 1 -t 4 -r 100 10.66.0.1 2000 1500 >/dev/null || fail "frequencies write"
grep -q "pwm 10%@2000 55%@1500" <<<"$(sim_state)" || fail "the simulator's PWM: $(sim_state)"
expect_values "10 55" -a 1 -t 4 -r 0 -c 2 10.66.0.1
expect_values "2000 1500" -a 1 -t 4 -r 100 -c 2 10.66.0.1

echo "--- wrong addresses and values: exceptions, no frame (at ${SECONDS} s)"
mark=$(trace_lines 1)
expect_error "Illegal data address" -a 1 -t 0 -r 4 10.66.0.1
expect_error "Illegal data address" -a 1 -t 0 -r 4 10.66.0.1 1
expect_error "Illegal data address" -a 1 -t 1 -r 2 -c 3 10.66.0.1
expect_error "Illegal data address" -a 1 -t 4 -r 2 10.66.0.1 50
expect_error "Illegal data address" -a 1 -t 4 -r 99 -c 2 10.66.0.1
expect_error "Illegal data address" -a 1 -t 3 -r 4 10.66.0.1
expect_error "Illegal data value" -a 1 -t 4 -r 0 10.66.0.1 101
expect_error "Illegal data value" -a 1 -t 4 -r 100 10.66.0.1 0
expect_error "Illegal data value" -a 1 -t 4 -r 0 10.66.0.1 50 101
sleep 0.5
expect_no_command 1 "$mark" "after the refused requests"
expect_error "Gateway path" -a 9 -t 0 -r 0 10.66.0.1
expect_error "Gateway path" -a 0 -t 3 -r 0 10.66.0.1

echo "--- MQTT and Modbus see each other's changes (at ${SECONDS} s)"
timeout 10 ip netns exec txhost mosquitto_pub -h 127.0.0.1 -t tarvex/d8b04c000081/output/2/set -m OFF 9>&- ||
    fail "mosquitto_pub"
got=""
for _ in $(seq 30); do
    got=$(values -a 1 -t 0 -r 0 -c 4 10.66.0.1)
    [ "$got" = "1 0 1 1" ] && break
    sleep 0.1
done
[ "$got" = "1 0 1 1" ] || fail "output 2 off over MQTT read \"$got\" over Modbus"
mb -a 7 -t 4 -r 0 10.66.0.1 42 >/dev/null || fail "unit 7 duty write"
got=$(timeout 10 ip netns exec txhost mosquitto_sub -h 127.0.0.1 -C 1 -W 5 -t tarvex/d8b04c000082/pwm/1/duty 9>&-)
[ "$got" = 42 ] || fail "duty 42 over Modbus published as \"$got\""

echo "--- a client outside allow is refused (at ${SECONDS} s)"
mb -n txdev1 -a 1 -t 3 -r 0 10.66.0.1 | grep -q '^\[' && fail "a client from 10.66.0.11 was served"
wait_for "Modbus: refused 10.66.0.11: not in allow" "$work/tarvexd.out" 30 || failures=$((failures + 1))
expect_values "4 4 2 1" -n txdev2 -a 1 -t 3 -r 0 -c 4 10.66.0.1

echo "--- a stopped simulator gives 0B, and answers again when it is back (at ${SECONDS} s)"
kill -TERM "${pids[1]}"
wait "${pids[1]}" 2>/dev/null
got=""
for _ in $(seq 50); do
    got=$(mb -a 7 -t 0 -r 0 10.66.0.1)
    grep -qi "Target device failed to respond" <<<"$got" && break
    sleep 0.2
done
grep -qi "Target device failed to respond" <<<"$got" || fail "stopped simulator: \"$(tr '\n' ' ' <<<"$got")\""
expect_error "Target device failed to respond" -a 7 -t 0 -r 0 10.66.0.1 1
expect_values "6 3 1 0" -a 7 -t 3 -r 0 -c 4 10.66.0.1
ip netns exec txdev2 "$bin/tarvex-sim" "${sim2_args[@]}" --log "$work/sim2b.jsonl" </dev/null >"$work/sim2b.out" 2>&1 9>&- &
pids[1]=$!
got=""
for _ in $(seq 100); do
    got=$(values -a 7 -t 0 -r 0 -c 6 10.66.0.1)
    [ "$got" = "0 0 0 0 0 1" ] && break
    sleep 0.2
done
[ "$got" = "0 0 0 0 0 1" ] || fail "the simulator back: read \"$got\""

stop_daemons
lan_end_sims || failures=$((failures + 1))
if [ "$failures" -ne 0 ]; then
    echo "--- tarvexd's log"; tail -n 40 "$work/tarvexd.out"
    echo "$failures failed"
    exit 1
fi
echo "e2e_modbus: all checks passed"
