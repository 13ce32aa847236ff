#!/bin/sh
# Builds the fuzz preset and fuzzes the entries for SECONDS seconds on a copy of the seed corpus.
# Exits non-zero when the fuzzer finds a failing input; the input is kept in the work folder and
# its path is printed. FUZZ_BUILD_DIR overrides the build folder (default: the preset's).
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi
seconds=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$source_dir/build/fuzz}

cmake --preset fuzz -S "$source_dir" -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target entries_fuzzer

work=$(mktemp -d "${TMPDIR:-/tmp}/entries-fuzz.XXXXXX")
mkdir "$work/corpus" "$work/artifacts"
cp "$source_dir"/fuzz/corpus/* "$work/corpus/"

status=0
"$build_dir/fuzz/entries_fuzzer" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?

grep -E '^(stat::|Done )' "$work/log" || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "fuzzer failed (exit $status); failing inputs:" >&2
  ls -1 "$work"/artifacts/* >&2 || true
  exit "$status"
fi
rm -rf "$work"
