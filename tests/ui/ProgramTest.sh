#!/bin/sh
# The built program under a bare X server: its caption, fixed size and title-bar functions as a
# window manager reads them, a run started with Enter, and closing it as a window manager would.
#
# usage: ProgramTest.sh PROGRAM SEND-DELETE-WINDOW [SCREENSHOT.png]
# Exits 77 (skipped) when the X tools it needs are not installed.

program=$1
send_delete=$2
screenshot=$3
skip=77

for tool in Xvfb xdotool xprop import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done
if [ ! -x "$send_delete" ]; then
  echo "SKIP: no WM_DELETE_WINDOW sender (built only with the X11 development files)"
  exit $skip
fi

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# Xvfb picks a free display itself and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(cat "$work/display")
export DISPLAY

# The default entries are written with a decimal comma: a Russian number format reads them as
# the user means them (Qt takes the format from the variable, whatever locales the C library has).
LC_NUMERIC=ru_RU.UTF-8 QT_QPA_PLATFORM=xcb "$program" 2>"$work/program.log" &
app_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared: $(cat "$work/program.log")"
sleep 0.5

name=$(xprop -id "$window" _NET_WM_NAME)
case $name in
  *'= "Модель Б.Мандельброта"') ;;
  *) fail "caption: $name" ;;
esac

hints=$(xprop -id "$window" WM_NORMAL_HINTS)
echo "$hints" | grep -q 'program specified minimum size: 297 by 305' || fail "minimum size: $hints"
echo "$hints" | grep -q 'program specified maximum size: 297 by 305' || fail "maximum size: $hints"

# _MOTIF_WM_HINTS: flags, functions, decorations. Functions: 1 all, 8 minimise, 16 maximise;
# decorations: 1 all, 32 minimise box, 64 maximise box.
motif=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
[ -n "$motif" ] || fail "no _MOTIF_WM_HINTS"
flags=$(($(echo "$motif" | cut -d, -f1)))
functions=$(($(echo "$motif" | cut -d, -f2)))
decorations=$(($(echo "$motif" | cut -d, -f3)))
[ $((flags & 1)) -ne 0 ] || fail "functions not restricted: $motif"
[ $((functions & (1 | 8 | 16))) -eq 0 ] || fail "minimise or maximise offered: $motif"
[ $((flags & 2)) -eq 0 ] || [ $((decorations & (1 | 32 | 64))) -eq 0 ] ||
  fail "minimise or maximise box shown: $motif"

xprop -id "$window" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
  fail "the window does not take WM_DELETE_WINDOW"

# No window manager gives the window focus; give it, then press Enter as the user would.
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
xdotool key Return
sleep 1

import -window "$window" "$work/window.png" || fail "cannot capture the window"
[ -n "$screenshot" ] && cp "$work/window.png" "$screenshot"
# The plot area's inner area: the area at (8, 96) less its 2-pixel border.
colours=$(convert "$work/window.png" -crop 277x173+10+98 +repage -format %c histogram:info:-)
for colour in '#AAAAAA' '#000000' '#00007F'; do
  echo "$colours" | grep -q "$colour" || fail "no $colour in the plot area: $colours"
done

"$send_delete" "$window" || fail "cannot send WM_DELETE_WINDOW"
# A program still running 2 s later is stopped, and so fails with the signal's status.
(sleep 2; kill "$app_pid" 2>/dev/null) &
watchdog=$!
wait "$app_pid"
status=$?
app_pid=
kill "$watchdog" 2>/dev/null
[ "$status" -eq 0 ] ||
  fail "the program did not exit with 0 within 2 s of the close request (status $status):
$(tail -n 20 "$work/program.log")"
echo "PASS"
