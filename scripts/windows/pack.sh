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
# objcopy writes this time into each PE file it writes, instead of the time of the stripping.
export SOURCE_DATE_EPOCH
# The source packages of the runtime and of Qt's texts, and the files of their source the notices
# come from.
sources=$(bash "$source_dir/scripts/windows/sources.sh" "$qt_prefix" | tail -n 1)
# The files beside the source packages that build what the Windows program carries.
build_files=(scripts/build-qt-windows.sh scripts/fetch-debian-source.sh
  scripts/windows/qt-attributions.py cmake/toolchains/x86_64-w64-mingw32.cmake)

# The version of Debian's package $1.
package_version() {
  dpkg-query -W -f='${Version}' "$1"
}

# Copies the PE file $1 to $2 without its symbols and debugging information, declaring Windows 10,
# the oldest Windows Qt 6 runs on, as the one it needs.
ship_pe() {
  local subsystem
  case $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem\s*\([0-9a-f]*\).*/\1/p') in
    00000002) subsystem=windows ;;
    00000003) subsystem=console ;;
    *)
      echo "FAIL: $1 is for neither Windows' graphical nor its console subsystem" >&2
      exit 1
      ;;
  esac
  x86_64-w64-mingw32-objcopy --strip-all --subsystem "$subsystem:10.0" "$1" "$2"
}

# The portable program: the program, the DLLs it needs that are not Windows' own (Qt's, the
# compiler's runtime), the plugins Qt loads for it (the windows platform and the Windows style),
# Qt's Russian texts, and the licence texts of all of it.
stage_program() {
  local file dll shipped=()
  rm -rf "$stage"
  mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations" "$stage/licenses"
  local pending=(mandelbrot-model.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll)
  while [[ ${#pending[@]} -gt 0 ]]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    ship_pe "$(original_of "$build" "$file")" "$stage/$file"
    shipped+=("$file=$(original_of "$build" "$file")")
    for dll in $(x86_64-w64-mingw32-objdump -p "$stage/$file" | sed -n 's/^\s*DLL Name: //p'); do
      [[ -e "$stage/$dll" ]] || [[ " ${pending[*]} " == *" $dll "* ]] && continue
      original_of "$build" "$dll" >/dev/null && pending+=("$dll")
    done
  done
  # Qt's own texts (the entries' context menu, the standard buttons), loaded by the program from
  # its folder's translations when Qt finds none of its own.
  cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"

  crlf LICENSE "$stage/LICENSE.txt"
  notice | crlf - "$stage/NOTICE.txt"
  crlf "$qt_prefix/licenses/LGPL-3.0-only.txt" "$stage/licenses/Qt-LGPL-3.0.txt"
  crlf "$qt_prefix/licenses/GPL-3.0-only.txt" "$stage/licenses/GPL-3.0.txt"
  # The translations' exception, from their own source.
  crlf "$sources/translations/LICENSES/Qt-GPL-exception-1.0.txt" \
    "$stage/licenses/Qt-GPL-exception-1.0.txt"
  python3 "$source_dir/scripts/windows/qt-attributions.py" notices "$qt_prefix/attributions" |
    crlf - "$stage/licenses/Qt-third-party.txt"
  # The notices of the third-party code in each file shipped, as compiled.
  python3 "$source_dir/scripts/windows/notices.py" write "$sources" "$qt_prefix" \
    "$build/mandelbrot-model.map" "${shipped[@]}" | crlf - "$stage/licenses/Third-party-code.txt"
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
    echo
    echo
    echo "The notices of the font the program carries, DejaVuSans.ttf, as the font holds them"
    echo "(with those of the glyphs it took from the Arev fonts):"
    echo
    python3 "$source_dir/scripts/windows/notices.py" font "$(font_of "$build")"
  } | crlf - "$stage/licenses/DejaVu-fonts.txt"
}

# Text files with Windows line ends, which every editor there shows, and a byte order mark, by
# which every editor there and the installer's licence page know them as UTF-8.
crlf() {
  printf '\xef\xbb\xbf' >"$2"
  sed 's/\r*$/\r/' "$1" >>"$2"
}

# The SHA-256 sum and name of each source file the release's windows-sources holds: Debian's
# source packages (each .dsc, and the files it names with their sums, a file the archive did not
# hold marked with *) and the files that build them.
source_sums() {
  local dsc file
  for dsc in "$qt_prefix"/source/qt6-base_*.dsc "$sources"/packages/*.dsc; do
    printf '  %s  %s\n' "$(sha256sum <"$dsc" | cut -c1-64)" "${dsc##*/}"
    sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)/  \1  \2/p' "$dsc" |
      while read -r sum file; do
        printf '  %s  %s%s\n' "$sum" "$file" "$(grep -qxF "$file" "$sources/missing.txt" &&
          echo ' *')"
      done
  done
  for file in "${build_files[@]}"; do
    printf '  %s  %s\n' "$(sha256sum <"$source_dir/$file" | cut -c1-64)" "${file##*/}"
  done
}

# The notice of the licences of the program and of all it carries, from windows/notice.txt.
notice() {
  local text qt_debian_version missing_ru='' missing_en=''
  text=$(<"$source_dir/windows/notice.txt")
  qt_debian_version=$(sed -n 's/^Version: //p' "$qt_prefix"/source/qt6-base_*.dsc)
  if [[ -s "$sources/missing.txt" ]]; then
    missing_ru="Файлов, отмеченных *, в папке windows-sources нет: архив
Debian, из которого сделан выпуск, их не хранил. Они есть
по адресу snapshot.debian.org выше, суммы SHA-256 — здесь."
    missing_en="The files marked * are not in windows-sources: the
Debian archive the release was made from did not hold them.
snapshot.debian.org has them, at the address above."
  fi
  text=${text//@VERSION@/$version}
  text=${text//@QT_VERSION@/${qt_debian_version%%+*}}
  text=${text//@QT_DEBIAN_VERSION@/$qt_debian_version}
  text=${text//@SOURCES@/$(source_sums)}
  text=${text//@MISSING_RU@/$missing_ru}
  text=${text//@MISSING_EN@/$missing_en}
  text=${text//@HOMEPAGE@/https://mandelbrot-model.org/}
  text=${text//@QT_TRANSLATIONS_VERSION@/$(dpkg-query -W -f='${source:Version}' \
    qt6-translations-l10n)}
  text=${text//@GCC_VERSION@/$gcc_version}
  text=${text//@GCC_PACKAGE@/gcc-mingw-w64-x86-64-posix-runtime $(package_version \
    gcc-mingw-w64-x86-64-posix-runtime)}
  text=${text//@GCC_SOURCES@/$(grep '^gcc' "$sources/versions" | sed 's/=/ /' |
    paste -sd, - | sed 's/,/, /g')}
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
  echo "(Debian's gcc-mingw-w64-x86-64-posix-runtime"
  echo "$(package_version gcc-mingw-w64-x86-64-posix-runtime), built from the source packages"
  echo "$(sed 's/=/ /' "$sources/versions" | grep '^gcc' | paste -sd, - | sed 's/,/, /g')), under"
  echo "the GNU General Public License version 3 (GPL-3.0.txt) with the GCC Runtime Library"
  echo "Exception version 3.1. The third-party code they hold is in Third-party-code.txt, with"
  echo "its notices. Debian's copyright file of GCC ${gcc_version%%.*} follows."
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
