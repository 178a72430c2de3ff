#!/usr/bin/env bash
# The MSI installed and removed under Wine in a prefix of its own, which is
# thrown away after: the files in Program Files\Tarvex, the entry in the
# shared Start menu (not the user's), and nothing of either after msiexec /x.
# Inside a network namespace of its own where one can be had.
#   msi_check.sh MSI
set -euo pipefail
msi=$(realpath "${1:?usage: msi_check.sh MSI}")
wine=${TARVEX_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
scratch=$(mktemp -d /tmp/tarvex-msi.XXXXXX)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
# No menu entries of the desktop for what the prefix installs.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
finish() {
    local rc=$?
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$scratch"
    exit "$rc"
}
trap finish EXIT

isolate=()
if [ "$(id -u)" -eq 0 ]; then
    isolate=(unshare --net)
elif unshare --user --map-root-user --net true 2>/dev/null; then
    isolate=(unshare --user --map-root-user --net)
fi
# wine_do: runs a Windows program in the prefix and waits until all of it ended.
wine_do() {
    "${isolate[@]}" bash -c '"$1" "${@:3}" && "$2" -w' _ "$wine" "$wineserver" "$@" >/dev/null 2>&1
}

drive=$WINEPREFIX/drive_c
program_dir="$drive/Program Files/Tarvex"
shared_entry="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Tarvex.lnk"
fail() { echo "MSI check: $*" >&2; exit 1; }

wine_do wineboot -i || fail "the Wine prefix could not be made"
wine_do msiexec /i "Z:$msi" /qn || fail "msiexec /i failed"
for f in tarvex.exe tarvexctl.exe Qt6Core.dll Qt6Widgets.dll platforms/qwindows.dll img; do
    [ -e "$program_dir/$f" ] || fail "the install lacks Program Files\\Tarvex\\$f"
done
[ -f "$shared_entry" ] || fail "no Start-menu entry in the shared Start menu (ProgramData)"
grep -aqi 'tarvex.exe' "$shared_entry" || fail "the Start-menu entry does not lead to tarvex.exe"
user_entries=$(find "$drive/users" -path '*Start Menu*' -iname 'Tarvex*.lnk' | wc -l)
[ "$user_entries" -eq 0 ] || fail "a per-machine install put an entry in a user's Start menu"
echo "MSI installed under Wine: $(find "$program_dir" -type f | wc -l) files in Program Files\\Tarvex, the entry in the shared Start menu."

wine_do msiexec /x "Z:$msi" /qn || fail "msiexec /x failed"
[ ! -e "$program_dir/tarvex.exe" ] || fail "tarvex.exe is still there after msiexec /x"
[ ! -e "$shared_entry" ] || fail "the Start-menu entry is still there after msiexec /x"
if [ -d "$program_dir" ]; then
    left=$(find "$program_dir" -type f | wc -l)
    [ "$left" -eq 0 ] || fail "$left files left in Program Files\\Tarvex after msiexec /x"
fi
echo "MSI removed under Wine: no file and no Start-menu entry left."
