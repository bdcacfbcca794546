#!/usr/bin/env bash
# The robustness stages of CI, run after the normal build and suite (whose replay tests already
# feed every committed fuzz input through the targets):
#   1. the whole program and suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (-DKESTRAVA_SANITIZE=ON, leak checking on) in build-sanitize/;
#   2. each fuzz target for 60 seconds on its corpus (scripts/fuzz.sh).
# Both stages run; the script fails when either does, and prints how long each took.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
status=0

stage() {
  local name=$1
  shift
  local start
  start=$(date +%s)
  echo "ci-robust: $name"
  if "$@"; then
    echo "ci-robust: $name passed in $(( $(date +%s) - start )) s"
  else
    echo "ci-robust: $name FAILED after $(( $(date +%s) - start )) s"
    status=1
  fi
}

sanitized_suite() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVA_SANITIZE=ON &&
    cmake --build build-sanitize -j"$jobs" &&
    (cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
}

stage "sanitizer build and suite" sanitized_suite
stage "fuzzing, 60 s per target" bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
exit $status
