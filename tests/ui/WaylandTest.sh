#!/bin/sh
# The built program on Qt's Wayland platform under weston, driven as a user would: weston's X11
# backend shows its screen in a window on a bare X server, where xdotool clicks the title bar Qt
# draws for the window. The window must start, stay alive and keep its size when its maximise box
# asks the compositor to maximise it, attach its message box to itself, outlive long runs with the
# pointer moving over it, and end with 0 when its close box is clicked; under weston's kiosk
# shell, which makes every window full screen, it and the progress of a run must keep their sizes
# too.
#
# usage: WaylandTest.sh PROGRAM [QT-PLATFORM-PLUGINS-FOLDER]
# Exits 77 (skipped) when weston, the X tools or Qt's Wayland platform are not installed.

program=$1
platforms=$2
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_qt_wayland "$platforms"
require_tools Xvfb weston xdotool import convert

# weston's screen, and the colour of its background under the desktop shell.
screen_width=600
screen_height=440
background='#202020'
weston_pid=
trap 'end_child "$weston_pid"; cleanup' EXIT

start_weston() {
  runtime=$work/runtime-$1
  mkdir -m 700 "$runtime"
  socket=mandelbrot-test-$$
  write_weston_config "$work/weston.ini" "$background"
  XDG_RUNTIME_DIR=$runtime weston --config="$work/weston.ini" --backend=x11-backend.so \
    --shell="$1" --socket="$socket" --width=$screen_width --height=$screen_height \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  wait_until 20 test -S "$runtime/$socket" || fail "weston did not start: $(cat "$work/weston.log")"
}

stop_weston() {
  end_child "$weston_pid"
  weston_pid=
}

# Sets `geometry` to the width, height, left and top of what differs from weston's background
# (the colour at its top left corner, where no window of the program lies): the program's windows.
# The pointer waits in the bottom right corner, and the square there that any cursor image with its
# hot spot in the corner can cover is painted over: weston sometimes shows the arrow there, whose
# tip lies up to ten pixels up and left of the pointer, and sometimes no cursor at all. A window
# is larger than that square, so its other edges still bound it. The pointer comes in from outside
# weston's window, since weston follows it only once it has entered.
cursor_size=32
corner_left=$((screen_width - cursor_size))
corner_top=$((screen_height - cursor_size))
screen_content() {
  xdotool mousemove $((screen_width + 10)) $((screen_height + 10)) \
    mousemove $((screen_width - 2)) $((screen_height - 2)) \
    mousemove $((screen_width - 1)) $((screen_height - 1))
  import -window root "$work/screen.png" 2>/dev/null || return 1
  geometry=$(convert "$work/screen.png" -crop ${screen_width}x${screen_height}+0+0 +repage \
    -fill "$(convert "$work/screen.png" -format '%[pixel:p{0,0}]' info:)" \
    -draw "rectangle $corner_left,$corner_top $screen_width,$screen_height" \
    -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d +)
}

# Succeeds once the screen shows a window WIDTH by HEIGHT (and nothing else), or the program ended.
shows_window() {
  ! program_running && return 0
  screen_content && [ "${geometry%% *}" = "$1" ] && [ "$(echo "$geometry" | cut -d' ' -f2)" = "$2" ]
}

# Fails unless the program is running, has met no protocol error, and shows one window of
# WIDTH by HEIGHT within a few seconds; sets window_x and window_y to its place.
expect_window() {
  wait_until 10 shows_window "$1" "$2"
  if ! program_running; then
    wait "$app_pid"
    status=$?
    app_pid=
    if grep -q 'Could not find the Qt platform plugin "wayland"' "$work/program.log"; then
      skip_test "not installed: Qt's Wayland platform (Debian: apt install qt6-wayland)"
    fi
    fail "the program ended with status $status $3: $(grep -v '^\[' "$work/program.log" | tail)"
  fi
  # The log is read only where it is in a form known here: otherwise no error would show.
  grep -q "wl_display${object}\\.get_registry(" "$work/program.log" ||
    fail "no Wayland request is logged in a known form $3: $(head -n 3 "$work/program.log")"
  ! grep -qi "protocol error\\|fatal error\\|wl_display${object}\\.error" "$work/program.log" ||
    fail "a protocol error $3: $(grep -i 'error' "$work/program.log" | tail -n 5)"
  { [ "${geometry%% *}" = "$1" ] && [ "$(echo "$geometry" | cut -d' ' -f2)" = "$2" ]; } ||
    fail "the screen shows $geometry $3, not one window of $1 by $2"
  window_x=$(echo "$geometry" | cut -d' ' -f3)
  window_y=$(echo "$geometry" | cut -d' ' -f4)
}

# The program's messages on the Wayland connection go to its log (WAYLAND_DEBUG), so that the
# test can see what it asked of the compositor. libwayland names an object interface@id up to
# 1.22 and interface#id from 1.23 on; `object` matches either.
object='[@#][0-9][0-9]*'
start_wayland_program() {
  env -u DISPLAY -u LC_ALL LANG=C.UTF-8 LC_NUMERIC=ru_RU.UTF-8 XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$program" \
    2>"$work/program.log" &
  app_pid=$!
}

