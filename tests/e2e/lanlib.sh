# Shared by the end-to-end scenarios, the LAN benchmarks and the demo: the
# root check, one user of the test LAN at a time, simulators in txdevN with
# their traces, and taking everything down on every exit.
# Source it after setting: lan_name (for messages) and bin (the build's bin/).

lan_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
netlan="$lan_here/netlan"
pids=()
work=""
lan_keep_work=0

# Exits with 77 (CTest: skipped) where the LAN cannot be built.
lan_require_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIPPED: $lan_name needs root to build the test LAN (network namespaces); run scripts/test as root"
        exit 77
    fi
    if ! command -v ip >/dev/null 2>&1; then
        echo "SKIPPED: $lan_name needs the ip command (package iproute2)"
        exit 77
    fi
}

# The namespaces have fixed names: one scenario at a time on this machine,
# also across separate runs (bounded wait).
lan_lock() {
    exec 9>/tmp/tarvex-netlan.lock
    if ! flock -w "${1:-600}" 9; then
        echo "$lan_name: the test LAN stayed busy (lock /tmp/tarvex-netlan.lock)"
        exit 1
    fi
}

# lan_stop_pids PID...: SIGTERM to each, SIGKILL to any still there 5 s later.
lan_stop_pids() {
    local p
    for p in "$@"; do kill -TERM "$p" 2>/dev/null || true; done
    for p in "$@"; do
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$p" 2>/dev/null || true
    done
}

lan_stop_sims() {
    lan_stop_pids "${pids[@]}"
    pids=()
}

lan_cleanup() {
    local rc=$?
    lan_stop_sims
    "$netlan" down >/dev/null || rc=1
    if [ -n "$work" ]; then
        if [ "$rc" -ne 0 ] && [ "$rc" -ne 130 ]; then
            echo "--- simulator output and traces (kept in $work)"
            tail -n 30 "$work"/*.out "$work"/*.jsonl 2>/dev/null | cut -c1-300
        elif [ "$lan_keep_work" -eq 0 ]; then
            rm -rf "$work"
        fi
    fi
    exit "$rc"
}

# lan_up N [WORKDIR]: a fresh LAN with N device namespaces; traces go to
# WORKDIR (a new temporary folder when not given).
lan_up() {
    lan_up_segments "$1" 0 "${2:-}"
}

# lan_up_segments N M [WORKDIR]: as lan_up, and M more device namespaces
# (txdevN+1..txdevN+M, 10.67.0.11 ...) on a second segment that txhost reaches
# through eth1; its default route stays on eth0.
lan_up_segments() {
    work=${3:-$(mktemp -d "/tmp/tarvex-$lan_name.XXXXXX")}
    [ -n "${3:-}" ] && lan_keep_work=1
    mkdir -p "$work"
    trap lan_cleanup EXIT
    trap 'exit 130' INT TERM
    "$netlan" down >/dev/null
    "$netlan" up "$1" "$2" >/dev/null || exit 1
}

# lan_readdress NS ADDRESS: the device namespace's only address becomes
# ADDRESS/24 on its LAN link (another device's address, or one outside
# 10.66.0.0/24); its default route stays on the link, so answers still reach
# txhost. Before the simulator starts: it announces its first address.
lan_readdress() {
    ip -n "$1" addr flush dev eth0
    ip -n "$1" addr add "$2/24" dev eth0
    ip -n "$1" route replace default dev eth0
}

# sim N ARGS...: a simulator in txdevN, its trace in simN.jsonl, its output
# in simN.out.
sim() {
    local n=$1; shift
    ip netns exec "txdev$n" "$bin/tarvex-sim" "$@" --log "$work/sim$n.jsonl" \
        </dev/null >"$work/sim$n.out" 2>&1 9>&- &
    pids+=($!)
}

# Ready when every simulator has written its first trace line (bounded wait).
lan_wait_sims() {
    local n
    for ((n = 1; n <= ${#pids[@]}; n++)); do
        for _ in $(seq 100); do
            [ -s "$work/sim$n.jsonl" ] && break
            kill -0 "${pids[$((n - 1))]}" 2>/dev/null || { echo "simulator $n did not start"; cat "$work/sim$n.out"; exit 1; }
            sleep 0.1
        done
        [ -s "$work/sim$n.jsonl" ] || { echo "simulator $n not ready"; exit 1; }
    done
}

# Stops the simulators; non-zero when one of them did not end cleanly (a
# sanitizer report ends it with an error status).
lan_end_sims() {
    local i status rc=0
    for i in "${!pids[@]}"; do
        kill -TERM "${pids[$i]}" 2>/dev/null || true
        status=0
        wait "${pids[$i]}" || status=$?
        if [ "$status" -ne 0 ]; then
            echo "simulator $((i + 1)) exited with status $status"
            rc=1
        fi
    done
    pids=()
    return "$rc"
}

# lan_run PROGRAM ARGS...: runs a program of bin/ in txhost, offscreen, bounded.
lan_run() {
    local program=$1; shift
    timeout "${lan_timeout:-240}" ip netns exec txhost env QT_QPA_PLATFORM=offscreen TARVEX_E2E_DIR="$work" \
        "$bin/$program" "$@" 9>&-
}
