#!/usr/bin/env bash
# Checks the program built in folder BUILD and packed in folder OUT (scripts/windows/build.sh,
# pack.sh), under wine on an X server of its own:
# - every shipped program and DLL is hardened (address randomisation, no executable data), needs
#   Windows 10 and carries its licence; the notices name every third-party part compiled into
#   Qt, and hold, as their sources have them, the notice of each third-party part compiled into
#   the program and the runtime (notices.py), the translations' licence exception and the notice
#   of the program's font;
# - the tests run under wine, and the window test once more on the windows platform, without this
#   machine's fonts;
# - the zip, unpacked into a fresh wine prefix that has none of this machine's fonts, as on
#   Windows, starts the program at 96 and at 192 dots per inch, runs the default entries and
#   draws, pixel for pixel, what the Linux program draws for them at the same scale;
# - the installer refuses Windows 7 and installs silently into another fresh prefix the program,
#   its shortcut and its entry in the installed programs list, the installed program starts, and
#   the uninstaller leaves nothing it made: no file, no shortcut, no registry key.
#
#   scripts/windows/check.sh [--licences] BUILD OUT
#
# With --licences it checks the licences and the hardening alone, and needs no X server.
set -euo pipefail
licences_only=
if [[ "${1:-}" == "--licences" ]]; then
  licences_only=yes
  shift
fi
# shellcheck source=scripts/windows/common.sh
. "$(dirname "$0")/common.sh"
build=$(realpath "$1")
out=$(realpath "$2")
version=$(project_version "$build")
name=mandelbrot-model-$version-win64
stage=$out/$name
cd "$source_dir"

# The licence texts, in the portable program's licenses folder, of each kind of file it ships.
licence_of() {
  case $1 in
    mandelbrot-model.exe) echo ../LICENSE.txt Third-party-code.txt ;;
    Qt6*.dll | platforms/qwindows.dll | styles/qwindowsvistastyle.dll)
      echo Qt-LGPL-3.0.txt GPL-3.0.txt Qt-third-party.txt ;;
    translations/qtbase_ru.qm) echo GPL-3.0.txt Qt-GPL-exception-1.0.txt ;;
    libgcc_s_seh-1.dll | libstdc++-6.dll | libssp-0.dll) echo GCC-runtime.txt GPL-3.0.txt ;;
    libwinpthread-1.dll) echo mingw-w64.txt ;;
    *) return 1 ;;
  esac
}

