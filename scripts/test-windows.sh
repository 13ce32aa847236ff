#!/usr/bin/env bash
# The program for 64-bit Windows, built here and tested under wine:
# - builds Qt for Windows once into a cache outside the clone (scripts/build-qt-windows.sh);
# - builds the program and its tests for Windows in build-windows/ and runs the tests under wine,
#   on an X server of their own, and the window test once more on the windows platform, without
#   this machine's fonts;
# - writes the portable program, build-windows/mandelbrot-model-VERSION-win64.zip, and its
#   installer, build-windows/mandelbrot-model-VERSION-win64-setup.exe;
# - unpacks the zip into a fresh wine prefix that has none of this machine's fonts, as on Windows,
#   starts the program at 96 and at 192 dots per inch, runs the default entries and checks that
#   its plot is, pixel for pixel, what the Linux program draws for them at the same scale;
# - installs the installer silently into another fresh prefix, checks the program, its shortcut
#   and its entry in the installed programs list, starts the installed program, uninstalls it
#   silently and checks that nothing it made is left: no file, no shortcut, no registry key.
# Installs what it needs first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$source_dir/build-windows
jobs=$(nproc)

step() {
  echo
  echo "=== $* ($SECONDS s)"
}

bash scripts/install-deps.sh --windows

step "Qt for Windows"
qt_prefix=$(bash scripts/build-qt-windows.sh | tail -n 1)

step "build-windows: the program and its tests"
toolchain=$source_dir/cmake/toolchains/x86_64-w64-mingw32.cmake
# A build made with another Qt starts afresh: CMake keeps the folders of the Qt it found first.
if ! grep -qxF "Qt6_DIR:PATH=$qt_prefix/lib/cmake/Qt6" "$build/CMakeCache.txt" 2>/dev/null; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# Test discovery runs the test programs under wine: when the tests run, not while building.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$qt_prefix" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST -DBUILD_TESTING=ON -DBUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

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

# The portable program in folder $1: the program, the DLLs it needs that are not Windows' own
# (Qt's, the compiler's runtime), the plugins Qt loads for it (the windows platform and the
# Windows style), and the licence texts of all of it.
stage_program() {
  local stage=$1 file dll folder
  rm -rf "$stage"
  mkdir -p "$stage/platforms" "$stage/styles" "$stage/licenses"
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
  # Text files with Windows line ends, which every editor there shows.
  crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
  crlf LICENSE "$stage/LICENSE.txt"
  crlf "$qt_prefix/licenses/LGPL-3.0-only.txt" "$stage/licenses/Qt-LGPL-3.0.txt"
  crlf "$qt_prefix/licenses/GPL-3.0-only.txt" "$stage/licenses/GPL-3.0.txt"
  crlf "$qt_prefix/licenses/Qt-third-party.txt" "$stage/licenses/Qt-third-party.txt"
  # libgcc and libstdc++: the GPL with the GCC Runtime Library Exception; winpthreads: MIT-style.
  crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/GCC-runtime.txt"
  crlf /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-winpthreads.txt"
  # The window's font, which the program carries.
  crlf /usr/share/doc/fonts-dejavu-core/copyright "$stage/licenses/DejaVu-fonts.txt"
}

