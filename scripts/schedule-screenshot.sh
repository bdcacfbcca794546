#!/usr/bin/env bash
# Takes pictures of the payment schedule window under Xvfb: light, dark and at twice the scale,
# and its What If page with extra payments and a solved rate, light and dark.
#   scripts/schedule-screenshot.sh [folder]     (default docs/; the README shows the light one)
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-docs}")"
build="${BUILD:-build}"

bash scripts/install-deps.sh
cmake -S . -B "$build" -DKESTRAVA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target schedule_screenshot -j"$(nproc)" >/dev/null

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/config" "$tmp/runtime" "$out"
chmod 700 "$tmp/runtime"

cat >"$tmp/shoot.sh" <<'EOS'
set -euo pipefail
"$1" $2 &
pid=$!
id=""
for _ in $(seq 100); do
    id="$(xwininfo -root -tree 2>/dev/null | awk '/"Payment Schedule/ { print $1; exit }')"
    [ -n "$id" ] && break
    sleep 0.1
done
sleep 2 # the first paint
if [ -n "$id" ]; then import -window "$id" "$3"; fi
kill "$pid"
wait "$pid" 2>/dev/null || true
[ -n "$id" ]
EOS

shoot() { # "look [page]" scale file
    env -u WAYLAND_DISPLAY LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 QT_SCALE_FACTOR="$2" \
        XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 2800x1800x24 -nolisten tcp" \
        bash "$tmp/shoot.sh" "$build/bench/schedule_screenshot" "$1" "$out/$3"
    echo "schedule-screenshot: wrote $out/$3"
}
shoot light 1 schedule.png
shoot dark 1 schedule-dark.png
shoot light 2 schedule-2x.png
shoot "light whatif" 1 schedule-whatif.png
shoot "dark whatif" 1 schedule-whatif-dark.png