# Each shipped program, DLL and translation: its licence texts are there; and Windows may load
# each program and DLL at a random address, above 4 GiB too, and never runs its data (dynamic
# base, high-entropy VA, NX); each declares Windows 10 as the oldest it runs on (subsystem 10.0),
# and the program is fit for a terminal server.
check_binaries() {
  local file flags count=0 licences licence header
  while read -r file; do
    licences=$(licence_of "$file") || fail "$file: no licence known for it"
    for licence in $licences; do
      [[ -s "$stage/licenses/$licence" ]] || fail "$file: its licence licenses/$licence is missing"
    done
    [[ "$file" == *.qm ]] && continue
    header=$(x86_64-w64-mingw32-objdump -p "$stage/$file")
    flags=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$header")
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
      grep -qw "$flag" <<<"$flags" || fail "$file is not $flag"
    done
    [[ "$file" != *.exe ]] || grep -qw TERMINAL_SERVICE_AWARE <<<"$flags" ||
      fail "$file is not TERMINAL_SERVICE_AWARE"
    { grep -qP '^MajorSubsystemVersion\t10$' <<<"$header" &&
      grep -qP '^MinorSubsystemVersion\t0$' <<<"$header"; } ||
      fail "$file declares the subsystem version" \
        "$(sed -n 's/^M\(ajor\|inor\)SubsystemVersion\t//p' <<<"$header" | paste -sd.), not 10.0"
    count=$((count + 1))
  done < <(cd "$stage" && find . -name '*.exe' -o -name '*.dll' -o -name '*.qm' | sed 's|^\./||' |
    sort)
  ((count >= 8)) || fail "only $count programs and DLLs found in $stage"
  # The program carries the window's font, whose licence goes with it, with the notices the font
  # holds itself (those of its Arev glyphs too).
  { grep -qaF 'DejaVu Sans' "$stage/mandelbrot-model.exe" &&
    [[ -s "$stage/licenses/DejaVu-fonts.txt" ]]; } ||
    fail "the program's font or its licence, licenses/DejaVu-fonts.txt, is missing"
  contains "$stage/licenses/DejaVu-fonts.txt" \
    <(python3 scripts/windows/notices.py font "$(font_of "$build")") ||
    fail "DejaVu-fonts.txt lacks the notices of the font the program carries, as the font has them"
  # The translations' licence exception, as their source has it.
  contains "$stage/licenses/Qt-GPL-exception-1.0.txt" \
    "$sources/translations/LICENSES/Qt-GPL-exception-1.0.txt" ||
    fail "Qt-GPL-exception-1.0.txt is not the translations' exception as their source has it"
  # The runtime's licence speaks of the compiler that built it.
  grep -qF "GCC $gcc_version" \
    "$stage/licenses/GCC-runtime.txt" || fail "GCC-runtime.txt names another GCC"
  # The program's manifest: it runs as the user who starts it, and scales to each monitor.
  for setting in 'level="asInvoker"' '>PerMonitorV2<' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
    grep -qaF "$setting" "$stage/mandelbrot-model.exe" ||
      fail "the program's manifest lacks $setting"
  done
  # The program holds no folder of this machine.
  ! grep -qaF "$source_dir" "$stage/mandelbrot-model.exe" ||
    fail "mandelbrot-model.exe holds the source folder $source_dir"
  echo "$count programs and DLLs: each has its licences, dynamic base, high-entropy VA and NX," \
    "and declares subsystem 10.0."
}

# Whether the text file $1 holds the text of file $2, line ends and byte order marks aside.
contains() {
  python3 - "$1" "$2" <<'EOF'
import sys
def text(path):
    with open(path, encoding="utf-8-sig") as file:
        return file.read().replace("\r\n", "\n").strip("\n")
sys.exit(0 if text(sys.argv[2]) in text(sys.argv[1]) else 1)
EOF
}

# Every third-party part compiled into each shipped program and DLL has its notice, as its source
# has it, in Third-party-code.txt, which names the files it is in.
check_compiled_notices() {
  local file shipped=()
  while read -r file; do
    shipped+=("$file=$(original_of "$build" "$file")")
  done < <(cd "$stage" && find . -name '*.exe' -o -name '*.dll' | sed 's|^\./||' | sort)
  python3 scripts/windows/notices.py check "$sources" "$qt_prefix" "$build/mandelbrot-model.map" \
    "$stage/licenses/Third-party-code.txt" "${shipped[@]}" ||
    fail "Third-party-code.txt lacks the notice of code compiled into what is shipped"
}

# Every third-party part whose files went into the shipped Qt libraries is named in the notices.
check_attributions() {
  local part parts=0 notices
  notices=$(tr -d '\r' <"$stage/licenses/Qt-third-party.txt")
  while read -r part; do
    grep -qxF "$part" <<<"$notices" ||
      fail "Qt-third-party.txt does not name $part, which is compiled into Qt"
    parts=$((parts + 1))
  done < <(python3 scripts/windows/qt-attributions.py compiled "$qt_prefix/attributions" \
    "$qt_prefix/source/compiled-files.txt")
  ((parts > 10)) || fail "only $parts third-party parts found compiled into Qt"
  echo "The $parts third-party parts compiled into Qt's libraries are named in the notices."
}

