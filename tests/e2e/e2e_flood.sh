#!/usr/bin/env bash
# End-to-end datagram flood on the test LAN: the tool's real main window
# (e2e_flood_client, offscreen) in txhost, two answering controllers in
# txdev1 and txdev2, and tarvex-flood in txdev3 with the extra addresses
# 10.66.0.100-199. Needs root; without it the test is skipped (exit 77). The
# LAN is taken down and the receive-buffer limit put back on every exit.
#   e2e_flood.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_flood.sh BIN_DIR}
lan_name=e2e_flood
. "$(dirname "$0")/lanlib.sh"

# The tool asks for a large UDP receive buffer; the kernel grants at most
# net.core.rmem_max.
readonly wanted_rmem=8388608
rmem_before=""

flood_cleanup() {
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
trap flood_cleanup EXIT

# One value for the whole machine (a namespace cannot set it): raised for
# the run, put back on exit.
rmem_before=$(sysctl -n net.core.rmem_max)
if [ "$rmem_before" -lt "$wanted_rmem" ]; then
    sysctl -qw net.core.rmem_max="$wanted_rmem" || exit 1
fi

for i in $(seq 100 199); do
    ip netns exec txdev3 ip addr add "10.66.0.$i/24" dev eth0 || exit 1
done

sim 1 --name Steady1 --mac D8:B0:4C:00:00:41 --outputs 4 --inputs 4 --pwms 2
sim 2 --name Steady2 --mac D8:B0:4C:00:00:42 --outputs 6 --inputs 3 --pwms 1
lan_wait_sims

# The flood churns through memory; a small quarantine keeps AddressSanitizer's
# own hold on freed blocks from passing for growth of the tool's.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}quarantine_size_mb=16"
lan_timeout=200 lan_run e2e_flood_client &
client=$!

for _ in $(seq 600); do
    [ -e "$work/ready" ] && break
    kill -0 "$client" 2>/dev/null || break
    sleep 0.1
done
rc=0
if [ -e "$work/ready" ]; then
    timeout 90 ip netns exec txdev3 "$bin/tarvex-flood" --target 10.66.0.1 --sources 100-199 --valid 100-149 \
        --rate 10000 --valid-rate 100 --seconds 30 --seed 7 --report "$work/flood.part" >"$work/flood.out" 2>&1 9>&- \
        || { echo "tarvex-flood failed:"; cat "$work/flood.out"; rc=1; }
    [ -s "$work/flood.part" ] && mv "$work/flood.part" "$work/flood.json"
else
    echo "e2e_flood: the client did not get ready"
    rc=1
fi
wait "$client" || rc=1
lan_end_sims || rc=1
exit "$rc"
