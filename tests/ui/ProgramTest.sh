#!/bin/sh
# The built program under a bare X server: its caption, fixed size and title-bar functions as a
# window manager reads them, a run started with Enter, closing it as a window manager would (also
# during a long run and while a message shows), another client destroying its window or the
# dialog over it, and the program as the only client of its display.
#
# usage: ProgramTest.sh PROGRAM SEND-DELETE-WINDOW [SCREENSHOT.png]
# Exits 77 (skipped) when the X tools it needs are not installed.

program=$1
send_delete=$2
screenshot=$3
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_built_tool "$send_delete" "the WM_DELETE_WINDOW sender"
require_tools Xvfb xdotool xprop import convert

read_layout
start_xvfb
start_program

name=$(xprop -id "$window" _NET_WM_NAME)
case $name in
  *"= \"$caption\"") ;;
  *) fail "caption: $name, not $caption" ;;
esac

# Fails unless WINDOW has a fixed size (of SIZE, "WIDTH by HEIGHT", if given) and neither offers
# minimising or maximising nor shows a box for them; WHAT names it.
# _MOTIF_WM_HINTS: flags, functions, decorations. Functions: 1 all, 8 minimise, 16 maximise;
# decorations: 1 all, 32 minimise box, 64 maximise box.
fixed_without_maximise() {
  hints=$(xprop -id "$1" WM_NORMAL_HINTS)
  minimum=$(echo "$hints" | sed -n 's/.*program specified minimum size: //p')
  maximum=$(echo "$hints" | sed -n 's/.*program specified maximum size: //p')
  { [ -n "$minimum" ] && [ "$minimum" = "$maximum" ]; } || fail "$3 has no fixed size: $hints"
  [ -z "$2" ] || [ "$minimum" = "$2" ] || fail "$3 is $minimum, not $2"
  motif=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$motif" ] || fail "$3 has no _MOTIF_WM_HINTS"
  flags=$(($(echo "$motif" | cut -d, -f1)))
  functions=$(($(echo "$motif" | cut -d, -f2)))
  decorations=$(($(echo "$motif" | cut -d, -f3)))
  [ $((flags & 1)) -ne 0 ] || fail "$3: functions not restricted: $motif"
  [ $((functions & (1 | 8 | 16))) -eq 0 ] || fail "$3 offers minimise or maximise: $motif"
  [ $((flags & 2)) -eq 0 ] || [ $((decorations & (1 | 32 | 64))) -eq 0 ] ||
    fail "$3 shows a minimise or maximise box: $motif"
}
fixed_without_maximise "$window" "$window_width by $window_height" "the window"

xprop -id "$window" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
  fail "the window does not take WM_DELETE_WINDOW"

# No window manager gives the window focus; give it, then press Enter as the user would.
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
xdotool key Return

# The plot area's inner area, where the run draws.
# shellcheck disable=SC2086 # the place's four numbers
set -- $plot_inner
inner_left=$1
inner_top=$2
inner_area=$3x$4+$inner_left+$inner_top
plot_drawn() {
  import -window "$window" "$work/window.png" || return 1
  colours=$(convert "$work/window.png" -crop "$inner_area" +repage -format %c histogram:info:-)
  shows_strokes "$colours"
}
wait_until 10 plot_drawn || fail "the axis and both traces are not all in the plot area: $colours"
[ -n "$screenshot" ] && cp "$work/window.png" "$screenshot"

"$send_delete" "$window" || fail "cannot send WM_DELETE_WINDOW"
expect_exit 0 2 "the close request"

# Types TEXT into the count entry, fourth after the first entry in the focus order, and presses
# Enter.
run_with_count() {
  xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  xdotool key Tab Tab Tab Tab ctrl+a
  xdotool type "$1"
  xdotool key Return
}

# Runs COUNT iterations of z = 0, c = -0.3905408702184 - 0.5867879073469687i (on the edge of a
# Siegel disc), whose orbit does not repeat within billions of iterations, so that a long count
# makes a long run: the entries X1, X2, Q2, Q1 and N in the focus order. An orbit that comes back
# to a point it was at, as the defaults' does, or c = -1.9's after 34 235 094 iterations, draws
# the rest of any count at once.
run_long() {
  xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  for text in 0 0 -0.5867879073469687 -0.3905408702184; do
    xdotool key ctrl+a && xdotool type -- "$text" && xdotool key Tab
  done
  xdotool key ctrl+a
  xdotool type "$1"
  xdotool key Return
}

