#!/usr/bin/env bash
# End-to-end search from a PC with two network cards: the test LAN with a
# second segment (txhost eth0 10.66.0.1 with the default route, eth1
# 10.67.0.1), two controllers on the first, a controller and a module of the
# other family on the second, and the tool's real main window (offscreen) in
# txhost. Needs root; without it the test is skipped (exit 77). The LAN is
# taken down on every exit, and every simulator must end cleanly.
#   e2e_ifaces.sh BIN_DIR        the window
#   e2e_ifaces.sh BIN_DIR ctl    tarvexctl
set -uo pipefail

bin=${1:?usage: e2e_ifaces.sh BIN_DIR [ctl]}
mode=${2:-}
lan_name=e2e_ifaces${mode:+_$mode}
. "$(dirname "$0")/lanlib.sh"

lan_require_root
lan_lock
lan_up_segments 2 2

sim 1 --name Site1 --mac D8:B0:4C:00:00:61
sim 2 --name Site2 --mac D8:B0:4C:00:00:62
sim 3 --name Office1 --mac D8:B0:4C:00:00:63
sim 4 --module Lamp9 --mac AC:CF:23:00:00:64
lan_wait_sims

if [ "$mode" = ctl ]; then
    TARVEX_CTL="$bin/tarvexctl" lan_run e2e_ctlifaces_client
else
    lan_run e2e_ifaces_client
fi
rc=$?
lan_end_sims || rc=1
exit "$rc"
