#!/usr/bin/env bash
# Packs the program built in folder BUILD (scripts/windows/build.sh) into folder OUT: the portable
# program OUT/mandelbrot-model-VERSION-win64/, its zip and its installer
# mandelbrot-model-VERSION-win64-setup.exe. The same tree packs into the same bytes: the files'
# times are SOURCE_DATE_EPOCH (default: the time of the last commit), their order is fixed, and no
# file holds a time of the packing or a folder of this machine.
#
#   scripts/windows/pack.sh BUILD OUT
set -euo pipefail
# shellcheck source=scripts/windows/common.sh
. "$(dirname "$0")/common.sh"
build=$(realpath "$1")
out=$(realpath -m "$2")
version=$(project_version "$build")
name=mandelbrot-model-$version-win64
stage=$out/$name
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
fi
# strip writes this time into each PE file it writes, instead of the time of the stripping.
export SOURCE_DATE_EPOCH

# The version of Debian's package $1.
package_version() {
  dpkg-query -W -f='${Version}' "$1"
}

# The portable program: the program, the DLLs it needs that are not Windows' own (Qt's, the
# compiler's runtime), the plugins Qt loads for it (the windows platform and the Windows style),
# Qt's Russian texts, and the licence texts of all of it.
stage_program() {
  local file dll folder
  rm -rf "$stage"
  mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations" "$stage/licenses"
  x86_64-w64-mingw32-strip -o "$stage/mandelbrot-model.exe" "$build/mandelbrot-model.exe"
  x86_64-w64-mingw32-strip -o "$stage/platforms/qwindows.dll" \
    "$qt_prefix/plugins/platforms/qwindows.dll"
  x86_64-w64-mingw32-strip -o "$stage/styles/qwindowsvistastyle.dll" \
    "$qt_prefix/plugins/styles/qwindowsvistastyle.dll"
  local pending=("$stage"/mandelbrot-model.exe "$stage"/*/*.dll)
  while [[ ${#pending[@]} -gt 0 ]]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      [[ -e "$stage/$dll" ]] && continue
      for folder in "$qt_prefix/bin" "$runtime_dir" "$pthread_dir"; do
        if [[ -f "$folder/$dll" ]]; then
          x86_64-w64-mingw32-strip -o "$stage/$dll" "$folder/$dll"
          pending+=("$stage/$dll")
          break
        fi
      done
    done
  done
  # Qt's own texts (the entries' context menu, the standard buttons), loaded by the program from
  # its folder's translations when Qt finds none of its own.
  cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"

  crlf LICENSE "$stage/LICENSE.txt"
  notice | crlf - "$stage/NOTICE.txt"
  crlf "$qt_prefix/licenses/LGPL-3.0-only.txt" "$stage/licenses/Qt-LGPL-3.0.txt"
  crlf "$qt_prefix/licenses/GPL-3.0-only.txt" "$stage/licenses/GPL-3.0.txt"
  python3 "$source_dir/scripts/windows/qt-attributions.py" notices "$qt_prefix/attributions" |
    crlf - "$stage/licenses/Qt-third-party.txt"
  gcc_runtime | crlf - "$stage/licenses/GCC-runtime.txt"
  {
    echo "mingw-w64 $(package_version mingw-w64-x86-64-dev), from Debian's package of it:"
    echo
    cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
  } | crlf - "$stage/licenses/mingw-w64.txt"
  {
    echo "DejaVu fonts $(package_version fonts-dejavu-core), from Debian's package of them:"
    echo
    cat /usr/share/doc/fonts-dejavu-core/copyright
  } | crlf - "$stage/licenses/DejaVu-fonts.txt"
}

# Text files with Windows line ends, which every editor there shows, and a byte order mark, by
# which every editor there and the installer's licence page know them as UTF-8.
crlf() {
  printf '\xef\xbb\xbf' >"$2"
  sed 's/\r*$/\r/' "$1" >>"$2"
}

# The notice of the licences of the program and of all it carries, from windows/notice.txt.
notice() {
  local text source_files qt_debian_version
  text=$(<"$source_dir/windows/notice.txt")
  source_files=$(cd "$qt_prefix/source" && sha256sum qt6-base_* | sed 's/^/  /')
  qt_debian_version=$(sed -n 's/^Version: //p' "$qt_prefix"/source/qt6-base_*.dsc)
  text=${text//@VERSION@/$version}
  text=${text//@QT_VERSION@/${qt_debian_version%%+*}}
  text=${text//@QT_DEBIAN_VERSION@/$qt_debian_version}
  text=${text//@QT_SOURCE@/$source_files}
  text=${text//@QT_TRANSLATIONS_VERSION@/$(package_version qt6-translations-l10n)}
  text=${text//@GCC_VERSION@/$gcc_version}
  text=${text//@GCC_DEBIAN_VERSION@/$(package_version gcc-mingw-w64-x86-64-posix-runtime)}
  text=${text//@MINGW_VERSION@/$(package_version mingw-w64-x86-64-dev | sed 's/-[^-]*$//')}
  text=${text//@MINGW_DEBIAN_VERSION@/$(package_version mingw-w64-x86-64-dev)}
  text=${text//@DEJAVU_VERSION@/$(package_version fonts-dejavu-core | sed 's/-[^-]*$//')}
  text=${text//@LICENSE@/$(<"$source_dir/LICENSE")}
  printf '%s\n' "$text"
}

# The GCC runtime's licence: the GPL (licenses/GPL-3.0.txt) with the GCC Runtime Library
# Exception, and the notices of the code in it, from Debian's copyright file of the GCC release
# the cross compiler is built from.
gcc_runtime() {
  echo "libgcc_s_seh-1.dll, libstdc++-6.dll and libssp-0.dll are the runtime of GCC $gcc_version"
  echo "(Debian's gcc-mingw-w64 $(package_version gcc-mingw-w64-x86-64-posix-runtime)), under the"
  echo "GNU General Public License version 3 (GPL-3.0.txt) with the GCC Runtime Library Exception"
  echo "version 3.1. Debian's copyright file of GCC ${gcc_version%%.*} follows."
  echo
  cat "/usr/share/doc/gcc-${gcc_version%%.*}-base/copyright"
}

# The installer of the portable program, from windows/installer.nsi.
make_installer() {
  local folder file lists=$out/installer
  rm -rf "$lists"
  mkdir -p "$lists"
  # The files one by one, then the folders deepest first, for the uninstaller's removal.
  # shellcheck disable=SC2016,SC1003 # $INSTDIR is the installer's; tr reads '\\' as a backslash
  (
    cd "$stage"
    find . -type f | LC_ALL=C sort | while read -r file; do
      folder=$(dirname "${file#.}")
      folder=${folder#/}
      printf 'SetOutPath "$INSTDIR\\%s"\nFile "%s"\n' "${folder//\//\\}" "$stage/${file#./}" \
        >>"$lists/install.nsh"
      printf 'Delete "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${file#./}")" >>"$lists/remove.nsh"
    done
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r folder; do
      printf 'RMDir "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${folder#./}")" >>"$lists/remove.nsh"
    done
  )
  (
    cd "$lists"
    makensis -V2 -NOCD -INPUTCHARSET UTF8 -DVERSION="$version" -DFILE_VERSION="$version.0.0" \
      -DSTAGE="$stage" -DSOURCE="$source_dir" -DINSTALL_FILES=install.nsh \
      -DREMOVE_FILES=remove.nsh -DOUTFILE="$out/$name-setup.exe" \
      "$source_dir/windows/installer.nsi"
  )
}

step "The portable program"
mkdir -p "$out"
stage_program
# The same times and modes whoever packs it, the files in one order.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
rm -f "$out/$name.zip"
(cd "$out" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$name.zip")

step "The installer"
make_installer
ls -l "$out/$name.zip" "$out/$name-setup.exe"
