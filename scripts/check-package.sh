#!/usr/bin/env bash
# Checks the Debian package that `make package` built:
#  1. it holds the files of scripts/installed-files.txt, and nothing else;
#  2. lintian reports no error and no warning about it.
#   scripts/check-package.sh <package build folder> <test build folder>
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
