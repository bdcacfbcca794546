#!/usr/bin/env bash
# Checks what an install of Kestrava puts down against scripts/installed-files.txt: every listed
# file there, nothing else, each PNG icon in the size its folder names.
#   scripts/check-install.sh <build folder>   installs the build with `cmake --install` into a
#                                             temporary DESTDIR under /usr and checks that tree
#   scripts/check-install.sh <package.deb>    checks the files the Debian package holds
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
target="${1:?usage: check-install.sh <build folder | package.deb>}"
prefix=/usr

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

if [[ "$target" == *.deb ]]; then
    what="package $(basename "$target")"
    # Only the files: dpkg-deb lists the folders as well.
    dpkg-deb -x "$target" "$tmp/root"
else
    what="install of $target"
    DESTDIR="$tmp/root" cmake --install "$target" --prefix "$prefix" >"$tmp/install.log" 2>&1 || {
        cat "$tmp/install.log" >&2
        echo "check-install: cmake --install failed" >&2
        exit 1
    }
fi

root="$tmp/root$prefix"
grep -v -e '^#' -e '^[[:space:]]*$' "$here/installed-files.txt" | LC_ALL=C sort >"$tmp/expected"
# Everything under the root, not only under the prefix: a file put outside /usr is extra too.
(cd "$tmp/root" && find . ! -type d | sed "s|^\./${prefix#/}/||; s|^\./|/|") | LC_ALL=C sort \
    >"$tmp/found"

status=0
while read -r f; do
    echo "check-install: missing from the $what: $f" >&2
    status=1
done < <(LC_ALL=C comm -23 "$tmp/expected" "$tmp/found")
while read -r f; do
    echo "check-install: not expected in the $what: $f" >&2
    status=1
done < <(LC_ALL=C comm -13 "$tmp/expected" "$tmp/found")

# Each PNG icon is the size of its folder.
while read -r f; do
    [[ "$f" =~ /([0-9]+)x([0-9]+)/apps/.*\.png$ ]] || continue
    [ -f "$root/$f" ] || continue
    size="${BASH_REMATCH[1]} x ${BASH_REMATCH[2]}"
    if ! LC_ALL=C file -b "$root/$f" | grep -q "^PNG image data, $size,"; then
        echo "check-install: $f is not a $size PNG: $(file -b "$root/$f")" >&2
        status=1
    fi
done <"$tmp/expected"

if [ "$status" -eq 0 ]; then
    echo "check-install: the $what holds the $(wc -l <"$tmp/expected") files an installed Kestrava needs"
fi
exit "$status"
