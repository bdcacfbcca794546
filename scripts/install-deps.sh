#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Kestrava needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake make g++ clang-format ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-documentation-tools qt6-qpa-plugins libqt6sql6-sqlite
  libqt6svg6 qt6-svg-dev libgl-dev
  qt6-charts-dev libqt6opengl6-dev
  fonts-liberation2
  xvfb xauth imagemagick x11-utils
  libsm-dev libice-dev
  # the program loads the font configuration early, through fontconfig (FontConfigPreload)
  libfontconfig-dev
  curl python3
  desktop-file-utils appstream
  dpkg-dev file lintian
  locales
  # fuzzing and the sanitizer build (scripts/fuzz.sh, scripts/ci-robust.sh): clang with its
  # libFuzzer and sanitizer runtimes, and llvm-symbolizer for readable reports
  clang libclang-rt-14-dev llvm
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
  echo "install-deps: everything is installed"
else
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The C-library locales the tests run under (decimal comma and decimal point), listed in
# /etc/locale.gen so that locale-gen (run again whenever the locales package is upgraded) keeps
# them. locale-gen rebuilds every listed locale, so it runs only when one is missing.
locales=(de_DE fr_FR en_US)
generate=0
for l in "${locales[@]}"; do
  if ! grep -qx "${l}.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "${l}.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qx "${l}.utf8"; then
    generate=1
  fi
done
if [ "$generate" -eq 1 ]; then
  echo "install-deps: generating ${locales[*]/%/.UTF-8}"
  $sudo locale-gen
  for l in "${locales[@]}"; do
    if ! locale -a 2>/dev/null | grep -qx "${l}.utf8"; then
      echo "install-deps: could not generate ${l}.UTF-8" >&2
      exit 1
    fi
  done
fi
