#!/usr/bin/env bash
# Records at 3,000, 10,000 and 20,000 a second (or the rates given), 10 s
# each, from 240 addresses into the tool's real main window with 250 saved
# devices; a search after each step. bench_flood (offscreen) runs in txhost,
# two controllers in txdev1 and txdev2, tarvex-flood in txdev3 with the extra
# addresses 10.66.0.15-254. Needs root. Build the benchmarks in a Release
# tree first (see the README).
#   bench/bench_flood.sh BIN_DIR [RATE...]
set -uo pipefail

bin=${1:?usage: bench_flood.sh BIN_DIR [RATE...]}
shift
rates=("$@")
[ ${#rates[@]} -gt 0 ] || rates=(3000 10000 20000)
lan_name=bench_flood
. "$(dirname "$0")/../tests/e2e/lanlib.sh"

# As in the flood test: the tool asks for a large receive buffer, which the
# kernel grants only up to net.core.rmem_max; raised for the run.
readonly wanted_rmem=8388608
rmem_before=""
bench_cleanup() {
    local rc=$?
    if [ -n "$rmem_before" ] && [ "$(sysctl -n net.core.rmem_max)" != "$rmem_before" ]; then
        sysctl -qw net.core.rmem_max="$rmem_before" || rc=1
    fi
    (exit "$rc")
    lan_cleanup
}

lan_require_root
lan_lock
lan_up 3
trap bench_cleanup EXIT
rmem_before=$(sysctl -n net.core.rmem_max)
if [ "$rmem_before" -lt "$wanted_rmem" ]; then
    sysctl -qw net.core.rmem_max="$wanted_rmem" || exit 1
fi
for i in $(seq 15 254); do
    ip netns exec txdev3 ip addr add "10.66.0.$i/24" dev eth0 || exit 1
done

sim 1 --name Steady1 --mac D8:B0:4C:00:00:41
sim 2 --name Steady2 --mac D8:B0:4C:00:00:42
lan_wait_sims

lan_timeout=600 lan_run bench_flood "${rates[@]}" &
client=$!
rc=0
for step in "${!rates[@]}"; do
    for _ in $(seq 600); do
        [ -e "$work/ready-$step" ] && break
        kill -0 "$client" 2>/dev/null || break
        sleep 0.1
    done
    [ -e "$work/ready-$step" ] || { echo "bench_flood: the client did not get ready for step $step"; rc=1; break; }
    timeout 60 ip netns exec txdev3 "$bin/tarvex-flood" --target 10.66.0.1 --sources 15-254 --valid 15-254 \
        --rate 0 --valid-rate "${rates[$step]}" --seconds 10 --seed "$step" --report "$work/step-$step.part" \
        >"$work/flood-$step.out" 2>&1 9>&- \
        || { echo "tarvex-flood failed:"; cat "$work/flood-$step.out"; rc=1; break; }
    mv "$work/step-$step.part" "$work/step-$step.json"
done
wait "$client" || rc=1
lan_end_sims || rc=1
exit "$rc"
