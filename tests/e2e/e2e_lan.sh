#!/usr/bin/env bash
# End-to-end scenario on the test LAN: two simulated controllers in txdev1 and
# txdev2, the tool's side (e2e_lan_client) in txhost. Needs root; without it
# the test is skipped (exit 77). The LAN is taken down on every exit.
#   e2e_lan.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_lan.sh BIN_DIR}
lan_name=e2e_lan
. "$(dirname "$0")/lanlib.sh"

lan_require_root
lan_lock
lan_up 2

# Controller 1: other credentials than the tool's defaults (empty ones).
sim 1 --name Bench1 --mac D8:B0:4C:00:00:01 --user "" --password "" \
    --outputs 4 --inputs 4 --pwms 2 --outputs-on 1,3 --inputs-on 2,4 --pwm 50@1000,25@14000 \
    --image-out "$work/image1.bin"
sim 2 --name Bench2 --mac D8:B0:4C:00:00:02 --image-out "$work/image2.bin"
lan_wait_sims

lan_timeout=120 lan_run e2e_lan_client
rc=$?
lan_end_sims || rc=1
exit "$rc"
