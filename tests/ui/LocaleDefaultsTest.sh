#!/bin/sh
# The built program's first run with its default entries, under a bare X server, in each kind of
# number format a user may have: a comma locale (Russian), a point locale (English), C, and none
# set at all. Each draws what the Russian window draws: the orbit of z = 0.6 + 0.6i under
# c = 0.7 + 0.3i, whose traces leave the top row by the sixth iteration.
#
# usage: LocaleDefaultsTest.sh PROGRAM [SCREENSHOT-FOLDER]
# With a folder, the window after each run is saved there as LOCALE.png.
# Exits 77 (skipped) when the X tools it needs are not installed.

program=$1
shots=$2
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_tools Xvfb xdotool import convert compare

read_layout
start_xvfb

# The plot area's inner area, where the run draws.
# shellcheck disable=SC2086 # the area's four numbers
set -- $plot_inner
inner_left=$1
inner_top=$2
inner_area=$3x$4+$inner_left+$inner_top
# The first trace at x = 5.5, in column 152 and row 32 of the inner area, where a flat line
# along the top would leave the background.
first_trace=1x1+$((inner_left + 152))+$((inner_top + 32))

# usage: plot_drawn NAME   (saves the window as NAME.png and its plot as NAME-plot.png)
plot_drawn() {
  import -window "$window" "$work/$1.png" || return 1
  convert "$work/$1.png" -crop "$inner_area" +repage "$work/$1-plot.png" || return 1
  colours=$(convert "$work/$1-plot.png" -format %c histogram:info:-)
  shows_strokes "$colours"
}

# usage: first_run NAME [VAR=VALUE]...   (the program started with the variables given)
first_run() {
  name=$1
  shift
  start_program "$@"
  xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  xdotool key Return
  wait_until 10 plot_drawn "$name" ||
    fail "$name: the axis and both traces are not all in the plot area: $colours"
  [ -z "$shots" ] || cp "$work/$name.png" "$shots/$name.png"
  stop_program
}

first_run russian
[ "$(convert "$work/russian.png" -crop "$first_trace" +repage -format '%[hex:p{0,0}]' info:-)" = \
  000000 ] || fail "the Russian window's first trace does not leave the top row"

# The variables Qt reads a number format from, LC_ALL unset by start_program; an empty one counts
# as unset.
first_run english LANG=en_US.UTF-8 LC_NUMERIC=en_US.UTF-8
first_run c LANG=C LC_NUMERIC=C
first_run none LANG= LC_NUMERIC=
for name in english c none; do
  differing=$(compare -metric AE "$work/russian-plot.png" "$work/$name-plot.png" null: 2>&1)
  [ "$differing" = 0 ] || fail "$name: $differing pixels of the plot differ from the Russian one"
done
echo "PASS"
