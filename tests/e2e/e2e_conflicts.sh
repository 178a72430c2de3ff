#!/usr/bin/env bash
# End-to-end address marks: two controllers that carry the same address
# (txdev1 and txdev2 both 10.66.0.11, different MACs) and one whose record
# gives a static address outside txhost's 10.66.0.0/24 (192.168.5.5, as a
# device given a wrong address; the simulator refuses to run in a namespace
# that has such an address, so txdev3 keeps 10.66.0.13). The tool's real main
# window (offscreen) in txhost, then tarvexctl search --json. Needs root;
# without it the test is skipped (exit 77). The LAN is taken down on every
# exit, and every simulator must end cleanly.
set -uo pipefail

bin=${1:?usage: e2e_conflicts.sh BIN_DIR}
lan_name=e2e_conflicts
. "$(dirname "$0")/lanlib.sh"

lan_require_root
lan_lock
lan_up 3

lan_readdress txdev2 10.66.0.11

# The first two announce the address of their namespace.
sim 1 --name Hall --mac D8:B0:4C:00:00:71
sim 2 --name Barn --mac D8:B0:4C:00:00:72
sim 3 --name Yard --mac D8:B0:4C:00:00:73 --ip 192.168.5.5
lan_wait_sims

TARVEX_CTL="$bin/tarvexctl" lan_run e2e_conflicts_client
rc=$?
lan_end_sims || rc=1
exit "$rc"