# A close request ends the program at once, whatever the window is doing: it comes SECONDS after
# a run with COUNT iterations starts, when the program shows WINDOWS windows (its own and a
# dialog or message box), or any number for "-".
close_request_ends_program() {
  start_program
  if [ "$1" = 0 ]; then run_with_count 0; else run_long "$1"; fi
  sleep "$2"
  shown=$(visible_windows)
  [ "$3" = - ] || [ "$shown" -eq "$3" ] ||
    fail "$shown windows shown $2 s into a run of $1 iterations, not $3"
  # The progress, of a fixed size too, offers no maximising either (KWin would).
  if [ "$1" != 0 ] && [ "$3" = 2 ]; then
    dialog=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -v "^$window\$" |
      head -n 1)
    fixed_without_maximise "$dialog" "" "the progress dialog"
  fi
  "$send_delete" "$window" || fail "cannot send WM_DELETE_WINDOW"
  expect_exit 0 2 "a close request $4"
}
# Ten billion iterations take a minute or more: the run is still going when the request comes.
# The first request comes before the progress shows, unless a busy machine delays it.
close_request_ends_program 10000000000 0.2 - "0.2 s into a long run"
close_request_ends_program 10000000000 1.5 2 "while a long run shows its progress"
close_request_ends_program 0 1 2 "while the message box is open"

# Another client may destroy the window outright (XDestroyWindow); the program must not run on
# without it. That ends it as closing it does, with 0: nothing went wrong in the program.
start_program
xdotool windowclose "$window" || fail "cannot destroy the window"
expect_exit 0 2 "the window's destruction by another client"

# Whether the plot shows a run with the default entries over its whole width: the first trace
# at x = 5.5, in column 152 and row 32 of the inner area, where a run of billions draws nothing.
first_trace=1x1+$((inner_left + 152))+$((inner_top + 32))
default_run_drawn() {
  import -window "$window" "$work/window.png" || return 1
  [ "$(convert "$work/window.png" -crop "$first_trace" +repage -format '%[hex:p{0,0}]' info:-)" = \
    000000 ]
}

# Or, after the long run, whether a run of 10 iterations of its orbit spans the whole width: the
# second trace, between -1 and 0, in the top row at x = 9.75, in column 270, where the long run
# was cut short.
short_run_drawn() {
  import -window "$window" "$work/window.png" || return 1
  pixel=1x1+$((inner_left + 270))+$inner_top
  [ "$(convert "$work/window.png" -crop "$pixel" +repage -format '%[hex:p{0,0}]' info:-)" = \
    00007F ]
}

typed_count_runs() {
  xdotool key ctrl+a && xdotool type 10 && xdotool key Return && sleep 0.3 &&
    { default_run_drawn || short_run_drawn; }
}

# Or it destroys the dialog that stands over the window, SECONDS after a run with COUNT
# iterations starts. That dismisses the dialog as its close box does: the window takes input
# again, and a count typed over the one in its entry runs.
dialog_destruction_frees_window() {
  start_program
  if [ "$1" = 0 ]; then run_with_count 0; else run_long "$1"; fi
  sleep "$2"
  dialog=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -v "^$window\$" |
    head -n 1)
  [ -n "$dialog" ] || fail "no dialog shows $2 s into a run of $1 iterations"
  xdotool windowclose "$dialog" || fail "cannot destroy $3"
  wait_until 5 shows_windows 1 || fail "$3 still shows after its destruction"
  xdotool windowfocus --sync "$window" || fail "cannot focus the window"
  # Keys typed before the program has seen the destruction are still held back: type again.
  wait_until 3 typed_count_runs || fail "the window takes no input after $3 was destroyed"
  "$send_delete" "$window" || fail "cannot send WM_DELETE_WINDOW"
  expect_exit 0 2 "a close request after $3 was destroyed"
}
dialog_destruction_frees_window 0 1 "the message box"
dialog_destruction_frees_window 10000000000 1.5 "the progress dialog"

# The program may be the only client of its display, as in a desktop started with xinit, where
# the server resets (or ends, as here) when its last client leaves: checking the display before
# Qt starts must not be that last client. Nothing else connects before the program has.
stop_xvfb
start_xvfb --terminate
env -u LC_ALL LANG=C.UTF-8 QT_QPA_PLATFORM=xcb "$program" 2>"$work/program.log" &
app_pid=$!
sleep 1.5
program_running || fail "as the display's only client, the program ended: $(cat "$work/program.log")"
kill -0 "$xvfb_pid" 2>/dev/null || fail "the display ended as the program started"
stop_program
echo "PASS"
