# shellcheck shell=bash disable=SC2034 # the variables it sets are for the scripts that source it
# What the Windows scripts share, sourced by each: the build's folders, the compiler's runtime,
# wine and its prefixes. Sets source_dir, qt_prefix, runtime_dir, pthread_dir, gcc_version (the
# cross compiler's GCC release, which it names only as 12-posix) and jobs (JOBS, or every
# processor).
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${JOBS:-$(nproc)}
# shellcheck source=scripts/lib/Step.sh
. "$source_dir/scripts/lib/Step.sh"

# Builds Qt for Windows the first time, and finds it in its cache after that.
qt_prefix=$(bash "$source_dir/scripts/build-qt-windows.sh" | tail -n 1)
# The DLLs of the compiler's runtime (libgcc, libstdc++, libssp) and of winpthreads.
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
gcc_version=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix-runtime)
gcc_version=${gcc_version%%-*}

# The built file, with its debugging information, of the file $2 that the portable program
# ships, built in folder $1: the program, Qt's plugins, or a DLL of Qt or of the compiler's
# runtime.
original_of() {
  local folder
  case $2 in
    mandelbrot-model.exe) echo "$1/mandelbrot-model.exe" ;;
    platforms/* | styles/*) echo "$qt_prefix/plugins/$2" ;;
    *)
      for folder in "$qt_prefix/bin" "$runtime_dir" "$pthread_dir"; do
        [[ -f "$folder/$2" ]] && echo "$folder/$2" && return 0
      done
      return 1
      ;;
  esac
}

# The font the program built in folder $1 carries, from its CMake cache.
font_of() {
  sed -n 's/^DEJAVU_SANS_FONT:FILEPATH=//p' "$1/CMakeCache.txt"
}

# The version, from the build folder $1's CMake cache.
project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# Wine, quiet, with neither its .NET nor its browser engine, which it would offer to download.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# The Windows path of a file of this machine: wine shows the root as drive Z.
windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}

# A fresh wine prefix in folder $1, its server kept running (wineserver -p) so that it is not
# started by, and does not hold the output of, whatever runs first (CTest would wait for it).
new_prefix() {
  rm -rf "$1"
  WINEPREFIX=$1 "$wine" wineboot --init >/dev/null 2>&1
  WINEPREFIX=$1 "$wineserver" -w
  WINEPREFIX=$1 "$wineserver" -p
}

end_prefix() {
  WINEPREFIX=$1 "$wineserver" -k 2>/dev/null || true
  WINEPREFIX=$1 "$wineserver" -w 2>/dev/null || true
}
