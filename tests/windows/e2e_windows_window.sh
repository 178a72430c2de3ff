#!/usr/bin/env bash
# tarvex.exe end to end on the test LAN under Wine and Xvfb (the windows
# platform, as on a desktop): a first start writes lang.txt beside the
# program; the search button finds the simulated controllers; a normal close
# saves them in program.ini. A second start ends with the session (Wine's
# end of session, as at logging off) and must save the list the same way.
# Root only: skipped (exit 77) otherwise.
#   e2e_windows_window.sh LINUX_BIN WINDOWS_BIN WINE_RUN
set -uo pipefail

bin=${1?usage: e2e_windows_window.sh LINUX_BIN WINDOWS_BIN WINE_RUN}
winbin=${2:?usage: e2e_windows_window.sh LINUX_BIN WINDOWS_BIN WINE_RUN}
wine_run=${3:?usage: e2e_windows_window.sh LINUX_BIN WINDOWS_BIN WINE_RUN}
lan_name=e2e_windows_window
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lanlib.sh"

lan_require_root
[ -n "$bin" ] || { echo "SKIPPED: no Linux test build named (TARVEX_LINUX_BIN)"; exit 77; }
for f in "$bin/tarvex-sim" "$winbin/tarvex.exe"; do
    [ -x "$f" ] || { echo "SKIPPED: $f is missing"; exit 77; }
done
command -v xdotool >/dev/null && command -v Xvfb >/dev/null || { echo "SKIPPED: needs Xvfb and xdotool"; exit 77; }
lan_lock

export TARVEX_WINEPREFIX=${TARVEX_LAN_WINEPREFIX:?the Windows build sets TARVEX_LAN_WINEPREFIX}
xvfb_pid=""
wine_stop() { ip netns exec txhost "$wine_run" --server-stop >/dev/null 2>&1 || true; }
"$wine_run" --server-stop
lan_cleanup_window() {
    local rc=$?
    wine_stop
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    (exit "$rc")
    lan_cleanup
}

lan_up 2
trap lan_cleanup_window EXIT
sim 1 --name Win1 --mac D8:B0:4C:00:00:81
sim 2 --name Win2 --mac D8:B0:4C:00:00:82 --outputs 6 --inputs 3 --pwms 1
lan_wait_sims
# Wine lists no interface at all while the default route has no gateway
# (GetAdaptersAddresses fails on it): txhost's default route goes through
# an address on its own link that nothing answers, so what it sends still
# stays on the test LAN.
ip netns exec txhost ip route replace default via 10.66.0.254 dev eth0 onlink || exit 1

# Xvfb in txhost too, on a display number it picks itself.
exec 8<> <(:)
ip netns exec txhost Xvfb -displayfd 8 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.out" 2>&1 8>&8 &
xvfb_pid=$!
display=""
for _ in $(seq 50); do
    read -r -t 0.2 display <&8 && break
done
[ -n "$display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.out"; exit 1; }
export DISPLAY=:$display

# The program alone in a folder of its own, as unpacked from the zip.
app=$work/app
mkdir -p "$app"
cp "$winbin/tarvex.exe" "$app/"
cp -r "$winbin/img" "$app/"

# The largest visible window (the main window once it shows), as
# "ID X Y WIDTH HEIGHT"; bounded wait for one at least $1 wide.
main_window() {
    local id geometry best="" width
    for _ in $(seq 150); do
        for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
            eval "$geometry"
            if [ "${WIDTH:-0}" -ge "$1" ]; then
                echo "$id $X $Y $WIDTH $HEIGHT"
                return 0
            fi
        done
        sleep 0.2
    done
    return 1
}

