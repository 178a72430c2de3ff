# Shared by scripts/run, scripts/test, scripts/demo and scripts/package.
# Installs the Debian packages the build and the tests need when any is missing.

TARVEX_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev
    xvfb xauth xdotool fonts-wqy-microhei
    iproute2 procps util-linux
    desktop-file-utils appstream dpkg-dev file groff-base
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
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The packages of the build and the tests.
ensure_packages() {
    ensure_package_list "${TARVEX_PACKAGES[@]}"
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

# build DIR [cmake options...]: configure and build into DIR, two jobs (the machines have two cores).
build() {
    local dir=$1; shift
    cmake -S "$tarvex_root" -B "$tarvex_root/$dir" "$@"
    cmake --build "$tarvex_root/$dir" -j2
}
