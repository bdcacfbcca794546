#!/usr/bin/env bash
# Checks the Debian package that `make package` built:
#  1. it holds the files of scripts/installed-files.txt, and nothing else;
#  2. lintian reports no error and no warning about it;
#  3. installed into the system, /usr/bin/kestrava starts (headless, with a temporary home that
#     has seen the welcome topic: Run=1), opens its help from /usr/share/kestrava and, closed
#     through its File menu, writes its settings to ~/.config/Quorvane/Kestrava/kestrava.ini;
#     its help window and the payment schedule come from their modules in
#     /usr/lib/kestrava/modules, where the network module lies too, and it starts without the
#     help, SQL and network libraries;
#     then the package is purged and the machine's package list is as it was.
# Step 3 installs into /usr, so it runs as root only (as in CI); elsewhere it is skipped with a
# message.
#   scripts/check-package.sh <package build folder> <test build folder>
# The test build folder holds the input plugin that plays the user in step 3
# (tests/support/driver/ProgramDriver.cpp, loaded through QT_PLUGIN_PATH): it presses F1, waits
# for the help window's contents, reports the help file the help engine opened, opens the
# payment schedule through File > Payment Schedule and ends the program through File > Exit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
package_build="${1:?usage: check-package.sh <package build folder> <test build folder>}"
test_build="${2:?usage: check-package.sh <package build folder> <test build folder>}"

shopt -s nullglob
debs=("$package_build"/kestrava_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "check-package: expected one kestrava_*.deb in $package_build, found ${#debs[@]}" >&2
    exit 1
fi
deb="$(cd "$(dirname "${debs[0]}")" && pwd)/$(basename "${debs[0]}")"
echo "check-package: $deb"

# 1. The files.
bash "$here/check-install.sh" "$deb"

# 2. lintian: errors and warnings fail; an intended tag has an override with its reason.
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb"
echo "check-package: lintian reports no error and no warning"

# 3. The installed copy.
if [ "$(id -u)" -ne 0 ]; then
    echo "check-package: SKIPPED installing the package and starting /usr/bin/kestrava:" \
        "that needs root (CI runs it)"
    exit 0
fi
known="$(dpkg-query -W -f='${db:Status-Status}' kestrava 2>/dev/null || true)"
if [ -n "$known" ] && [ "$known" != not-installed ]; then
    echo "check-package: a kestrava package is already installed on this machine;" \
        "remove it first (apt-get purge kestrava), it is not replaced by a check" >&2
    exit 1
fi
plugins="$(cd "$test_build" && pwd)/tests/support/plugins"
if [ ! -f "$plugins/generic/libkestrava_driver.so" ]; then
    echo "check-package: no driver plugin $plugins/generic/libkestrava_driver.so" \
        "(build $test_build first)" >&2
    exit 1
fi

tmp="$(mktemp -d)"
chmod 755 "$tmp"
# A purged package may stay known to dpkg as not-installed; that counts as absent.
packages() {
    dpkg-query -W -f='${Package}:${Architecture} ${db:Status-Status}\n' |
        awk '$2 != "not-installed"' | LC_ALL=C sort
}
packages >"$tmp/packages-before"
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q "$@"; }
restore() {
    # Whatever the install brought in goes again: the package and any dependency it pulled.
    local added
    packages >"$tmp/packages-now"
    added="$(LC_ALL=C comm -13 "$tmp/packages-before" "$tmp/packages-now" | cut -d' ' -f1)"
    if [ -n "$added" ]; then
        # shellcheck disable=SC2086
        apt_get purge -y $added >"$tmp/purge.log" 2>&1 || cat "$tmp/purge.log" >&2
    fi
    packages >"$tmp/packages-after"
    if ! cmp -s "$tmp/packages-before" "$tmp/packages-after"; then
        echo "check-package: the machine's packages differ from before the check:" >&2
        diff "$tmp/packages-before" "$tmp/packages-after" >&2 || true
        rm -rf "$tmp"
        return 1
    fi
    echo "check-package: package purged; the machine's packages are as before"
    rm -rf "$tmp"
}
trap 'restore || exit 1' EXIT

apt_get install -y --no-install-recommends "$deb" >"$tmp/install.log" 2>&1 || {
    cat "$tmp/install.log" >&2
    echo "check-package: apt-get install of the package failed" >&2
    exit 1
}
echo "check-package: installed $(dpkg-query -W -f='${Package} ${Version}' kestrava)"

