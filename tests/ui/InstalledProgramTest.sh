#!/bin/sh
# An installed program under a bare X server: it starts, shows its window with its caption, hands
# the X server its icon in several sizes, draws a run started with Enter, and ends with 0 when its
# window is closed. The package check and the package's autopkgtest run it.
#
# usage: InstalledProgramTest.sh PROGRAM

program=$1
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_tools Xvfb xdotool xprop import convert
start_xvfb
start_program
xprop -id "$window" _NET_WM_NAME WM_CLASS

name=$(xprop -id "$window" _NET_WM_NAME)
case $name in
  *'= "Модель Б.Мандельброта"') ;;
  *) fail "caption: $name" ;;
esac

# The window carries its icon in the sizes up to 128 x 128 (xprop reads no further by default).
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
echo "window icon: $icons"
for size in 16 32 48 128; do
  case $icons in
    *"($size x $size)"*) ;;
    *) fail "the window icon lacks $size x $size: $icons" ;;
  esac
done
# The second trace's dark blue is nowhere in the window before a run, so its showing up proves
# the run was drawn.
trace_drawn() {
  import -window "$window" "$work/window.png" &&
    convert "$work/window.png" -format %c histogram:info:- | grep -q '#00007F'
}
! trace_drawn || fail "the dark-blue trace shows before any run"
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
xdotool key Return
wait_until 10 trace_drawn || fail "the run with the default entries drew no dark-blue trace"

xdotool windowclose "$window" || fail "cannot close the window"
expect_exit 0 5 "its window was closed"
echo "PASS"