# The window with the title bar Qt draws on Wayland: 30 pixels above and 3 around the window.
# Its boxes are 18 pixels wide, 5 apart, the last 8 from the right edge, at mid-height
# of the bar; the first box from the right is the close box, the second the maximise box.
read_layout
framed_width=$((window_width + 6))
framed_height=$((window_height + 33))
click_box() {
  xdotool mousemove $((window_x + framed_width - 8 - 9 - 23 * $1)) $((window_y + 15)) click 1
}

# usage: type_into CONTROL TEXT LEFT TOP   (over the control's text, in the window whose client
# area begins at LEFT, TOP on the screen)
# Ctrl+A selects the old text: a triple click falls apart into single ones when the machine is
# busy, and the typed text would then join the old one.
type_into() {
  control_middle "$1"
  xdotool mousemove $(($3 + middle_x)) $(($4 + middle_y)) click 1
  xdotool key ctrl+a
  xdotool type -- "$2"
}

# Starts a run of z = 0, c on the edge of a Siegel disc, whose orbit does not repeat within
# billions of iterations, for ten billion iterations, in the window whose client area begins at
# LEFT, TOP: a long run. The pointer leaves the entry for a label first: weston keeps showing the
# last cursor a window set, the window takes no pointer input during the run, and the entry's
# cursor would stand out of the corner where the pointer waits while the screen is read.
# usage: start_long_run LEFT TOP
start_long_run() {
  type_into txtX1 0 "$1" "$2"
  type_into txtX2 0 "$1" "$2"
  type_into txtQ1 -0,3905408702184 "$1" "$2"
  type_into txtQ2 -0,5867879073469687 "$1" "$2"
  type_into txtN 10000000000 "$1" "$2"
  control_middle Label1
  xdotool mousemove $(($1 + middle_x)) $(($2 + middle_y))
  xdotool key Return
}

start_xvfb
start_weston desktop-shell.so
start_wayland_program
expect_window $framed_width $framed_height "at start"
# The compositor finds the window's icon and name through the desktop entry its app id names.
grep -qF "set_app_id(\"$app_id\")" "$work/program.log" ||
  fail "the window names no desktop entry as its app id"

# The maximise box: the window may grow for a moment, then it is back at its size.
click_box 1
sleep 1.5
expect_window $framed_width $framed_height "after its maximise box was clicked"
grep -q 'set_maximized()' "$work/program.log" || fail "the maximise box asked nothing"

# A message box is attached to the window: it names the window's surface as its parent.
type_into txtN 0 $((window_x + 3)) $((window_y + 30))
xdotool key Return
wait_until 5 grep -q "set_parent(xdg_toplevel${object})" "$work/program.log" ||
  fail "no message box attached to the window appeared"
sleep 0.5
xdotool key Return
expect_window $framed_width $framed_height "after the message box was dismissed"

# A long run with the pointer moving over the window and its progress: the run answers the
# compositor's events while it lasts, the pointer's among them, and must outlive them (a busy
# cursor there ends the program, QTBUG-117067); Escape then
# cancels it. The program's messages logged on the connection slow it down as a slower machine
# would.
# shellcheck disable=SC2086,SC2154 # the place's four numbers, which read_layout sets
set -- $place_pctGraph
plot_left=$1
plot_top=$2
plot_width=$3
plot_height=$4
QTBUG_117067_long_run_with_pointer_motion() {
  start_long_run $((window_x + 3)) $((window_y + 30))
  moves=0
  while [ $moves -lt 100 ] && program_running; do
    xdotool mousemove $((window_x + 3 + plot_left + moves * 37 % plot_width)) \
      $((window_y + 30 + plot_top + moves * 23 % plot_height))
    sleep 0.03
    moves=$((moves + 1))
  done
  if ! program_running; then
    wait "$app_pid"
    status=$?
    app_pid=
    fail "the program ended with status $status during long run $1 with the pointer moving"
  fi
  xdotool key Escape
  expect_window $framed_width $framed_height "after long run $1 was cancelled"
}
for run in 1 2 3; do
  QTBUG_117067_long_run_with_pointer_motion $run
done

click_box 0
expect_exit 0 2 "a click on its close box"
stop_weston

# weston's kiosk shell makes every window full screen; the window keeps its size, without the
# title bar, which Qt drops in full screen, in the middle of the screen.
start_weston kiosk-shell.so
start_wayland_program
expect_window "$window_width" "$window_height" "when the compositor makes it full screen"

# The progress of a long run keeps its size there too: over the window, within the window's size
# with a title bar, rather than blown up to the screen with «Отмена» off it.
progress_shown() {
  screen_content && [ "$geometry" != "$window_width $window_height $window_x $window_y" ]
}
start_long_run "$window_x" "$window_y"
wait_until 5 progress_shown || fail "no progress shows under the kiosk shell"
sleep 0.5
screen_content
progress_width=${geometry%% *}
progress_height=$(echo "$geometry" | cut -d' ' -f2)
{ [ "$progress_width" -le "$framed_width" ] && [ "$progress_height" -le "$framed_height" ]; } ||
  fail "with the progress over the window, the screen shows $geometry under the kiosk shell"
xdotool key Escape
expect_window "$window_width" "$window_height" "after the run under the kiosk shell was cancelled"
stop_program
echo "PASS"
