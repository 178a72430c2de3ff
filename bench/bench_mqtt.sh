#!/usr/bin/env bash
# tarvexd behind a Mosquitto broker with N simulated controllers (250 by
# default, half on each segment of the test LAN) at poll_ms 1000: how long
# until all are online, tarvexd's CPU and RSS in steady state, then on the
# first controller the set command to its frame, the input change to its
# message, and the same input change seen by a minimal client that polls
# the device itself. The simulators answer at once (--reply-gap 0; the
# default 50 ms between replies is a pause of the simulator, not of
# tarvexd), so the figures are tarvexd's, the broker's and the LAN's.
# Needs root (network namespaces); build Release first.
#   bench/bench_mqtt.sh BIN_DIR [devices] [samples]
set -uo pipefail

bin=${1:?usage: bench_mqtt.sh BIN_DIR [devices] [samples]}
n=${2:-250}
samples=${3:-30}
poll_ms=1000
lan_name=bench_mqtt
. "$(dirname "$0")/../tests/e2e/lanlib.sh"
. "$(dirname "$0")/../tests/e2e/mqttlib.sh"

lan_require_root
mqtt_require_tools
lan_lock
half=$(((n + 1) / 2))
echo "== $n simulated controllers: building the LAN"
lan_up_segments "$half" $((n - half))

address() { if [ "$1" -le "$half" ]; then echo "10.66.0.$((10 + $1))"; else echo "10.67.0.$((10 + $1 - half))"; fi; }
mac() { printf 'D8:B0:4C:01:%02X:%02X' $(($1 / 256)) $(($1 % 256)); }

for ((i = 1; i <= n; i++)); do
    extra=()
    [ "$i" -eq 1 ] && extra=(--control "$work/sim1.ctl")
    sim "$i" --name "B$i" --mac "$(mac "$i")" --outputs 8 --inputs 8 --pwms 2 --reply-gap 0 "${extra[@]}"
done
lan_wait_sims

mqtt_write_broker_config || exit 1
mqtt_broker_start || exit 1
printf '%s\n' "$broker_password" >"$work/mqtt.pass"
chmod 600 "$work/mqtt.pass"
{
    echo "{\"mqtt\": {\"url\": \"mqtt://127.0.0.1:1883\", \"username\": \"$broker_user\","
    echo "           \"password_file\": \"$work/mqtt.pass\", \"client_id\": \"bench\"},"
    echo " \"poll_ms\": $poll_ms, \"state_file\": \"$work/state.json\", \"devices\": ["
    for ((i = 1; i <= n; i++)); do
        sep=,; [ "$i" -eq "$n" ] && sep=
        echo "  {\"mac\": \"$(mac "$i")\", \"address\": \"$(address "$i")\"}$sep"
    done
    echo "]}"
} >"$work/tarvexd.json"
chmod 600 "$work/tarvexd.json"

mqtt_watch "$work/avail.sub" 'tarvex/+/availability'
sleep 0.5
start=$(date +%s.%N)
tarvexd_start tarvexd "$work/tarvexd.json"
pid=$tarvexd_pid
for _ in $(seq 1200); do
    [ "$(grep -c ' online$' "$work/avail.sub")" -ge "$n" ] && break
    sleep 0.1
done
online=$(grep ' online$' "$work/avail.sub" | cut -d' ' -f3 | sort -u | wc -l)
last=$(grep ' online$' "$work/avail.sub" | tail -n1 | cut -d' ' -f1)
echo "online: $online of $n, the last $(awk -v a="$last" -v b="$start" 'BEGIN { printf "%.1f", a - b }') s after tarvexd's start"
[ "$online" -eq "$n" ] || { echo "not all online"; tail -n 20 "$work/tarvexd.log"; exit 1; }

# Steady state: CPU over 30 s, RSS at its end.
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 5
t1=$(ticks); s1=$(date +%s.%N)
sleep 30
t2=$(ticks); s2=$(date +%s.%N)
hz=$(getconf CLK_TCK)
awk -v a="$t1" -v b="$t2" -v s="$s1" -v e="$s2" -v hz="$hz" \
    'BEGIN { printf "steady state: CPU %.2f %% of one core over %.0f s\n", (b - a) / hz / (e - s) * 100, e - s }'
echo "steady state: RSS $(awk '/VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$pid/status")"

m1=$(mac 1 | tr -d ':' | tr 'A-F' 'a-f')
lan_timeout=300 lan_run bench_mqtt commands 1883 "$broker_user" "$work/mqtt.pass" "$m1" "$work/sim1.jsonl" 100 || exit 1
lan_timeout=300 lan_run bench_mqtt inputs 1883 "$broker_user" "$work/mqtt.pass" "$m1" "$work/sim1.ctl" "$samples" "$poll_ms" \
    | tee "$work/tarvexd.lat" || exit 1
tarvexd_stop "$pid" || echo "tarvexd did not end cleanly"
lan_timeout=300 lan_run bench_mqtt direct "$(address 1)" "$work/sim1.ctl" "$samples" "$poll_ms" | tee "$work/direct.lat" || exit 1
awk 'FNR == 1 && NR == 1 { split($0, a, "mean "); split(a[2], b, " "); t = b[1] }
     FNR == 1 && NR > 1 { split($0, a, "mean "); split(a[2], b, " "); d = b[1] }
     END { printf "ratio tarvexd / direct poller (means): %.2f\n", t / d }' "$work/tarvexd.lat" "$work/direct.lat"

mqtt_stop_pid "$watch_pid"
mqtt_broker_stop
lan_end_sims
