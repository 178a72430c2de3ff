# Shared by the MQTT scenario, its benchmark and the demo: a Mosquitto
# broker in txhost on loopback with its own config and password file (no
# system service), tarvexd started and stopped by pid, and waits for lines
# in the files that independent clients (mosquitto_sub) write.
# Source it after lanlib.sh; it needs $work and $bin.

broker_pid=""
broker_user=tarvex
broker_password=mqtt-e2e-pw

mqtt_require_tools() {
    local tool
    for tool in mosquitto mosquitto_sub mosquitto_pub mosquitto_passwd openssl stdbuf; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIPPED: $lan_name needs $tool (packages mosquitto, mosquitto-clients, openssl)"
            exit 77
        fi
    done
}

# The test CA, a server certificate for 127.0.0.1 signed by it, and a
# second CA that signed nothing the broker shows.
mqtt_make_certificates() {
    local d="$work/tls"
    mkdir -p "$d"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$d/ca.key" -out "$d/ca.pem" -days 2 \
        -subj "/CN=tarvex test CA" >/dev/null 2>&1 || return 1
    openssl req -newkey rsa:2048 -nodes -keyout "$d/server.key" -out "$d/server.csr" \
        -subj "/CN=127.0.0.1" >/dev/null 2>&1 || return 1
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$d/server.ext"
    openssl x509 -req -in "$d/server.csr" -CA "$d/ca.pem" -CAkey "$d/ca.key" -CAcreateserial \
        -out "$d/server.pem" -days 2 -extfile "$d/server.ext" >/dev/null 2>&1 || return 1
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$d/other.key" -out "$d/other-ca.pem" -days 2 \
        -subj "/CN=another CA" >/dev/null 2>&1 || return 1
    chmod 755 "$d"
    chmod 644 "$d"/*
}

# The broker's files: plain MQTT on 127.0.0.1:1883 and, when the
# certificates exist, TLS on 127.0.0.1:8883; a login is needed on both.
mqtt_write_broker_config() {
    chmod 711 "$work"
    rm -f "$work/broker.passwd"
    mosquitto_passwd -b -c "$work/broker.passwd" "$broker_user" "$broker_password" >/dev/null 2>&1 || return 1
    chown mosquitto: "$work/broker.passwd" 2>/dev/null || chmod 644 "$work/broker.passwd"
    {
        echo "per_listener_settings false"
        echo "allow_anonymous false"
        echo "password_file $work/broker.passwd"
        echo "persistence false"
        echo "log_dest stderr"
        echo "set_tcp_nodelay true"
        echo "listener 1883 127.0.0.1"
        if [ -f "$work/tls/server.pem" ]; then
            echo "listener 8883 127.0.0.1"
            echo "cafile $work/tls/ca.pem"
            echo "certfile $work/tls/server.pem"
            echo "keyfile $work/tls/server.key"
        fi
    } >"$work/broker.conf"
}

# Starts the broker in txhost; ready when it takes a subscription (bounded).
mqtt_broker_start() {
    ip netns exec txhost mosquitto -c "$work/broker.conf" </dev/null >>"$work/broker.out" 2>&1 9>&- &
    broker_pid=$!
    pids+=("$broker_pid")
    local i
    for i in $(seq 100); do
        timeout 5 ip netns exec txhost mosquitto_pub -h 127.0.0.1 -p 1883 -u "$broker_user" -P "$broker_password" \
            -t probe/ready -n -q 1 >/dev/null 2>&1 9>&- && return 0
        kill -0 "$broker_pid" 2>/dev/null || { echo "the broker did not start"; cat "$work/broker.out"; return 1; }
        sleep 0.1
    done
    echo "the broker did not become ready"
    return 1
}

mqtt_broker_stop() {
    [ -n "$broker_pid" ] || return 0
    kill -TERM "$broker_pid" 2>/dev/null
    wait "$broker_pid" 2>/dev/null
    mqtt_forget_pid "$broker_pid"
    broker_pid=""
}

# mqtt_forget_pid PID: a process stopped here is no simulator for lan_end_sims.
mqtt_forget_pid() {
    local keep=() p
    for p in "${pids[@]}"; do [ "$p" != "$1" ] && keep+=("$p"); done
    pids=("${keep[@]}")
}

mqtt_sub_once() {
    timeout 20 ip netns exec txhost mosquitto_sub -h 127.0.0.1 -p 1883 -u "$broker_user" -P "$broker_password" "$@" 9>&-
}

# mqtt_watch FILE TOPIC...: a subscriber in the background writing
# "unix-time retained topic payload" lines; its pid in watch_pid.
mqtt_watch() {
    local file=$1; shift
    local args=() t
    for t in "$@"; do args+=(-t "$t"); done
    ip netns exec txhost stdbuf -oL mosquitto_sub -h 127.0.0.1 -p 1883 -u "$broker_user" -P "$broker_password" \
        -q 1 -F '%U %r %t %p' "${args[@]}" </dev/null >"$file" 2>&1 9>&- &
    watch_pid=$!
    pids+=("$watch_pid")
}

mqtt_stop_pid() {
    kill -TERM "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    mqtt_forget_pid "$1"
}

mqtt_pub() {
    timeout 20 ip netns exec txhost mosquitto_pub -h 127.0.0.1 -p 1883 -u "$broker_user" -P "$broker_password" \
        -q 1 "$@" 9>&-
}

# tarvexd_start NAME CONFIG [OPTION...]: tarvexd in txhost, its log in
# NAME.log; pid in tarvexd_pid.
tarvexd_start() {
    local name=$1 config=$2
    shift 2
    ip netns exec txhost "$bin/tarvexd" --config "$config" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.log" 9>&- &
    tarvexd_pid=$!
    pids+=("$tarvexd_pid")
}

# tarvexd_stop PID: SIGTERM; non-zero when it did not end cleanly.
tarvexd_stop() {
    local status=0
    kill -TERM "$1" 2>/dev/null
    wait "$1" || status=$?
    mqtt_forget_pid "$1"
    return "$status"
}

# wait_line FILE REGEX SECONDS: true once a line of FILE matches (extended regex).
wait_line() {
    local i
    for ((i = 0; i < $3 * 20; i++)); do
        grep -Eq -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "no line matching '$2' in $1 within $3 s"
    return 1
}

# count_lines FILE REGEX
count_lines() {
    grep -Ec -- "$2" "$1" 2>/dev/null || true
}