# The plot area's inner area within the window's client area at scale $1, as the Linux program's
# WindowLayout tool gives it (read_layout, which also gives the window's size, caption and
# colours).
plot_crop() {
  # shellcheck disable=SC2086 # the area's four numbers
  set -- "$1" $plot_inner
  printf '%dx%d+%d+%d' $(($4 * $1)) $(($5 * $1)) $(($2 * $1)) $(($3 * $1))
}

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
  shows_strokes "$(convert "$2" -format %c histogram:info:-)"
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
    [[ "$size" == "$((window_width * scale))x$((window_height * scale))" ]] ||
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
  # The installer and its uninstaller scale to the monitor themselves.
  grep -qaF 'WindowsSettings">true</dpiAware>' "$1" || fail "the installer is not DPI-aware"
  # wine's server stays only while a program runs: waiting for it to end waits for the installer
  # and the uninstaller, which runs on as a copy of itself.
  end_prefix "$WINEPREFIX"
  # On Windows 7 the installer installs nothing; the rest runs on Windows 10.
  "$wine" winecfg -v win7 >/dev/null 2>&1
  local status=0
  "$wine" "$1" /S >"$work/installer.log" 2>&1 || status=$?
  "$wineserver" -w
  { ((status != 0)) && [[ ! -e "$WINEPREFIX/drive_c/$installed" ]]; } ||
    fail "on Windows 7 the installer ended with $status and installed:" \
      "$(ls "$WINEPREFIX/drive_c/$installed" 2>&1)"
  echo "On Windows 7 the installer refuses to install (its status: $status)."
  "$wine" winecfg -v win10 >/dev/null 2>&1
  "$wineserver" -w
  prefix_contents >"$work/before.txt"

  "$wine" "$1" /S >"$work/installer.log" 2>&1 ||
    fail "the installer failed: $(cat "$work/installer.log")"
  "$wineserver" -w
  [[ -f "$WINEPREFIX/drive_c/$installed/mandelbrot-model.exe" ]] ||
    fail "the program is not in Program Files"
  [[ -f "$WINEPREFIX/drive_c/$shortcut" ]] || fail "no Start-menu shortcut for all users"
  grep -qaF 'WindowsSettings">true</dpiAware>' "$WINEPREFIX/drive_c/$installed/uninstall.exe" ||
    fail "the uninstaller is not DPI-aware"
  (cd "$stage" && find . -type f) | while read -r file; do
    cmp -s "$stage/$file" "$WINEPREFIX/drive_c/$installed/$file" || fail "$file is not installed"
  done
  "$wine" regedit /E "$(windows_path "$work/entry.reg")" "$uninstall_key" >/dev/null 2>&1
  iconv -f UTF-16LE -t UTF-8 "$work/entry.reg" >"$work/entry.txt" ||
    fail "no entry in the installed programs list"
  for value in DisplayName:"\"$caption\"" DisplayVersion:"\"$version\"" \
    Publisher:'"The Mandelbrot Model developers"' URLInfoAbout:'"https://mandelbrot-model.org/"' \
    Contact: \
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
if [[ -n $licences_only ]]; then
  trap cleanup EXIT
else
  trap 'set +e; for p in "$build"/wine-*; do [[ -d "$p" ]] && end_prefix "$p"; done; cleanup' EXIT
fi

step "The portable program's licences and hardening"
sources=$(bash scripts/windows/sources.sh "$qt_prefix" | tail -n 1)
check_binaries
check_attributions
check_compiled_notices
[[ -z $licences_only ]] || exit 0

start_xvfb "" || exit 1
mkdir -p "$work/locales"
localedef -i ru_RU -f UTF-8 "$work/locales/ru_RU.UTF-8"

step "Tests under wine"
export WINEPREFIX=$build/wine-tests
new_prefix "$WINEPREFIX"
# Qt's DLLs, the compiler's runtime and GoogleTest's, found by the test programs through WINEPATH.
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

step "The Linux program's plot, to compare with"
cmake -S . -B "$build/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  >/dev/null
cmake --build "$build/linux" -j "$jobs" --target mandelbrot-model WindowLayout
WINDOW_LAYOUT=$build/linux/tests/ui/WindowLayout read_layout
# The installer names its Start-menu shortcut after the caption.
shortcut="ProgramData/Microsoft/Windows/Start Menu/Programs/$caption.lnk"
for scale in 1 2; do
  linux_plot "$scale" "$work/linux-plot-$scale.png"
done

step "The portable program, unpacked into a fresh prefix without this machine's fonts"
check_portable "$out/$name.zip"

step "The installer installs, the installed program starts, the uninstaller removes it all"
check_installer "$out/$name-setup.exe"
