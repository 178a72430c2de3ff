#!/usr/bin/env bash
# End-to-end web page upgrade on the test LAN: the tool's real windows and
# sockets (e2e_webup_client, offscreen) in txhost; an answering controller in
# txdev1 and a muted one in txdev2. Needs root; without it the test is skipped
# (exit 77). The LAN is taken down on every exit.
#   e2e_webup.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_webup.sh BIN_DIR}
lan_name=e2e_webup
. "$(dirname "$0")/lanlib.sh"

lan_require_root
lan_lock
lan_up 2

sim 1 --name Web1 --mac D8:B0:4C:00:00:11 --outputs 6 --inputs 3 --pwms 1 --image-out "$work/image1.bin"
sim 2 --name Muted --mac D8:B0:4C:00:00:12 --mute-tcp
lan_wait_sims

lan_timeout=180 lan_run e2e_webup_client
rc=$?
lan_end_sims || rc=1
exit "$rc"
