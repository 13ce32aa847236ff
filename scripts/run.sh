#!/usr/bin/env bash
# Installs what is missing, builds the program alone in build/run/ and starts it. The tests' build
# in build/ (the default preset's) is left as it was: neither its settings nor its binaries change.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset run
cmake --build --preset run
exec ./build/run/mandelbrot-model