# The installer of the portable program in $1, written to $2.
make_installer() {
  local stage=$1 folder file
  local lists=$build/installer
  rm -rf "$lists"
  mkdir -p "$lists"
  # The files one by one, then the folders deepest first, for the uninstaller's removal.
  # shellcheck disable=SC2016,SC1003 # $INSTDIR is the installer's; tr reads '\\' as a backslash
  (
    cd "$stage"
    find . -type f | sort | while read -r file; do
      folder=$(dirname "${file#.}")
      folder=${folder#/}
      printf 'SetOutPath "$INSTDIR\\%s"\nFile "%s"\n' "${folder//\//\\}" "$stage/${file#./}" \
        >>"$lists/install.nsh"
      printf 'Delete "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${file#./}")" >>"$lists/remove.nsh"
    done
    find . -mindepth 1 -type d | sort -r | while read -r folder; do
      printf 'RMDir "$INSTDIR\\%s"\n' "$(tr / '\\' <<<"${folder#./}")" >>"$lists/remove.nsh"
    done
  )
  (
    cd "$lists"
    makensis -V2 -NOCD -INPUTCHARSET UTF8 -DVERSION="$version" -DFILE_VERSION="$version.0.0" \
      -DSTAGE="$stage" -DSOURCE="$source_dir" -DINSTALL_FILES=install.nsh \
      -DREMOVE_FILES=remove.nsh -DOUTFILE="$2" "$source_dir/windows/installer.nsi"
  )
}

# The plot area's inner area within the window's client area at scale $1, as the Linux program's
# window-layout tool gives it (read_layout).
plot_crop() {
  # shellcheck disable=SC2086 # the area's four numbers
  set -- "$1" $plot_inner
  printf '%dx%d+%d+%d' $(($4 * $1)) $(($5 * $1)) $(($2 * $1)) $(($3 * $1))
}
caption='Модель Б.Мандельброта'

# The Linux program's plot for the default entries, run with Enter, at scale $1 (Qt's scale
# factor), written to $2.
linux_plot() {
  program=$build/linux/mandelbrot-model
  start_program QT_SCALE_FACTOR="$1" || exit 1
  xdotool windowfocus --sync "$window" key Return
  wait_until 10 linux_plot_drawn "$1" "$2" || fail "the Linux program drew no plot"
  stop_program || true
}

# Whether the Linux program's plot at scale $1 shows the axis and both traces; writes it to $2.
linux_plot_drawn() {
  import -window "$window" "$work/linux-window.png" 2>/dev/null || return 1
  convert "$work/linux-window.png" -crop "$(plot_crop "$1")" +repage "$2"
  colours=$(convert "$2" -format %c histogram:info:-)
  for colour in '#AAAAAA' '#000000' '#00007F'; do
    grep -q "$colour" <<<"$colours" || return 1
  done
}

# Whether a window of the Windows program shows: sets `window`. Wine names the window's class
# after the program file.
wine_window_shown() {
  window=$(xdotool search --onlyvisible --classname '^mandelbrot-model\.exe$' 2>/dev/null |
    head -n 1)
  [[ -n "$window" ]]
}

# Starts the Windows program $1 in $WINEPREFIX, waits for its window and checks its caption: sets
# app_pid (wine's process, which ends with the program's status) and window. $1 is a program or a
# shortcut of this machine. The Russian number format reads the default entries as the user means
# them; wine takes it from the C library's locale, made here for the purpose.
start_windows_program() {
  LOCPATH=$work/locales LC_ALL=ru_RU.UTF-8 "$wine" start /wait /unix "$1" \
    >"$work/program.log" 2>&1 &
  app_pid=$!
  wait_until 60 wine_window_shown || fail "no window of $1 appeared: $(cat "$work/program.log")"
  name_property=$(xprop -id "$window" _NET_WM_NAME)
  [[ "$name_property" == *"= \"$caption\"" ]] || fail "caption: $name_property"
  sleep 1
}

# Closes the program's window as its close box does, with the close message Windows sends then,
# and expects the program to end with 0.
close_windows_program() {
  "$wine" taskkill /im mandelbrot-model.exe >/dev/null 2>&1
  expect_exit 0 10 "the close request" || exit 1
}

# Whether the plot the program shows at scale $1 is exactly the one in $2.
windows_plot_is() {
  wine_window_shown || return 1
  import -window "$window" "$work/windows-window.png" 2>/dev/null || return 1
  convert "$work/windows-window.png" -crop "$(plot_crop "$1")" +repage "$work/windows-plot.png"
  differing=$(compare -metric AE "$2" "$work/windows-plot.png" null: 2>&1) || true
  [[ "$differing" == 0 ]]
}

# The portable program from zip $1, unpacked into a fresh prefix that knows no font of this
# machine, as Windows knows none of its fonts: at 96 dots per inch and at 192, where Windows
# scales it twice, it starts at its size, runs the default entries with Enter and draws exactly
# what the Linux program draws for them at the same scale.
check_portable() {
  export WINEPREFIX=$build/wine-portable FONTCONFIG_FILE=$work/no-fonts.conf
  new_prefix "$WINEPREFIX"
  unzip -q "$1" -d "$WINEPREFIX/drive_c"
  for scale in 1 2; do
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $((96 * scale)) \
      /f >/dev/null 2>&1
    start_windows_program "$WINEPREFIX/drive_c/$name/mandelbrot-model.exe"
    size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
    [[ "$size" == "$((297 * scale))x$((305 * scale))" ]] ||
      fail "at $((96 * scale)) dots per inch the window is $size"
    # Without a window manager the window has the focus it took when it showed.
    xdotool key Return
    wait_until 20 windows_plot_is "$scale" "$work/linux-plot-$scale.png" ||
      fail "at scale $scale the Windows program's plot differs from the Linux program's in" \
        "$differing pixels"
    echo "At scale $scale the window is $size and its plot the Linux program's, pixel for pixel."
    close_windows_program
  done
  end_prefix "$WINEPREFIX"
  unset FONTCONFIG_FILE
}

# What a prefix holds: its files and its registry keys, one a line. The temporary folder is left
# out: the uninstaller's copy of itself runs from there, and its empty folder stays there until
# something cleans the temporary folder, as on Windows.
prefix_contents() {
  (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 -not -path './users/*/Temp/*' | sort)
  sed -n 's/^\[\(.*\)\] [0-9]*$/\1/p' "$WINEPREFIX"/system.reg "$WINEPREFIX"/user.reg | sort
}

uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
uninstall_key+='\MandelbrotModel'
shortcut="ProgramData/Microsoft/Windows/Start Menu/Programs/$caption.lnk"
installed=Program\ Files/Mandelbrot\ Model

# The value $2 of the uninstall entry in the registry export $1.
entry_value() {
  sed -n "s/^\"$2\"=//p" "$1" | tr -d '\r'
}

# The installer $1, in a fresh prefix: a silent install puts the program into Program Files with
# a shortcut for all users and an entry in the installed programs list; the installed program
# starts; a silent uninstall leaves the prefix as it was before.
check_installer() {
  export WINEPREFIX=$build/wine-installer
  new_prefix "$WINEPREFIX"
  # wine's server stays only while a program runs: waiting for it to end waits for the installer
  # and the uninstaller, which runs on as a copy of itself.
  end_prefix "$WINEPREFIX"
  prefix_contents >"$work/before.txt"

  "$wine" "$1" /S >"$work/installer.log" 2>&1 ||
    fail "the installer failed: $(cat "$work/installer.log")"
  "$wineserver" -w
  [[ -f "$WINEPREFIX/drive_c/$installed/mandelbrot-model.exe" ]] ||
    fail "the program is not in Program Files"
  [[ -f "$WINEPREFIX/drive_c/$shortcut" ]] || fail "no Start-menu shortcut for all users"
  (cd "$stage" && find . -type f) | while read -r file; do
    cmp -s "$stage/$file" "$WINEPREFIX/drive_c/$installed/$file" || fail "$file is not installed"
  done
  "$wine" regedit /E "$(windows_path "$work/entry.reg")" "$uninstall_key" >/dev/null 2>&1
  iconv -f UTF-16LE -t UTF-8 "$work/entry.reg" >"$work/entry.txt" ||
    fail "no entry in the installed programs list"
  for value in DisplayName:"\"$caption\"" DisplayVersion:"\"$version\"" \
    Publisher:'"The Mandelbrot Model developers"' \
    DisplayIcon:'"C:\\Program Files\\Mandelbrot Model\\mandelbrot-model.exe,0"'; do
    [[ "$(entry_value "$work/entry.txt" "${value%%:*}")" == "${value#*:}" ]] ||
      fail "${value%%:*} in the installed programs list:" \
        "$(entry_value "$work/entry.txt" "${value%%:*}")"
  done
  # The size in KiB, in hexadecimal.
  size=$(entry_value "$work/entry.txt" EstimatedSize)
  { [[ "$size" =~ ^dword:[0-9a-f]{8}$ ]] && ((16#${size#dword:} > 0)); } ||
    fail "EstimatedSize in the installed programs list: $size"
  echo "Installed: $(du -sk "$WINEPREFIX/drive_c/$installed" | cut -f1) KiB, listed as" \
    "$((16#${size#dword:})) KiB"

  # The shortcut names the installed program; the program starts there.
  grep -qaF 'C:\Program Files\Mandelbrot Model\mandelbrot-model.exe' \
    "$WINEPREFIX/drive_c/$shortcut" ||
    fail "the shortcut does not name the installed program"
  start_windows_program "$WINEPREFIX/drive_c/$installed/mandelbrot-model.exe"
  close_windows_program
  "$wineserver" -w

  "$wine" "$WINEPREFIX/drive_c/$installed/uninstall.exe" /S >"$work/uninstaller.log" 2>&1 ||
    fail "the uninstaller failed: $(cat "$work/uninstaller.log")"
  "$wineserver" -w
  # The uninstaller runs as a copy of itself in the temporary folder, which Windows deletes as it
  # starts next: so does wine's restart.
  "$wine" wineboot --restart >/dev/null 2>&1
  "$wineserver" -w
  # What is new since before the install (wine itself may drop a key of its own meanwhile).
  prefix_contents >"$work/after.txt"
  comm -13 "$work/before.txt" "$work/after.txt" >"$work/left.txt"
  [[ ! -s "$work/left.txt" ]] || fail "the uninstalled program left a trace:
$(cat "$work/left.txt")"
  echo "Uninstalled: the prefix holds no file and no registry key it did not hold before."
}

# The X server shared by the wine prefixes below, from the window tests' helper. Its functions
# are written for a shell that goes on after a failing command: here they run where a failure
# does not end the script, and end it themselves on a failure of their own.
program=
xvfb_screen=1280x1024x24
. scripts/lib/XvfbSession.sh
# shellcheck disable=SC2154 # p is the loop's own, which shellcheck does not see in a trap
trap 'set +e; for p in "$build"/wine-*; do [[ -d "$p" ]] && end_prefix "$p"; done; cleanup' EXIT
start_xvfb "" || exit 1
mkdir -p "$work/locales"
localedef -i ru_RU -f UTF-8 "$work/locales/ru_RU.UTF-8"

step "Tests under wine"
export WINEPREFIX=$build/wine-tests
new_prefix "$WINEPREFIX"
# Qt's DLLs, the compiler's runtime and GoogleTest's, found by the test programs through WINEPATH.
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
WINEPATH="$(windows_path "$qt_prefix/bin");$(windows_path "$runtime_dir")"
WINEPATH+=";$(windows_path "$pthread_dir")"
export WINEPATH
# The tests' lists are read from the test programs as the tests start, which on a busy machine may
# take wine longer than the 5 s GoogleTest's discovery waits: it is tried again, and a list once
# read is kept.
for _ in 1 2 3; do
  ctest --test-dir "$build" -N >/dev/null 2>&1 && break
done
# A window test's function may take longer under wine than Qt Test's five minutes. Wine now and
# then fails to start one of many programs started at once (the test fails in a hundredth of a
# second, with no output): a failed test runs once more, and fails only if it fails again.
QTEST_FUNCTION_TIMEOUT=3600000 ctest --test-dir "$build" -j "$((jobs < 8 ? jobs : 8))" \
  --output-on-failure --timeout 3600 --repeat until-pass:2
end_prefix "$WINEPREFIX"

# The window tests above run on Qt's offscreen platform, with Qt's own font engine and style.
# The window test runs again on the windows platform, as the program does on Windows, with its
# style and font engine, in a prefix that knows none of this machine's fonts: the texts fit their
# controls in the font the program carries, as Windows draws it.
step "The window test on the windows platform, without this machine's fonts"
export WINEPREFIX=$build/wine-window-test FONTCONFIG_FILE=$work/no-fonts.conf
echo '<fontconfig></fontconfig>' >"$FONTCONFIG_FILE"
new_prefix "$WINEPREFIX"
QTEST_FUNCTION_TIMEOUT=3600000 "$wine" "$build/frmMandelbrotTest.exe" \
  -o "$(windows_path "$work/window-test.txt"),txt" ||
  { cat "$work/window-test.txt"; fail "the window test failed on the windows platform"; }
grep -E '^(Totals|FAIL)' "$work/window-test.txt"
end_prefix "$WINEPREFIX"
unset WINEPATH FONTCONFIG_FILE

step "The portable program"
name=mandelbrot-model-$version-win64
stage=$build/$name
stage_program "$stage"
rm -f "$build/$name.zip"
(cd "$build" && zip -q -r -9 -X "$name.zip" "$name")

step "The installer"
make_installer "$stage" "$build/$name-setup.exe"

step "The Linux program's plot, to compare with"
cmake -S . -B "$build/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  >/dev/null
cmake --build "$build/linux" -j "$jobs" --target mandelbrot-model window-layout
WINDOW_LAYOUT=$build/linux/tests/ui/window-layout read_layout
for scale in 1 2; do
  linux_plot "$scale" "$work/linux-plot-$scale.png"
done

step "The portable program, unpacked into a fresh prefix without this machine's fonts"
check_portable "$build/$name.zip"

step "The installer installs, the installed program starts, the uninstaller removes it all"
check_installer "$build/$name-setup.exe"

step "Windows program built and tested"
ls -l "$build/$name.zip" "$build/$name-setup.exe"
