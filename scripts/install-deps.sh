#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Kestrava needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake make g++ clang-format ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-documentation-tools qt6-qpa-plugins libqt6sql6-sqlite
  libqt6svg6 qt6-svg-dev libgl-dev
  fonts-liberation2
  xvfb xauth imagemagick x11-utils
  curl python3
  desktop-file-utils appstream
  dpkg-dev file
  locales
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is installed"
else
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The C-library locales the tests run under (decimal comma and decimal point). localedef writes
# into the shared locale archive; a locale already there is left alone.
locales=(de_DE fr_FR en_US)
for l in "${locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qx "${l}.utf8"; then
    echo "install-deps: generating ${l}.UTF-8"
    $sudo localedef -i "$l" -c -f UTF-8 -A /usr/share/locale/locale.alias "${l}.UTF-8"
  fi
done
