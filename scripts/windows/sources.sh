#!/usr/bin/env bash
# Fetches once, into a cache beside Qt's (scripts/build-qt-windows.sh), the Debian source packages
# of what the Windows program carries beside Qt: Qt's Russian texts (qt6-translations), the GCC
# runtime (gcc-mingw-w64, built from gcc-12's source) and winpthreads with the start-up code
# (mingw-w64), in the versions installed here; and unpacks from them, and from Qt's source package
# in Qt's cache, the files whose notices the packing copies and checks. Prints the cache folder
# as its last line, which holds:
# - packages/: each source package as Debian's archive holds it (the .dsc and the files it names);
#   missing.txt names the files the archive this machine uses did not hold;
# - gcc/: GCC's runtime libraries' source (libgcc, libstdc++, libssp, libiberty, GCC's own headers);
# - qt/: Qt's licence texts and the source of the entry point, which links into the program;
# - translations/: the translations' licence texts; mingw-w64-files.txt: mingw-w64's files;
# - versions: the source packages, NAME=VERSION, one a line.
#
#   scripts/windows/sources.sh QT_PREFIX
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
qt_prefix=$1
cache_root=${MANDELBROT_MODEL_CACHE:-/var/cache/mandelbrot-model}

# The source package NAME=VERSION of the installed package $1, and those it was built using.
source_of() {
  dpkg-query -W -f='${source:Package}=${source:Version}\n' "$1"
  dpkg-query -W -f='${Built-Using}\n' "$1" | tr ',' '\n' |
    sed -n 's/^ *\([^ ]*\) *(= *\([^)]*\)).*/\1=\2/p'
}
versions=$( {
  source_of qt6-translations-l10n
  source_of gcc-mingw-w64-x86-64-posix-runtime
  source_of mingw-w64-x86-64-dev
} | LC_ALL=C sort -u)
gcc_source=$(grep '^gcc-[0-9]*=' <<<"$versions")
qt_source=$(ls "$qt_prefix"/source/qt6-base_*.orig.tar.*)
key=$(printf '%s\n' "$versions" "${qt_source##*/}" | sha256sum | cut -c1-12)
cache=$cache_root/windows-sources-$key

mkdir -p "$cache_root"
exec 9>"$cache_root/windows-sources.lock"
flock 9
if [[ -f "$cache/.complete" ]]; then
  echo "$cache"
  exit 0
fi
rm -rf "$cache"
mkdir -p "$cache/packages"
echo "Windows program: fetching the source packages $(tr '\n' ' ' <<<"$versions")" >&2
for package in $versions; do
  # A mirror may hold a package's .dsc and not all of its files: the .dsc names them exactly.
  if ! bash "$source_dir/scripts/fetch-debian-source.sh" "$package" "$cache/packages" \
    >"$cache/fetch.log" 2>&1; then
    dsc=$cache/packages/${package%%=*}_${package#*=}.dsc
    dsc=${dsc/_[0-9]*:/_}
    [[ -f "$dsc" ]] || {
      cat "$cache/fetch.log" >&2
      echo "FAIL: could not fetch the source package $package" >&2
      exit 1
    }
  fi
done
rm "$cache/fetch.log"
# The files each .dsc names that did not come.
for dsc in "$cache"/packages/*.dsc; do
  sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ [0-9a-f]\{64\} [0-9]* //p' "$dsc" |
    while read -r file; do
      [[ -f "$cache/packages/$file" ]] || echo "$file"
    done
done >"$cache/missing.txt"
printf '%s\n' "$versions" >"$cache/versions"

# GCC's source: Debian's tarball holds GCC's own tarball.
gcc_tarball=$(ls "$cache/packages/${gcc_source%%=*}_"*.orig.tar.*)
inner=$(tar -tf "$gcc_tarball" | grep '/gcc-[0-9.]*-dfsg\.tar\.xz$')
mkdir -p "$cache/gcc"
tar -xOf "$gcc_tarball" "$inner" |
  tar -xJ -C "$cache/gcc" --strip-components=1 --wildcards --exclude='*/testsuite/*' \
    --exclude='*/doc/*' '*/libstdc++-v3/*' '*/libgcc/*' '*/libssp/*' '*/libiberty/*' \
    '*/gcc/ginclude/*' '*/gcc/config/i386/*' '*/gcc/common/config/i386/*' '*/COPYING*'

# mingw-w64's files, by name: its static libraries' debugging information names some so.
tar -tf "$(ls "$cache"/packages/mingw-w64_*.orig.tar.*)" | grep -v '/$' >"$cache/mingw-w64-files.txt"
mkdir -p "$cache/qt"
tar -xf "$qt_source" -C "$cache/qt" --strip-components=1 --wildcards '*/LICENSES/*' \
  '*/src/entrypoint/*'
mkdir -p "$cache/translations"
tar -xf "$(ls "$cache"/packages/qt6-translations_*.orig.tar.*)" -C "$cache/translations" \
  --strip-components=1 --wildcards '*/LICENSES/*'
touch "$cache/.complete"
echo "$cache"
