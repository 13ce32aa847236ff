#!/bin/sh
# Builds the fuzz preset and fuzzes for SECONDS seconds in all: the entry conversion alone for
# 9/20 of the time, whole runs (EntriesFuzzer), some twelve times dearer an input, for the
# rest, each on a copy of its own seed corpus in fuzz/corpus/, with as many workers as there
# are processors, at most 8 (FUZZ_WORKERS overrides). Prints each target's libFuzzer summary and
# the number of inputs it tried. Exits non-zero when a target finds a failing input; the input
# is kept in the work folder and its path is printed. FUZZ_BUILD_DIR overrides the build folder
# (default: the preset's).
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$source_dir/build/fuzz}
workers=${FUZZ_WORKERS:-$(nproc)}
[ "$workers" -le 8 ] || workers=8
# No stack recorded at each allocation: that takes a fifth of the conversion target's time. A
# report still shows where the fault happened; running the kept input again without this
# option adds where the memory was allocated and freed.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0}"

cmake --preset fuzz -S "$source_dir" -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target ConversionFuzzer EntriesFuzzer

# TARGET CORPUS SECONDS: fuzzes one target; returns its status.
fuzz_target() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  mkdir "$work/corpus" "$work/artifacts"
  cp "$source_dir/fuzz/corpus/$2"/* "$work/corpus/"

  # Each worker is a fuzzer of its own for the whole time, on the shared corpus, writing its
  # report to fuzz-N.log (libFuzzer's fork mode would restart its workers every few seconds).
  status=0
  (cd "$work" && "$build_dir/fuzz/$1" -jobs="$workers" -workers="$workers" \
    -max_total_time="$3" -timeout=25 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" >"$work/log" 2>&1) || status=$?
  for log in "$work"/fuzz-*.log; do
    [ -e "$log" ] || continue
    wait_count=0
    # A worker may still be writing its report when the launcher returns.
    while ! grep -q '^stat::peak_rss_mb' "$log" && [ "$wait_count" -lt 50 ]; do
      sleep 0.1
      wait_count=$((wait_count + 1))
    done
  done

  echo "== $1: $3 s, $workers worker(s)"
  inputs=0
  for log in "$work"/fuzz-*.log; do
    [ -e "$log" ] || continue
    printf '%s: ' "$(basename "$log" .log)"
    grep -E '^Done ' "$log" || echo 'no report'
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    inputs=$((inputs + ${n:-0}))
  done
  echo "$1: $inputs inputs in all"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work"/fuzz-*.log "$work/log" 2>/dev/null || true
    echo "$1 failed (exit $status); failing inputs:" >&2
    ls -1 "$work"/artifacts/* >&2 || true
    return "$status"
  fi
  rm -rf "$work"
}

conversion_seconds=$((seconds * 9 / 20))
[ "$conversion_seconds" -ge 1 ] || conversion_seconds=1
run_seconds=$((seconds - conversion_seconds))
[ "$run_seconds" -ge 1 ] || run_seconds=1

status=0
fuzz_target ConversionFuzzer conversion "$conversion_seconds" || status=$?
fuzz_target EntriesFuzzer entries "$run_seconds" || status=$?
exit "$status"
