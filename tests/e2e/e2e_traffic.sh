#!/usr/bin/env bash
# The traffic log end to end on the test LAN: the tool's application and
# windows (offscreen) in txhost with --traffic-log's file, against two
# simulated controllers with known passwords. Needs root; without it the test
# is skipped (exit 77). The LAN is taken down on every exit, and every
# simulator must end cleanly.
#   e2e_traffic.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_traffic.sh BIN_DIR}
lan_name=e2e_traffic
. "$(dirname "$0")/lanlib.sh"

lan_require_root
lan_lock

lan_up 2
sim 1 --name Log1 --mac D8:B0:4C:00:00:81 --outputs 4 --inputs 4 --pwms 2
sim 2 --name Log2 --mac D8:B0:4C:00:00:82 --outputs 6 --inputs 3 --pwms 1 --password pump42
lan_wait_sims

lan_run e2e_traffic_client
rc=$?
lan_end_sims || rc=1
exit "$rc"
