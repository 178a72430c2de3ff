#!/usr/bin/env bash
# tarvexctl's figures on the test LAN: a search of N simulated devices, an
# upload of the largest image next to a minimal client, and start-up next to
# a bare Qt program. Needs root (network namespaces).
#   bench/bench_ctl.sh BIN_DIR [devices] [rounds]
set -uo pipefail

bin=${1:?usage: bench_ctl.sh BIN_DIR [devices] [rounds]}
devices=${2:-50}
rounds=${3:-5}
lan_name=bench_ctl
. "$(dirname "$0")/../tests/e2e/lanlib.sh"

lan_require_root
lan_lock
lan_up "$devices"
for ((n = 1; n <= devices; n++)); do
    if [ "$n" -eq 1 ]; then
        sim 1 --name Bench1 --mac D8:B0:4C:00:01:01 --reply-gap 0 --block-quiet 20 --image-out "$work/image.bin"
    else
        sim "$n" --name "Bench$n" --mac "$(printf 'D8:B0:4C:00:01:%02X' "$n")"
    fi
done
lan_wait_sims

# The largest image the device takes: one file that fills it.
mkdir -p "$work/site"
head -c 133096 /dev/urandom > "$work/site/f"
"$bin/tarvexctl" image "$work/site" -o "$work/max.img" >/dev/null || exit 1

lan_timeout=900 lan_run bench_ctl "$bin" "$devices" "$rounds" 10.66.0.11 "$work/max.img"
rc=$?
lan_end_sims || rc=1
exit "$rc"
