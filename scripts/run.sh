#!/usr/bin/env bash
# Installs what is missing, builds the program with the default preset and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default -DBUILD_TESTING=OFF -DMANDELBROT_BUILD_BENCHMARKS=OFF
cmake --build --preset default --target mandelbrot-model
exec ./build/mandelbrot-model
