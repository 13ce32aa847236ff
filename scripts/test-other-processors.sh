#!/usr/bin/env bash
# The program's arithmetic is exact to the last bit of IEEE double on every processor; this
# proves it on real builds for other processors than the build machine's:
# - builds the program with its unit and window tests for 32-bit x86 in build-i386/ and for 64-bit
#   Arm in build-arm64/, and runs their tests, the Arm programs under qemu's user-mode emulator
#   (the programs stay there: build-i386/mandelbrot-model starts on this machine);
# - checks that a 32-bit x86 build with x87 arithmetic is refused while compiling;
# - compiles the program and its tests with clang and libc++ in build-libcxx/. Debian's Qt and
#   GoogleTest are built against libstdc++, whose strings libc++ cannot hand them, so nothing
#   there links.
# Installs what it needs first. Exits non-zero on any failure. JOBS sets the number of parallel
# jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --other-processors
jobs=${JOBS:-$(nproc)}
# shellcheck source=scripts/lib/Step.sh
. scripts/lib/Step.sh

for build in i386:i686-linux-gnu arm64:aarch64-linux-gnu; do
  folder=build-${build%%:*}
  step "$folder"
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/${build#*:}.cmake" \
    -DBUILD_TESTING=ON -DMANDELBROT_BUILD_BENCHMARKS=OFF
  cmake --build "$folder" -j "$jobs"
  ctest --test-dir "$folder" -j "$jobs" --output-on-failure --timeout 600
done

step "x87 arithmetic is refused"
refusal=$(echo '#include "kernels/Orbit.h"' |
  i686-linux-gnu-g++ -std=c++20 -mfpmath=387 -I. -Ikernels -fsyntax-only -x c++ - 2>&1) && {
  echo "A build with x87 arithmetic compiled." >&2
  exit 1
}
grep -F -- "-mfpmath=sse" <<<"$refusal" || {
  echo "A build with x87 arithmetic failed, but not with the message that names the flags:" >&2
  echo "$refusal" >&2
  exit 1
}

step "build-libcxx: clang with libc++, compiling only"
cmake -S . -B build-libcxx -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
  -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DBUILD_TESTING=ON -DMANDELBROT_BUILD_BENCHMARKS=OFF
# The layers' probes are made not to compile: they stay out.
mapfile -t objects < <(ninja -C build-libcxx -t targets all |
  sed -n 's/^\([^:]*\.o\): .*/\1/p' | grep -v '/LayerProbe-')
ninja -C build-libcxx -j "$jobs" "${objects[@]}"

step "All builds passed"
