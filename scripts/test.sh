#!/usr/bin/env bash
# Installs what is missing, builds everything with the default preset and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
# Every tool the tests need is installed by now, so a test that finds one missing fails.
cmake --preset default -DBUILD_TESTING=ON -DMANDELBROT_BUILD_BENCHMARKS=ON -DMANDELBROT_REQUIRE_ALL_TESTS=ON
cmake --build --preset default
ctest --preset default
