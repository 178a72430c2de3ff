#!/usr/bin/env bash
# tarvexctl end to end on the test LAN: the real program in txhost against
# three simulated controllers and a module of the other family. Needs root;
# without it the test is skipped (exit 77). The LAN is taken down on every
# exit, and every simulator must end cleanly.
#   e2e_ctl.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_ctl.sh BIN_DIR}
lan_name=e2e_ctl
. "$(dirname "$0")/lanlib.sh"

lan_require_root
lan_lock

lan_up 4
sim 1 --name Ctl1 --mac D8:B0:4C:00:00:71 --outputs 4 --inputs 4 --pwms 2 \
    --image-out "$work/image1.bin" --control "$work/sim1.ctl"
sim 2 --name Ctl2 --mac D8:B0:4C:00:00:72 --password pump42
sim 3 --name Ctl3 --mac D8:B0:4C:00:00:73 --outputs 6 --inputs 3 --pwms 1
sim 4 --module Lamp7 --mac AC:CF:23:00:00:74
lan_wait_sims

export TARVEX_CTL="$bin/tarvexctl"
lan_run e2e_ctl_client
rc=$?
lan_end_sims || rc=1
exit "$rc"
