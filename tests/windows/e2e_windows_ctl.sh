#!/usr/bin/env bash
# tarvexctl.exe end to end on the test LAN under Wine: the Linux scenario
# client (e2e_ctl_client) runs the Windows program in txhost against the
# Linux simulators, and while a watch holds its I/O link the host side of
# the connection must show TCP keep-alive with the Linux build's timing.
# Root only: skipped (exit 77) otherwise. Wine gets a prefix of its own for
# the LAN, and its server is stopped before the LAN goes down.
#   e2e_windows_ctl.sh LINUX_BIN WINDOWS_BIN WINE_RUN
set -uo pipefail

bin=${1?usage: e2e_windows_ctl.sh LINUX_BIN WINDOWS_BIN WINE_RUN}
winbin=${2:?usage: e2e_windows_ctl.sh LINUX_BIN WINDOWS_BIN WINE_RUN}
wine_run=${3:?usage: e2e_windows_ctl.sh LINUX_BIN WINDOWS_BIN WINE_RUN}
lan_name=e2e_windows_ctl
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lanlib.sh"

lan_require_root
[ -n "$bin" ] || { echo "SKIPPED: no Linux test build named (TARVEX_LINUX_BIN)"; exit 77; }
for f in "$bin/tarvex-sim" "$bin/e2e_ctl_client" "$winbin/tarvexctl.exe"; do
    [ -x "$f" ] || { echo "SKIPPED: $f is missing (build the Linux tests first: scripts/test)"; exit 77; }
done
lan_lock

# A wineserver owns the sockets of its programs: one that ran in another
# namespace must not be reused here.
export TARVEX_WINEPREFIX=${TARVEX_LAN_WINEPREFIX:?the Windows build sets TARVEX_LAN_WINEPREFIX}
wine_stop() { ip netns exec txhost "$wine_run" --server-stop >/dev/null 2>&1 || true; }
"$wine_run" --server-stop
lan_cleanup_windows() {
    local rc=$?
    wine_stop
    (exit "$rc")
    lan_cleanup
}

lan_up 4
trap lan_cleanup_windows EXIT
sim 1 --name Ctl1 --mac D8:B0:4C:00:00:71 --outputs 4 --inputs 4 --pwms 2 \
    --image-out "$work/image1.bin" --control "$work/sim1.ctl"
sim 2 --name Ctl2 --mac D8:B0:4C:00:00:72 --password pump42
sim 3 --name Ctl3 --mac D8:B0:4C:00:00:73 --outputs 6 --inputs 3 --pwms 1
sim 4 --module Lamp7 --mac AC:CF:23:00:00:74
lan_wait_sims
# Wine lists no interface at all while the default route has no gateway
# (GetAdaptersAddresses fails on it): txhost's default route goes through
# an address on its own link that nothing answers, so what it sends still
# stays on the test LAN.
ip netns exec txhost ip route replace default via 10.66.0.254 dev eth0 onlink || exit 1

# The client starts the program named by TARVEX_CTL with its arguments.
cat >"$work/tarvexctl" <<WRAPPER
#!/usr/bin/env bash
exec "$wine_run" "$winbin/tarvexctl.exe" "\$@"
WRAPPER
chmod +x "$work/tarvexctl"
export TARVEX_CTL=$work/tarvexctl
# Started once before the scenarios, so none of them pays the prefix's start.
ip netns exec txhost "$TARVEX_CTL" --version || exit 1

# Left out, with the reason:
#   searchListsEveryDevice     names each device's interface "eth0"; Windows
#                              names it "ethernet_2" (searchAsText and the
#                              scenarios by MAC find the same devices)
#   trafficLogHoldsEveryFrame  wants a log file readable by its owner only;
#                              Windows files have no such mode bits
#   watchSeesAFlippedInput     ends tarvexctl with POSIX signals, which a
#                              Windows program under Wine does not get as
#                              console events (test_signalnotifierwin ends
#                              the watch with the console's own Ctrl+C)
rc=0
lan_run e2e_ctl_client -maxwarnings 0 \
    searchAsText infoByEverySpelling wrongPasswordIsRefused unknownMacIsNotFound \
    setWritesAndReadsBack ioActions ioChannelBeyondTheDevice maximumImageUploadedByteForByte \
    oversizedFolderIsALocalError applyGoesOnPastAFailedDevice restartIsAcknowledged newPasswordSavedAndUsed \
    portsInUse || rc=1

# Keep-alive: the watch holds the I/O link; the host's side of it must run
# the keep-alive timer, idle time 3 s as on Linux.
ip netns exec txhost "$TARVEX_CTL" io 10.66.0.11 watch --interval 500 >"$work/watch.out" 2>&1 &
watch_pid=$!
seen=""
for _ in $(seq 100); do
    seen=$(ip netns exec txhost ss -tno state established dst 10.66.0.11 2>/dev/null | grep -o 'timer:(keepalive,[^)]*)' | head -n1)
    [ -n "$seen" ] && break
    sleep 0.2
done
# The first reading, too, before the watch is stopped (bounded).
for _ in $(seq 50); do
    grep -q 'inputs:' "$work/watch.out" && break
    sleep 0.2
done
kill -KILL "$watch_pid" 2>/dev/null
wait "$watch_pid" 2>/dev/null
if [ -z "$seen" ]; then
    echo "FAIL: no keep-alive timer on tarvexctl.exe's I/O link"
    ip netns exec txhost ss -tnoi 2>&1 | head -n 20
    cat "$work/watch.out"
    rc=1
else
    # The timer counts down from the idle time: at most 3 s.
    secs=$(echo "$seen" | sed -n 's/timer:(keepalive,\([0-9.]*\)\(ms\|sec\|min\).*/\1 \2/p')
    case "$secs" in
        *ms) ;;
        *sec) awk -v s="${secs% sec}" 'BEGIN { exit !(s <= 3.0) }' || { echo "FAIL: keep-alive idle $seen, not 3 s"; rc=1; } ;;
        *) echo "FAIL: keep-alive idle $seen, not 3 s"; rc=1 ;;
    esac
    echo "keep-alive on the I/O link: $seen"
fi
grep -q 'inputs:' "$work/watch.out" || { echo "FAIL: the watch printed no inputs"; cat "$work/watch.out"; rc=1; }

wine_stop
lan_end_sims || rc=1
exit "$rc"
