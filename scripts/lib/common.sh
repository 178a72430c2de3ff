# Shared by scripts/run, scripts/test, scripts/demo and scripts/package.
# Installs the Debian packages the build and the tests need when any is missing.

TARVEX_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev libpng-dev
    xvfb xauth xdotool fonts-wqy-microhei
    iproute2 procps util-linux
    desktop-file-utils appstream dpkg-dev file groff-base
    # tarvexd's MQTT and Modbus TCP fronts
    libmosquitto-dev libmodbus-dev
)

# scripts/test and scripts/demo: tarvexd's broker, its clients, the test
# CA's tool and the Modbus client of its end-to-end test.
TARVEX_MQTT_TEST_PACKAGES=(
    mosquitto mosquitto-clients openssl mbpoll
)

# scripts/package: the .deb, its library dependencies (dpkg-shlibdeps
# reads the ELF files with file) and the package test's tools.
TARVEX_PACKAGING_PACKAGES=(
    dpkg-dev file desktop-file-utils appstream xvfb xauth xdotool
)

# scripts/fuzz only: clang with libFuzzer. The runtime package follows the
# installed clang's major version (fuzz_packages fills it in).
TARVEX_FUZZ_PACKAGES=(
    clang
)

# What a first build takes on one core of the development machine, in
# seconds of CPU (user and system time of the build), for the line that
# says how long the wait will be.
TARVEX_CPU_WINDOW=320
TARVEX_CPU_DEMO=450
TARVEX_CPU_TEST=1400
TARVEX_CPU_PACKAGE=450

tarvex_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs the packages named as arguments when any is missing.
ensure_package_list() {
    local missing=() p
    for p in "$@"; do
        if ! package_installed "$p"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    # Packages such as the MQTT broker would start a system service of their
    # own; the tests start what they need themselves, so none is started.
    local policy=/usr/sbin/policy-rc.d own_policy=
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | as_root tee "$policy" >/dev/null
        as_root chmod 755 "$policy"
        own_policy=1
    fi
    local status=0
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" || status=$?
    [ -n "$own_policy" ] && as_root rm -f "$policy"
    return $status
}

# The packages of the build and the tests.
ensure_packages() {
    ensure_package_list "${TARVEX_PACKAGES[@]}"
}

# The broker and its clients, for tarvexd's end-to-end test and demo.
ensure_mqtt_test_packages() {
    ensure_package_list "${TARVEX_MQTT_TEST_PACKAGES[@]}"
}

# clang, then the libFuzzer runtime of its major version (libclang-rt-N-dev).
ensure_fuzz_packages() {
    ensure_package_list "${TARVEX_FUZZ_PACKAGES[@]}"
    local major
    major=$(clang --version | sed -n 's/.*clang version \([0-9]*\)\..*/\1/p' | head -n1)
    if [ -z "$major" ]; then
        echo "Cannot tell the version of clang" >&2
        return 1
    fi
    local rt="libclang-rt-$major-dev"
    if package_installed "$rt"; then
        return 0
    fi
    if ! apt-cache policy "$rt" 2>/dev/null | grep -q 'Candidate: [0-9]'; then
        as_root apt-get update
        # Older releases ship libFuzzer in libclang-common-N-dev.
        apt-cache policy "$rt" 2>/dev/null | grep -q 'Candidate: [0-9]' || rt="libclang-common-$major-dev"
    fi
    ensure_package_list "$rt"
}

# How many compile jobs this machine holds: one a core, fewer when the free
# memory would not hold them (the sanitized build's largest files take
# about 1.5 GB each).
build_jobs() {
    local cores available_kb by_memory
    cores=$(nproc 2>/dev/null || echo 2)
    available_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
    by_memory=$(( ${available_kb:-0} / (1536 * 1024) ))
    [ "$by_memory" -lt 1 ] && by_memory=1
    [ "$by_memory" -lt "$cores" ] && cores=$by_memory
    echo "$cores"
}

# build DIR WHAT CPU_SECONDS [cmake options...] [-- TARGET...]: configures DIR
# and builds the targets (all when none are named) with build_jobs jobs. WHAT
# and CPU_SECONDS (what a first build of it takes on one core of the
# development machine) make the line that says what is coming and how long.
build() {
    local dir=$1 what=$2 cpu_seconds=$3
    shift 3
    local options=() targets=()
    while [ $# -gt 0 ]; do
        if [ "$1" = "--" ]; then
            shift
            targets=("$@")
            break
        fi
        options+=("$1")
        shift
    done
    local jobs estimate
    jobs=$(build_jobs)
    estimate=$(( (cpu_seconds + jobs - 1) / jobs ))
    if [ "$estimate" -ge 90 ]; then
        estimate="about $(( (estimate + 30) / 60 )) minutes"
    else
        estimate="about $estimate seconds"
    fi
    if [ -f "$tarvex_root/$dir/CMakeCache.txt" ]; then
        echo "Building $what in $dir/ with $jobs jobs: what changed since the last build ($estimate for all of it)."
    else
        echo "Building $what in $dir/ with $jobs jobs: $estimate on this machine the first time, seconds afterwards."
    fi
    cmake -S "$tarvex_root" -B "$tarvex_root/$dir" "${options[@]}" >/dev/null
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$tarvex_root/$dir" -j"$jobs" --target "${targets[@]}"
    else
        cmake --build "$tarvex_root/$dir" -j"$jobs"
    fi
}
