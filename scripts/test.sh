#!/usr/bin/env bash
# Installs what is missing, builds everything with the default preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake --preset default -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=ON
cmake --build --preset default
ctest --preset default
