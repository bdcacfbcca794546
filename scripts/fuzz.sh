#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60) on one core, starting from its
# committed corpus, findings and dictionary. Fails on the first crash, sanitizer report, time-out
# or broken invariant; the input that failed is kept in build-fuzz/artifacts/ and belongs in
# fuzz/findings/<target>/ once the fault is understood. New inputs found on the way are kept in
# build-fuzz/new-inputs/<target>/ (add the interesting ones to fuzz/corpus/<target>/ by hand).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 NumberFormat
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(VersionPage ProfileFile NumberFormat PaymentFormula)
fi
build=${FUZZ_BUILD:-build-fuzz}

CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRAVA_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-$(nproc)}" \
  --target "${targets[@]/#/fuzz_}"

# The number target reads numbers with the C library in a decimal-comma locale too.
export LC_ALL=C.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  LOCPATH=$(mktemp -d)
  localedef -i de_DE -f UTF-8 "$LOCPATH/de_DE.UTF-8"
  export LOCPATH
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

artifacts="$build/artifacts"
mkdir -p "$artifacts"
status=0
for t in "${targets[@]}"; do
  work="$build/new-inputs/$t"
  mkdir -p "$work"
  dict=()
  if [ -f "fuzz/dict/$t.dict" ]; then
    dict=(-dict="fuzz/dict/$t.dict")
  fi
  echo "fuzz: $t for ${seconds} s"
  start=$(date +%s)
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "${dict[@]}" \
      "$work" "fuzz/corpus/$t" "fuzz/findings/$t" 2>"$build/fuzz-$t.log"; then
    echo "fuzz: $t FAILED after $(( $(date +%s) - start )) s; the report:"
    grep -v '^#\|^INFO\|^MERGE\|^Loaded\|^Done' "$build/fuzz-$t.log" | tail -40
    status=1
  else
    echo "fuzz: $t passed: $(grep -m1 'stat::number_of_executed_units' "$build/fuzz-$t.log" | awk '{print $2}') inputs in $(( $(date +%s) - start )) s"
  fi
done
exit $status
