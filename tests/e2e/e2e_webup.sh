#!/usr/bin/env bash
# End-to-end web page upgrade on the test LAN: the tool's real windows and
# sockets (e2e_webup_client, offscreen) in txhost; an answering controller in
# txdev1 and a muted one in txdev2. Needs root; without it the test is skipped
# (exit 77). The LAN is taken down on every exit.
#   e2e_webup.sh BIN_DIR          upgrade, time-out, failed connection
#   e2e_webup.sh BIN_DIR faults   connection closed, device gone and link down
#                                 mid-upgrade, then an upgrade that completes
set -uo pipefail

bin=${1:?usage: e2e_webup.sh BIN_DIR [faults]}
mode=${2:-}
lan_name=e2e_webup${mode:+_$mode}
. "$(dirname "$0")/lanlib.sh"

lan_require_root
lan_lock

if [ "$mode" = faults ]; then
    lan_up 4
    sim 1 --name Web1 --mac D8:B0:4C:00:00:61 --image-out "$work/image1.bin"
    sim 2 --name Dropper --mac D8:B0:4C:00:00:62 --upgrade-drop-after 3
    sim 3 --name Slow --mac D8:B0:4C:00:00:63 --slow 100 --image-out "$work/image3.bin"
    sim 4 --name Vanisher --mac D8:B0:4C:00:00:64 --upgrade-vanish-after 3
    client=e2e_upfaults_client
else
    lan_up 2
    sim 1 --name Web1 --mac D8:B0:4C:00:00:11 --outputs 6 --inputs 3 --pwms 1 --image-out "$work/image1.bin"
    sim 2 --name Muted --mac D8:B0:4C:00:00:12 --mute-tcp
    client=e2e_webup_client
fi
lan_wait_sims

lan_timeout=180 lan_run "$client"
rc=$?
lan_end_sims || rc=1
exit "$rc"
