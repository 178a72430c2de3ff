#!/usr/bin/env bash
# The .deb as a user gets it: its contents listed and checked, then unpacked
# into a root that is mounted read-only (a private mount namespace, so root
# needed), where both programs answer --version and the window, started
# under Xvfb with XDG_CONFIG_HOME in a scratch folder, keeps its settings
# there: the first start copies the program.ini put beside the program and
# writes lang.txt; the second start reads both back (its window title comes
# from that lang.txt, in the language of that program.ini). The window runs
# in a network namespace of its own: nothing it could send leaves.
#   package_test.sh BUILD_DIR APP_ID VERSION
# TARVEX_TEST_DEB=FILE checks that package instead of one made from BUILD_DIR.
set -uo pipefail

build=${1:?usage: package_test.sh BUILD_DIR APP_ID VERSION}
id=${2:?}
version=${3:?}
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null 2>&1; then
    echo "SKIPPED: the package test needs root and unshare for a read-only root"
    exit 77
fi
for tool in dpkg-deb cpack xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool missing (scripts/test installs it)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/tarvex-package_test.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=${TARVEX_TEST_DEB:-}
if [ -z "$deb" ]; then
    # The tests run on a finished build: cpack's up-to-date check compiles
    # nothing, it only installs and packs.
    cpack -G DEB -B "$work/cpack" --config "$build/CPackConfig.cmake" \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
    deb=$(ls "$work"/cpack/*.deb)
fi
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "tarvex_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"

# Contents.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$work/contents"
for f in usr/bin/tarvex usr/bin/tarvexctl "usr/share/applications/$id.desktop" \
    "usr/share/metainfo/$id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
    usr/share/man/man1/tarvex.1 usr/share/man/man1/tarvexctl.1 usr/share/bash-completion/completions/tarvexctl \
    usr/sbin/tarvexd usr/share/man/man8/tarvexd.8 usr/lib/systemd/system/tarvexd.service \
    usr/share/doc/tarvex/examples/tarvexd.json; do
    grep -qx "$f" "$work/contents" || fail "$f missing from the package"
done
if grep -E 'tarvex-sim|tarvex-flood|/test_|e2e_|fuzz|bench_' "$work/contents"; then
    fail "test programs in the package"
fi
dpkg-deb -f "$deb" Package | grep -qx tarvex || fail "package name"
dpkg-deb -f "$deb" Version | grep -qx "$version" || fail "package version"
dpkg-deb -f "$deb" Depends | grep -q 'libmosquitto1' || fail "Depends lacks libmosquitto1: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt libraries: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -e "$deb" "$work/control"
ls "$work/control" | grep -qE '^(pre|post)(inst|rm)$' && fail "maintainer scripts in the package"

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# A program.ini beside the installed program: Chinese, no welcome skip.
printf '[System]\r\nLanguage=1\r\n' >"$root/usr/bin/program.ini"
mkdir -p "$work/xdg"

cat >"$work/inside.sh" <<'EOF2'
set -uo pipefail
root=$1 work=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
touch "$root/usr/bin/probe" 2>/dev/null && fail "the unpacked root is still writable"
"$root/usr/bin/tarvex" --version | grep -qx "tarvex $version" || fail "tarvex --version"
"$root/usr/bin/tarvexctl" --version | grep -qx "tarvexctl $version" || fail "tarvexctl --version"
"$root/usr/sbin/tarvexd" --version | grep -qx "tarvexd $version" || fail "tarvexd --version"
export XDG_CONFIG_HOME=$work/xdg
# A real X window, whatever the test run chose for the others.
export QT_QPA_PLATFORM=xcb
# A package made from the sanitized build: libxkbcommon-x11's keymap set-up
# trips ASan's strict string checks (strndup of an unterminated buffer with
# its length), outside this program; the other checks stay on.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}
fi
user=$XDG_CONFIG_HOME/tarvex

# Starts the window, waits for a window with this title, ends it.
window_with_title() {
    local title=$1 pid found=0
    "$root/usr/bin/tarvex" >"$work/tarvex.log" 2>&1 &
    pid=$!
    for _ in $(seq 150); do
        if xdotool search --name "^$title\$" >/dev/null 2>&1; then found=1; break; fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ "$found" = 1 ] || { cat "$work/tarvex.log" >&2; xdotool search --name . getwindowname %@ >&2 2>/dev/null; return 1; }
}

# First start: the user's folder is made and takes the starting content.
window_with_title "欢迎使用Tarvex V$version" || fail "first start: no Chinese welcome window"
grep -q '^Language=1' "$user/program.ini" || fail "program.ini not copied into $user"
# The kill (SIGTERM) closed the windows the usual way, which writes the port.
grep -q '^GPIOPort=8899' "$user/program.ini" || fail "SIGTERM did not end the program the usual way"
grep -q '^lang_Wel_Title|' "$user/lang.txt" || fail "lang.txt not written into $user"

# Second start: the settings there are found again.
sed -i 's/^lang_Wel_Title|[^\r]*/lang_Wel_Title|设置来自用户文件夹|Settings from the user folder/' "$user/lang.txt"
window_with_title "设置来自用户文件夹 V$version" || fail "second start: the user's lang.txt and program.ini not read"
echo "inside: read-only root, --version of both, settings kept in \$XDG_CONFIG_HOME/tarvex"
EOF2

timeout 240 unshare -m -n bash -c '
    ip link set lo up 2>/dev/null
    mount --make-rprivate / &&
    mount --bind "$1" "$1" &&
    mount -o remount,bind,ro "$1" &&
    exec xvfb-run -a -s "-nolisten tcp -screen 0 1024x768x24" bash "$2/inside.sh" "$1" "$2" "$3"' \
    bash "$root" "$work" "$version" || fail "the read-only install"
[ -z "$(ls -A "$root/usr/bin" | grep -v -x -e tarvex -e tarvexctl -e program.ini)" ] || fail "files written beside the program"
echo "package_test: $(basename "$deb") checked ($(wc -l <"$work/contents") entries)"