# start: tarvex.exe from the welcome window to a search; leaves pid in $tarvex_pid.
start_and_search() {
    # The prefix's own default is the tests' offscreen platform.
    ip netns exec txhost "$wine_run" "$app/tarvex.exe" -platform windows >"$work/tarvex$1.out" 2>&1 &
    tarvex_pid=$!
    local welcome
    welcome=$(main_window 600) || { echo "FAIL: no welcome window"; return 1; }
    xdotool windowactivate --sync "${welcome%% *}" >/dev/null 2>&1 || true
    # 开始(&S): the welcome window's start.
    xdotool key --window "${welcome%% *}" alt+s
    local main id x y w h
    main=$(main_window 900) || { echo "FAIL: no main window"; return 1; }
    read -r id x y w h <<<"$main"
    sleep 1
    local before blocks1 blocks2
    before=$(grep -c '"search"' "$work/sim1.jsonl")
    blocks1=$(grep -c 'parameter block' "$work/sim1.jsonl")
    blocks2=$(grep -c 'parameter block' "$work/sim2.jsonl")
    # The search button sits at the foot of the device column.
    xdotool mousemove $((x + 87)) $((y + h - 51)) click 1
    for _ in $(seq 100); do
        [ "$(grep -c '"search"' "$work/sim1.jsonl")" -gt "$before" ] && break
        sleep 0.2
    done
    [ "$(grep -c '"search"' "$work/sim1.jsonl")" -gt "$before" ] || { echo "FAIL: the search button sent no search"; return 1; }
    # The search reads every answering controller's record in turn; once
    # both have sent theirs, the list holds them.
    local read=0
    for _ in $(seq 100); do
        read=0
        [ "$(grep -c 'parameter block' "$work/sim1.jsonl")" -gt "$blocks1" ] && read=$((read + 1))
        [ "$(grep -c 'parameter block' "$work/sim2.jsonl")" -gt "$blocks2" ] && read=$((read + 1))
        [ "$read" -ge 2 ] && break
        sleep 0.2
    done
    [ "$read" -ge 2 ] || { echo "FAIL: the search read $read of the two controllers' records"; return 1; }
    sleep 1
}

# ended: bounded wait for tarvex.exe to end.
wait_tarvex() {
    for _ in $(seq 150); do
        kill -0 "$tarvex_pid" 2>/dev/null || return 0
        sleep 0.2
    done
    echo "FAIL: tarvex.exe did not end"
    kill -KILL "$tarvex_pid" 2>/dev/null
    return 1
}

saved_both() {
    local ini=$app/program.ini
    [ -f "$ini" ] || { echo "FAIL: no program.ini after $1"; return 1; }
    local mac rc=0
    for mac in D8B04C000081 D8B04C000082; do
        tr -d ' :-' <"$ini" | grep -qi "$mac" || { echo "FAIL: $mac not in program.ini after $1"; rc=1; }
    done
    [ "$rc" = 0 ] || cat "$ini"
    return "$rc"
}

rc=0
start_and_search 1 || rc=1
[ -s "$app/lang.txt" ] && echo "lang.txt written on the first start ($(wc -l <"$app/lang.txt") lines)" \
    || { echo "FAIL: no lang.txt beside tarvex.exe"; rc=1; }
# A normal close: the window's close button, which Alt+F4 stands for.
main=$(main_window 900) && xdotool key --window "${main%% *}" alt+F4
wait_tarvex || rc=1
saved_both "a normal close" && echo "program.ini holds both controllers after a normal close" || rc=1

# The session's end instead of a close: a fresh list to fill.
rm -f "$app/program.ini"
start_and_search 2 || rc=1
ip netns exec txhost "$wine_run" wineboot --end-session >/dev/null 2>&1
# Windows ends the program once it has answered the end of the session;
# under Wine it is left running, so the list must be saved by then.
saved_both "the end of the session" && echo "program.ini holds both controllers after the session ended" || rc=1
kill -KILL "$tarvex_pid" 2>/dev/null
wait "$tarvex_pid" 2>/dev/null

[ "$rc" = 0 ] || { echo "--- tarvex output"; cat "$work"/tarvex*.out; }
wine_stop
lan_end_sims || rc=1
exit "$rc"
