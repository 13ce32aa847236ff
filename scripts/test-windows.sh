#!/usr/bin/env bash
# The program for 64-bit Windows, built here and tested under wine, in three steps, each a script
# of scripts/windows/:
# - build.sh builds Qt for Windows once into a cache outside the clone, then the program and its
#   tests in build-windows/;
# - pack.sh writes the portable program, build-windows/mandelbrot-model-VERSION-win64.zip, and its
#   installer, build-windows/mandelbrot-model-VERSION-win64-setup.exe; the program is built and
#   packed a second time elsewhere, into the same bytes;
# - check.sh checks the licences and the hardening of what is shipped, runs the tests under wine,
#   and tries the zip and the installer in fresh wine prefixes as a Windows user would.
# Installs what it needs first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build-windows

bash scripts/install-deps.sh --windows
bash scripts/windows/build.sh "$build"
bash scripts/windows/pack.sh "$build" "$build"

# The same tree makes the same zip and installer: the program built again in another folder, and
# packed again there.
again=$build/again
bash scripts/windows/build.sh --program "$again/build"
bash scripts/windows/pack.sh "$again/build" "$again" >/dev/null
for file in "$build"/*.zip "$build"/*-setup.exe; do
  cmp "$file" "$again/${file##*/}" || {
    echo "${file##*/} differs when built again in $again" >&2
    exit 1
  }
done
echo "Built again in another folder, the zip and the installer are the same, byte for byte."

bash scripts/windows/check.sh "$build" "$build"
