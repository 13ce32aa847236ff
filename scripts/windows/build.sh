#!/usr/bin/env bash
# Builds the program for 64-bit Windows into folder BUILD (default build-windows), with its tests,
# or with --program the program alone (to build it again elsewhere and compare). Qt for Windows
# comes from its cache (scripts/build-qt-windows.sh builds it once).
#
#   scripts/windows/build.sh [--program] [BUILD]
set -euo pipefail
targets=()
tests=ON
if [[ "${1:-}" == "--program" ]]; then
  targets=(--target mandelbrot-model)
  tests=OFF
  shift
fi
# shellcheck source=scripts/windows/common.sh
. "$(dirname "$0")/common.sh"
build=$(realpath -m "${1:-$source_dir/build-windows}")

# A build made with another Qt starts afresh: CMake keeps the folders of the Qt it found first.
if ! grep -qxF "Qt6_DIR:PATH=$qt_prefix/lib/cmake/Qt6" "$build/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# The program holds none of this machine's folders, so that a build elsewhere makes the same file
# (GCC takes the last matching map first: the build folder may lie in the source).
path_flags="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=build"
# Qt's resource compiler writes each file's time into the program: the time of the last commit (or
# SOURCE_DATE_EPOCH), whenever the files were checked out.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
# The resources compiled for another time are compiled again: ninja sees no change of the time.
if [[ "$(cat "$build/source-date-epoch" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]]; then
  find "$build" -name 'qrc_*.cpp' -path '*/.rcc/*' -delete 2>/dev/null || true
  mkdir -p "$build"
  echo "$SOURCE_DATE_EPOCH" >"$build/source-date-epoch"
fi
# Test discovery runs the test programs under wine: when the tests run, not while building.
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DCMAKE_PREFIX_PATH="$qt_prefix" -DCMAKE_CXX_FLAGS="$path_flags" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST -DBUILD_TESTING=$tests \
  -DMANDELBROT_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" "${targets[@]}"
