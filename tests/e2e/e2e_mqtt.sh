#!/usr/bin/env bash
# tarvexd end to end on the test LAN: a real Mosquitto broker (started here
# with its own config and password file, on txhost's loopback) and tarvexd
# in txhost, two simulated controllers in txdev1 and txdev2, and
# mosquitto_sub / mosquitto_pub as independent clients. Needs root; without
# it the test is skipped (exit 77). Everything started here is stopped by
# pid, and the LAN is taken down on every exit.
#   e2e_mqtt.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_mqtt.sh BIN_DIR}
lan_name=e2e_mqtt
. "$(dirname "$0")/lanlib.sh"
. "$(dirname "$0")/mqttlib.sh"

lan_require_root
mqtt_require_tools
lan_lock
lan_up 2

fail() {
    echo "FAIL: $*"
    echo "--- tarvexd log"; tail -n 40 "$work"/tarvexd*.log 2>/dev/null
    echo "--- broker"; tail -n 20 "$work/broker.out" 2>/dev/null
    exit 1
}
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
passed=0

M1=d8b04c000091
M2=d8b04c000092
poll_ms=500

sim 1 --name Mqtt1 --mac D8:B0:4C:00:00:91 --outputs 4 --inputs 4 --pwms 2 --control "$work/sim1.ctl" --reply-gap 0
sim 2 --name Mqtt2 --mac D8:B0:4C:00:00:92 --outputs 2 --inputs 2 --pwms 0 --password pump42 --reply-gap 0
lan_wait_sims

mqtt_make_certificates || fail "openssl could not make the test certificates"
mqtt_write_broker_config || fail "could not write the broker's files"
mqtt_broker_start || fail "broker start"