home="$tmp/home"
settings="$home/.config/Quorvane/Kestrava"
mkdir -p "$settings" "$tmp/runtime"
chmod 700 "$tmp/runtime"
# Loan 1 is not the example, so the values read are seen again in the file written; no Payment
# key, so its presence shows the file was written at the close.
printf '[LastValues]\r\nLoan=250000\r\nterm=180\r\n[GeneralValues]\r\nRun=1\r\n' \
    >"$settings/kestrava.ini"

status=0
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$tmp/runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=kestravadriver \
    KESTRAVA_DRIVER_STEPS="$(printf '%s\n' 'key F1' help 'menu File1 mnuFileSchedule' \
        'print lblNote1' 'menu File1 mnuFileExit')" \
    timeout 120 /usr/bin/kestrava >"$tmp/out.txt" 2>"$tmp/err.txt" || status=$?
fail() {
    echo "check-package: $*" >&2
    echo "--- standard output:" >&2
    cat "$tmp/out.txt" >&2
    echo "--- standard error:" >&2
    cat "$tmp/err.txt" >&2
    echo "--- files in the temporary home:" >&2
    (cd "$home" && find . -type f) >&2
    exit 1
}
[ "$status" -eq 0 ] || fail "/usr/bin/kestrava ended with $status"

# The help: opened, with its contents read, from the installed data folder; its index is made in
# the user's cache folder (named after the file it indexes: help-<first 16 hex digits of the
# SHA-1 of its path>.qhc).
help_file=/usr/share/kestrava/kestrava.hlp
grep -q '^helpContents=[1-9][0-9]* entries' "$tmp/out.txt" ||
    fail "the help window did not show the contents of its help"
grep -qx "helpFile=$help_file" "$tmp/out.txt" || fail "the help engine did not open $help_file"
index="help-$(printf '%s' "$help_file" | sha1sum | cut -c1-16).qhc"
[ -f "$home/.cache/Quorvane/Kestrava/$index" ] ||
    fail "no help index for $help_file in ~/.cache/Quorvane/Kestrava"
help_module=/usr/lib/kestrava/modules/kestrava_helpwindow.so
[ -f "$help_module" ] || fail "no module $help_module"
if readelf -d /usr/bin/kestrava | grep -q 'NEEDED.*libQt6\(Help\|Sql\|Network\)'; then
    fail "/usr/bin/kestrava loads the help, SQL or network libraries at start"
fi
network_module=/usr/lib/kestrava/modules/kestrava_network.so
[ -f "$network_module" ] || fail "no module $network_module"
readelf -d "$network_module" | grep -q 'NEEDED.*libQt6Network' ||
    fail "$network_module does not bring Qt Network"
echo "check-package: /usr/bin/kestrava starts without Qt Help, Qt SQL and Qt Network;" \
    "$network_module brings Qt Network"
echo "check-package: the help opened from $help_file through $help_module" \
    "($(grep '^helpContents=' "$tmp/out.txt"))"

# The payment schedule: its window, made by the installed module, loaded only then.
module=/usr/lib/kestrava/modules/kestrava_schedulewindow.so
[ -f "$module" ] || fail "no module $module"
grep -qx 'lblNote1=' "$tmp/out.txt" || fail "the payment schedule window did not open"
if readelf -d /usr/bin/kestrava | grep -q 'NEEDED.*libQt6\(Charts\|PrintSupport\)'; then
    fail "/usr/bin/kestrava loads the chart or print libraries at start"
fi
echo "check-package: the payment schedule opened through $module"

# The settings: written at the close, under the home's configuration folder only.
written="$settings/kestrava.ini"
tr -d '\r' <"$written" >"$tmp/written.txt"
for line in 'Loan=250000' 'term=180' 'Run=1' 'Interest2=8.75'; do
    grep -qx "$line" "$tmp/written.txt" || fail "kestrava.ini lacks $line"
done
grep -q '^Payment=' "$tmp/written.txt" || fail "kestrava.ini was not written at the close"
others="$(cd "$home" && find . -type f -iname 'kestrava.ini' ! -path './.config/Quorvane/Kestrava/*')"
[ -z "$others" ] || fail "settings written elsewhere: $others"
[ ! -e /usr/bin/kestrava.ini ] && [ ! -e /usr/bin/Kestrava.Ini ] ||
    fail "an installed copy wrote its settings beside /usr/bin/kestrava"
echo "check-package: settings written to ~/.config/Quorvane/Kestrava/kestrava.ini at the close"
