#!/usr/bin/env bash
# Broken settings and language files, and a settings folder that cannot be
# written: the main window (offscreen) with recorded dialogs, no network.
# The read-only pass needs root for a private mount namespace (unshare -m)
# with the folder bind-mounted read-only; without root the test is skipped
# (exit 77).
#   e2e_settings.sh BIN_DIR
set -uo pipefail

bin=${1:?usage: e2e_settings.sh BIN_DIR}
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null 2>&1; then
    echo "SKIPPED: e2e_settings needs root and unshare for the read-only settings folder"
    exit 77
fi

work=$(mktemp -d /tmp/tarvex-e2e_settings.XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

rc=0
timeout 120 "$bin/e2e_settings_client" || rc=1

mkdir -p "$work/ro"
printf '[System]\r\nLanguage=0\r\nWelcomScreen=0\r\n[DevList]\r\nCount=3\r\n[0]\r\nIsRemote=1\r\nIP=10.66.0.50\r\nName=Ro0\r\nMAC=00 00 00 00 00 00 \r\n[1]\r\nIsRemote=1\r\nIP=10.66.0.51\r\nName=Ro1\r\nMAC=00 00 00 00 00 00 \r\n[2]\r\nIsRemote=1\r\nIP=10.66.0.52\r\nName=Ro2\r\nMAC=00 00 00 00 00 00 \r\n' \
    >"$work/ro/program.ini"
# The language file exists already, so nothing needs writing at the start.
touch "$work/ro/lang.txt"
# The mount lives and dies with the private namespace.
TARVEX_READONLY_DIR="$work/ro" timeout 120 unshare -m bash -c '
    mount --make-rprivate / &&
    mount --bind "$TARVEX_READONLY_DIR" "$TARVEX_READONLY_DIR" &&
    mount -o remount,bind,ro "$TARVEX_READONLY_DIR" &&
    exec "$0" unwritableFolderLeavesFileAndSays' "$bin/e2e_settings_client" || rc=1
exit "$rc"
