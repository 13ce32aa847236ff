#!/usr/bin/env bash
# The program for 64-bit Windows, built here and tested under wine, in three steps, each a script
# of scripts/windows/:
# - build.sh builds Qt for Windows once into a cache outside the clone, then the program and its
#   tests in build-windows/;
# - pack.sh writes the portable program, build-windows/mandelbrot-model-VERSION-win64.zip, and its
#   installer, build-windows/mandelbrot-model-VERSION-win64-setup.exe; the program is built and
#   packed a second time from another copy of the tree, as a clone made at another time has it,
#   into the same bytes;
# - check.sh checks the licences and the hardening of what is shipped, runs the tests under wine,
#   and tries the zip and the installer in fresh wine prefixes as a Windows user would.
# Installs what it needs first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build-windows

bash scripts/install-deps.sh --windows
bash scripts/windows/build.sh "$build"
bash scripts/windows/pack.sh "$build" "$build"

# The same commit makes the same zip and installer from any clone: the program built again from a
# copy of the tree in another folder, every file of it dated a minute ago, as in a clone made
# then, not when this tree's files were (the build takes the times of the commit, not of the
# files), and packed again there. Qt is the same cached build, so only the program is built
# twice.
again=$build/again
rm -rf "$again"
mkdir -p "$again/source"
bash scripts/copy-tree.sh "$again/source"
find "$again/source" -exec touch -h -d "@$(($(date +%s) - 60))" {} +
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
bash "$again/source/scripts/windows/build.sh" --program "$again/build"
bash "$again/source/scripts/windows/pack.sh" "$again/build" "$again" >/dev/null
for file in "$build"/*.zip "$build"/*-setup.exe; do
  cmp "$file" "$again/${file##*/}" || {
    echo "${file##*/} differs when built again from a copy of the tree in $again" >&2
    exit 1
  }
done
echo "Built again from a copy of the tree dated a minute ago, the zip and the installer are the" \
  "same, byte for byte."

bash scripts/windows/check.sh "$build" "$build"