printf '%s\n' "$broker_password" >"$work/mqtt.pass"
printf 'wrong-password\n' >"$work/wrong.pass"
printf 'pump42\n' >"$work/dev2.pass"
chmod 600 "$work"/*.pass

# config NAME URL PASSFILE CLIENT_ID [EXTRA_MQTT_JSON] [DEVICES_JSON]
config() {
    local devices=${6:-"[{\"mac\": \"D8:B0:4C:00:00:91\", \"name\": \"Hall\"}, {\"address\": \"10.66.0.12\", \"password_file\": \"$work/dev2.pass\"}]"}
    cat >"$work/$1.json" <<JSON
{"mqtt": {"url": "$2", "username": "$broker_user", "password_file": "$3", "client_id": "$4"${5:+, $5}},
 "poll_ms": $poll_ms, "state_file": "$work/$1.state", "devices": $devices}
JSON
    chmod 600 "$work/$1.json"
}
# A device that no host answers, for the instances that test the broker only.
nobody='[{"mac": "D8:B0:4C:00:00:99", "address": "10.66.0.99"}]'

# --- the configuration check -------------------------------------------------------
config main mqtt://127.0.0.1:1883 "$work/mqtt.pass" site1
"$bin/tarvexd" --check-config "$work/main.json" >/dev/null || fail "--check-config of a good file"
printf '{"mqtt": {"url": "mqtt://127.0.0.1"}, "devices": [{"mac": "nope"}]}' >"$work/bad.json"
"$bin/tarvexd" --check-config "$work/bad.json" 2>"$work/bad.err"
[ $? -eq 2 ] && grep -q 'devices\[0\].mac' "$work/bad.err" || fail "--check-config names the wrong field with exit 2"
pass "configuration check"

# --- states and discovery arrive -----------------------------------------------------
mqtt_watch "$work/all.sub" 'tarvex/#' 'homeassistant/#'
all_pid=$watch_pid
tarvexd_start tarvexd "$work/main.json" --verbose
main_pid=$tarvexd_pid
wait_line "$work/all.sub" "tarvex/bridge/site1/status online$" 20 || fail "bridge online"
wait_line "$work/all.sub" "tarvex/$M1/availability online$" 30 || fail "device 1 online"
wait_line "$work/all.sub" "tarvex/$M2/availability online$" 30 || fail "device 2 (by address) online"
for topic in "tarvex/$M1/output/4 OFF" "tarvex/$M1/input/1 OFF" "tarvex/$M1/pwm/2/frequency " \
             "homeassistant/switch/${M1}_output_4/config \{" "homeassistant/binary_sensor/${M1}_input_4/config \{" \
             "homeassistant/number/${M1}_pwm_2_duty/config \{" "homeassistant/number/${M1}_pwm_1_frequency/config \{" \
             "homeassistant/switch/${M2}_output_2/config \{" "tarvex/$M1/info \{"; do
    wait_line "$work/all.sub" " $topic" 10 || fail "$topic"
done
grep -q "homeassistant/number/${M2}_pwm" "$work/all.sub" && fail "device 2 has no PWM, but a PWM config came"
wait_line "$work/all.sub" "tarvex/$M2/info .*\"name\":\"Mqtt2\"" 20 || fail "device 2's name from its record (own password)"
grep -q "tarvexctl io cannot connect" "$work/tarvexd.log" || fail "the log says the device is held"
pass "states and discovery configs arrive"

# --- a set command switches the simulator's output -----------------------------------
mqtt_pub -t "tarvex/$M1/output/3/set" -m ON || fail "publish the command"
wait_line "$work/all.sub" "0 tarvex/$M1/output/3 ON$" 10 || fail "output 3 state follows the command"
wait_line "$work/sim1.jsonl" '"hex":"02 03"' 5 || fail "the simulator got the frame"
[ "$(count_lines "$work/sim1.jsonl" '"hex":"02 03"')" -eq 1 ] || fail "the command went out once"
mqtt_pub -t "tarvex/$M1/pwm/1/duty/set" -m 42 || fail "publish the duty"
wait_line "$work/all.sub" "0 tarvex/$M1/pwm/1/duty 42$" 10 || fail "duty follows"
mqtt_pub -t "tarvex/$M1/output/9/set" -m ON
mqtt_pub -t "tarvex/$M1/output/1/set" -m maybe
wait_line "$work/tarvexd.log" "no output 9" 5 || fail "a channel the device lacks is one log line"
wait_line "$work/tarvexd.log" 'bad payload "maybe"' 5 || fail "a malformed payload is one log line"
grep -q '"hex":"02 09"' "$work/sim1.jsonl" && fail "a frame went out for output 9"
grep -q "TCP > 10.66.0.11:8899 02 03" "$work/tarvexd.log" || fail "--verbose logs the frames"
pass "set commands switch the simulator and the states follow"

# --- an input flipped at the simulator is published within one poll ------------------
sleep 0.3
before=$(date +%s.%N)
echo "input 2 on" >"$work/sim1.ctl"
wait_line "$work/all.sub" "tarvex/$M1/input/2 ON$" 5 || fail "input 2"
at=$(grep -E "tarvex/$M1/input/2 ON$" "$work/all.sub" | tail -n1 | cut -d' ' -f1)
ms=$(awk -v a="$at" -v b="$before" 'BEGIN { printf "%d", (a - b) * 1000 }')
echo "input change to its MQTT message: $ms ms (poll_ms $poll_ms)"
[ "$ms" -le $((poll_ms + 150)) ] || fail "input published after $ms ms, more than one poll interval"
pass "an input change arrives within one poll interval"

# --- a stopped simulator goes offline, and online again when back ---------------------
sim2_pid=${pids[1]}
kill -TERM "$sim2_pid"; wait "$sim2_pid" 2>/dev/null; mqtt_forget_pid "$sim2_pid"
wait_line "$work/all.sub" "tarvex/$M2/availability offline$" 15 || fail "device 2 offline"
n_online=$(count_lines "$work/all.sub" "tarvex/$M2/availability online$")
ip netns exec txdev2 "$bin/tarvex-sim" --name Mqtt2 --mac D8:B0:4C:00:00:92 --outputs 2 --inputs 2 --pwms 0 \
    --password pump42 --log "$work/sim2b.jsonl" </dev/null >"$work/sim2b.out" 2>&1 9>&- &
pids+=($!)
for _ in $(seq 600); do
    [ "$(count_lines "$work/all.sub" "tarvex/$M2/availability online$")" -gt "$n_online" ] && break
    sleep 0.05
done
[ "$(count_lines "$work/all.sub" "tarvex/$M2/availability online$")" -gt "$n_online" ] || fail "device 2 online again"
pass "a stopped simulator goes offline and comes back online"

# --- the broker stopped and started again gets everything back ------------------------
mqtt_stop_pid "$all_pid"
mqtt_broker_stop
wait_line "$work/tarvexd.log" "broker 127.0.0.1:1883: .*next try" 10 || fail "the lost broker is logged"
echo "input 4 on" >"$work/sim1.ctl"
sleep 1.5
mqtt_broker_start || fail "broker restart"
wait_line "$work/tarvexd.log" "connected to the broker" 1 || true
for _ in $(seq 200); do
    [ "$(count_lines "$work/tarvexd.log" "connected to the broker")" -ge 2 ] && break
    sleep 0.1
done
[ "$(count_lines "$work/tarvexd.log" "connected to the broker")" -ge 2 ] || fail "tarvexd connected again"
sleep 1
mqtt_sub_once -v -t 'tarvex/#' -t 'homeassistant/#' --retained-only -W 3 >"$work/retained.sub" 2>/dev/null
for topic in "tarvex/bridge/site1/status online" "tarvex/$M1/availability online" "tarvex/$M1/output/3 ON" \
             "tarvex/$M1/input/4 ON" "tarvex/$M1/pwm/1/duty 42" "tarvex/$M2/availability online" \
             "homeassistant/switch/${M1}_output_1/config {" "homeassistant/binary_sensor/${M2}_input_2/config {"; do
    grep -qF "$topic" "$work/retained.sub" || fail "retained after the broker's restart: $topic"
done
pass "every retained state and config is back after the broker's restart (and a change made meanwhile)"

# --- a wrong broker password: a clear line and retries, no crash -----------------------
config wrongpw mqtt://127.0.0.1:1883 "$work/wrong.pass" wrongpw "" "$nobody"
tarvexd_start tarvexd-wrongpw "$work/wrongpw.json"
wrong_pid=$tarvexd_pid
for _ in $(seq 100); do
    [ "$(count_lines "$work/tarvexd-wrongpw.log" "not authori[sz]ed")" -ge 2 ] && break
    sleep 0.1
done
[ "$(count_lines "$work/tarvexd-wrongpw.log" "not authori[sz]ed")" -ge 2 ] || fail "wrong password: a clear line, tried again"
kill -0 "$wrong_pid" 2>/dev/null || fail "tarvexd ended on a wrong password"
grep -q "wrong-password" "$work/tarvexd-wrongpw.log" && fail "the password is in the log"
tarvexd_stop "$wrong_pid" || fail "tarvexd with the wrong password did not end cleanly"
pass "a wrong broker password is one clear line per try, and tarvexd keeps running"

# --- TLS with the test CA, and a wrong CA refused --------------------------------------
config tls mqtts://127.0.0.1:8883 "$work/mqtt.pass" tlsok "\"ca_file\": \"$work/tls/ca.pem\"" "$nobody"
tarvexd_start tarvexd-tls "$work/tls.json"
tls_pid=$tarvexd_pid
wait_line "$work/tarvexd-tls.log" "connected to the broker 127.0.0.1:8883" 15 || fail "TLS with the test CA"
mqtt_sub_once -v -t 'tarvex/bridge/tlsok/status' -C 1 -W 5 | grep -q "online" || fail "the TLS bridge's status"
tarvexd_stop "$tls_pid" || fail "TLS tarvexd did not end cleanly"
config badca mqtts://127.0.0.1:8883 "$work/mqtt.pass" badca "\"ca_file\": \"$work/tls/other-ca.pem\"" "$nobody"
tarvexd_start tarvexd-badca "$work/badca.json"
badca_pid=$tarvexd_pid
wait_line "$work/tarvexd-badca.log" "broker 127.0.0.1:8883: .*next try" 15 || fail "a wrong CA is refused"
grep -q "connected to the broker" "$work/tarvexd-badca.log" && fail "connected despite the wrong CA"
grep -q "next try.*certificate verify failed\|certificate verify failed.*next try" "$work/tarvexd-badca.log" ||
    fail "the refusal is one line that names the certificate"
tarvexd_stop "$badca_pid" || fail "tarvexd with the wrong CA did not end cleanly"
pass "TLS with the broker's test CA works and a wrong CA is refused"

# --- the end: offline on the bridge's topic, a clean exit -------------------------------
mqtt_watch "$work/end.sub" 'tarvex/bridge/site1/status'
wait_line "$work/end.sub" "status online$" 5 || fail "subscriber before the end"
tarvexd_stop "$main_pid" || fail "tarvexd did not end cleanly"
wait_line "$work/end.sub" "status offline$" 5 || fail "offline at the end"
pass "tarvexd says offline and ends cleanly"
grep "UDP > " "$work/tarvexd.log" | grep -qF "** ** ** ** ** **" || fail "--verbose logs the configuration frames, passwords masked"
grep -Eq "pump42|$broker_password|70 75 6D 70 34 32" "$work"/tarvexd*.log && fail "a password is in a log"
pass "no password in any log, also with --verbose"

mqtt_stop_pid "$watch_pid"
mqtt_broker_stop
lan_end_sims || fail "a simulator did not end cleanly"
echo "$passed passed, 0 failed"
exit 0
