#!/usr/bin/env bash
# Builds Qt for 64-bit Windows from Debian's own Qt source (the source package of qt6-base, in the
# version of the build machine's Qt, whose tools the build uses) with Debian's mingw-w64 compiler:
# shared libraries, only Core, Gui, Widgets, Test and the windows platform plugin, with Qt's
# bundled third-party libraries. GoogleTest is built beside it from Debian's GoogleTest source.
# The result goes once into a cache outside the clone, keyed by Qt's version, the compiler and
# these options, and later runs reuse it. The source package comes through a private apt state:
# the machine's apt configuration is left as it is.
#
#   scripts/build-qt-windows.sh [CACHE_ROOT]
#
# CACHE_ROOT defaults to $MANDELBROT_MODEL_CACHE, or else /var/cache/mandelbrot-model. Prints
# the prefix of the built Qt as its last line. JOBS sets the number of parallel compile jobs (default: every processor).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cache_root=${1:-${MANDELBROT_MODEL_CACHE:-/var/cache/mandelbrot-model}}
jobs=${JOBS:-$(nproc)}

qt_version=$(dpkg-query -W -f='${Version}' "qt6-base-dev:$(dpkg --print-architecture)")
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
gtest_version=$(dpkg-query -W -f='${Version}' googletest)

# Qt's options. The Debian source leaves out the tablet library Qt's windows plugin would build
# (src/3rdparty/wintab), hence no tablet events; Direct2D stays, since Qt 6.4 builds the
# DirectWrite font database of the windows plugin only with it, but not its Direct2D 1.1 platform
# plugin; without OpenGL the windows plugin compiles only without the choice of OpenGL library at
# run time (dynamicgl) too. What the program does not use is left out, to build in less time: the
# image formats beside PNG, the graphics view, the rich-text formats.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_dynamicgl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_glib=OFF
  -DFEATURE_icu=OFF
  -DFEATURE_zstd=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_direct2d=ON
  -DFEATURE_direct2d1_1=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  -DFEATURE_graphicsview=OFF
  -DFEATURE_textodfwriter=OFF
  -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
)
# The same libraries from every build: the folder the build ran in (WORK) goes into them as a fixed
# name, and the linker writes no time into them.
path_flags='-ffile-prefix-map=WORK/qtbase=qtbase -ffile-prefix-map=WORK/build=build'
link_flags=-Wl,--no-insert-timestamp
toolchain=$source_dir/cmake/toolchains/x86_64-w64-mingw32.cmake
# What the built libraries depend on.
key=$( {
  echo "$qt_version" "$compiler_version" "$gtest_version"
  printf '%s\n' "${qt_options[@]}" "$path_flags" "$link_flags"
} | sha256sum | cut -c1-12)
prefix=$cache_root/qt-windows-${qt_version%%+*}-$key

# One build at a time: a second run waits for the first and then finds its result.
mkdir -p "$cache_root"
exec 9>"$cache_root/qt-windows.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
  echo "Qt for Windows: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache_root/build-qt-windows.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Qt for Windows: building Qt $qt_version into $prefix" >&2

bash "$source_dir/scripts/fetch-debian-source.sh" "qt6-base=$qt_version" "$work"
dpkg-source --no-check -x "$work"/qt6-base_*.dsc "$work/qtbase" >/dev/null
python3 "$source_dir/scripts/windows/qt-attributions.py" collect "$work/qtbase" \
  "$work/attributions"

# The build's output is long and full of Qt's own warnings: it goes to a log, shown on failure.
log=$work/build.log
quietly() {
  "$@" >>"$log" 2>&1 || {
    tail -n 80 "$log" >&2
    echo "Qt for Windows: failed: $*" >&2
    exit 1
  }
}
quietly cmake -S "$work/qtbase" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${qt_options[@]}" -DCMAKE_C_FLAGS="${path_flags//WORK/$work}" \
  -DCMAKE_CXX_FLAGS="${path_flags//WORK/$work}" -DCMAKE_SHARED_LINKER_FLAGS="$link_flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$link_flags" -DCMAKE_EXE_LINKER_FLAGS="$link_flags"
quietly cmake --build "$work/build" -j "$jobs"
quietly cmake --install "$work/build"

# GoogleTest from Debian's source of it, for the tests.
quietly cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF
quietly cmake --build "$work/gtest" -j "$jobs"
quietly cmake --install "$work/gtest"

# What packing the program needs of Qt's source: the source package as fetched, which the
# program's notice names and a release carries, with the options it was built with; Qt's own
# licence texts (the LGPL, with the GPL it builds on); the attribution files of Qt's third-party
# code with their licence texts; and the source files that went into the libraries and plugins the
# program ships, from the build's record of every file each object was compiled from.
mkdir -p "$prefix/source" "$prefix/licenses"
cp "$work"/qt6-base_* "$prefix/source/"
printf '%s\n' "${qt_options[@]}" "-DCMAKE_C_FLAGS=$path_flags" "-DCMAKE_CXX_FLAGS=$path_flags" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$link_flags" >"$prefix/source/configure-options.txt"
cp "$work/qtbase/LICENSES/LGPL-3.0-only.txt" "$work/qtbase/LICENSES/GPL-3.0-only.txt" \
  "$prefix/licenses/"
cp -r "$work/attributions" "$prefix/attributions"
shipped='/(Core|Gui|Widgets|QWindowsIntegrationPlugin|QWindowsVistaStylePlugin|Bundled[A-Za-z0-9]*)'
shipped+='\.dir/'
ninja -C "$work/build" -t deps |
  awk -v objects="$shipped" '/^[^ ]/ { take = $0 ~ objects; next } take && NF { print $1 }' |
  sed -e "s|^\.\./qtbase/|$work/qtbase/|" -n -e "s|^$work/qtbase/||p" |
  sort -u >"$prefix/source/compiled-files.txt"

touch "$prefix/.complete"
echo "$prefix"
