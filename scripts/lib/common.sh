# Shared by scripts/run, scripts/test and scripts/demo.
# Installs the Debian packages the build and the tests need when any is missing.

TARVEX_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev
    xvfb xauth fonts-wqy-microhei
    iproute2
)

tarvex_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
    local missing=() p
    for p in "${TARVEX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]: configure and build into DIR, two jobs (the machines have two cores).
build() {
    local dir=$1; shift
    cmake -S "$tarvex_root" -B "$tarvex_root/$dir" "$@"
    cmake --build "$tarvex_root/$dir" -j2
}
