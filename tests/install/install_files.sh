#!/usr/bin/env bash
# "cmake --install" into a temporary prefix: exactly the files of a desktop
# install (the two programs, desktop entry, AppStream data, icon, manual
# pages, completion) and of tarvexd (program, manual page, systemd unit,
# example configuration), and each of them valid for the tools that read it.
#   install_files.sh BUILD_DIR APP_ID VERSION
set -euo pipefail

build=${1:?usage: install_files.sh BUILD_DIR APP_ID VERSION}
id=${2:?}
version=${3:?}
work=$(mktemp -d /tmp/tarvex-install_files.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/usr" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

expected=$(sort <<EOF2
usr/bin/tarvex
usr/bin/tarvexctl
usr/share/applications/$id.desktop
usr/share/metainfo/$id.metainfo.xml
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/man/man1/tarvex.1
usr/share/man/man1/tarvexctl.1
usr/share/bash-completion/completions/tarvexctl
usr/sbin/tarvexd
usr/share/man/man8/tarvexd.8
usr/lib/systemd/system/tarvexd.service
usr/share/doc/tarvex/examples/tarvexd.json
EOF2
)
actual=$(cd "$work" && find usr -type f | sort)
[ "$actual" = "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2; fail "installed files differ (< expected, > installed)"; }
[ -x "$work/usr/bin/tarvex" ] && [ -x "$work/usr/bin/tarvexctl" ] || fail "programs not executable"

desktop-file-validate "$work/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx "Icon=$id" "$work/usr/share/applications/$id.desktop" || fail "desktop entry names another icon"
grep -qx "Exec=tarvex" "$work/usr/share/applications/$id.desktop" || fail "desktop entry starts something else"
appstreamcli validate --no-net --pedantic "$work/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$work/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo lacks release $version"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$work/usr/share/metainfo/$id.metainfo.xml" ||
    fail "metainfo does not launch the desktop entry"
grep -q '<svg' "$work/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "icon is no SVG"

for page in tarvex tarvexctl; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$work/usr/share/man/man1/$page.1" 2>&1)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
    # Read whole first: grep -q ending early would fail the pipe.
    text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 "$work/usr/share/man/man1/$page.1")
    grep -q "settings" <<<"$text" || fail "$page.1 says nothing of the settings folder"
done
warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$work/usr/share/man/man8/tarvexd.8" 2>&1)
[ -z "$warnings" ] || fail "tarvexd.8: $warnings"
# Read whole first: grep -q ending early would fail the pipe. The page is
# justified, so words may stand further apart than one blank.
page=$(LC_ALL=C.UTF-8 groff -man -Tutf8 "$work/usr/share/man/man8/tarvexd.8" | tr -s " ")
grep -q "Check the configuration" <<<"$page" || fail "tarvexd.8 says nothing of --check-config"
unit=$work/usr/lib/systemd/system/tarvexd.service
for line in "DynamicUser=yes" "NoNewPrivileges=yes" "ProtectSystem=strict" "ProtectHome=yes" "StateDirectory=tarvexd" \
    "LoadCredential=tarvexd.json:/etc/tarvex/tarvexd.json" "ExecStart=/usr/sbin/tarvexd --config %d/tarvexd.json"; do
    grep -qx "$line" "$unit" || fail "tarvexd.service lacks $line"
done
# The example is complete: the only complaint here is a file it names.
rc=0
"$build/bin/tarvexd" --check-config "$work/usr/share/doc/tarvex/examples/tarvexd.json" >/dev/null 2>"$work/check.err" || rc=$?
[ "$rc" -eq 2 ] && grep -q "password_file: cannot read" "$work/check.err" ||
    fail "the example configuration: $(cat "$work/check.err")"
grep -q "settings-dir" "$work/usr/share/bash-completion/completions/tarvexctl" || fail "completion lacks --settings-dir"
bash -n "$work/usr/share/bash-completion/completions/tarvexctl" || fail "completion script does not parse"

echo "install_files: $(echo "$actual" | wc -l) files installed and valid"
