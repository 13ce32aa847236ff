#!/bin/sh
# An installed program under a bare X server: it starts, shows its window with its caption, and
# hands the X server its icon in several sizes.
#
# usage: InstalledProgramTest.sh PROGRAM

program=$1
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_tools Xvfb xdotool xprop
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
echo "PASS"
