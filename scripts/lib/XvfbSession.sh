# shellcheck shell=sh
# Shared by the tests and the scripts that run a program under a bare X server: sourced by a POSIX
# shell or bash after it has set `program`. Gives each of them an Xvfb of its own, starts and stops
# the program on it, and leaves nothing running behind: every process started here is ended and
# waited for.
#
#   require_tools TOOL...        skip the test unless every TOOL is installed and nothing was found
#                                missing before, naming all that is missing at once
#   found_missing WHAT PACKAGE   note that WHAT, from the Debian package PACKAGE, is missing, for
#                                require_tools to name (call it before require_tools)
#   skip_test REASON             exit 77 (skipped), saying why also to ctest's summary
#   start_xvfb                   start Xvfb and wait until its display accepts connections; its
#                                screen is 640x480x24 unless xvfb_screen names another
#   require_state_sender FILE    note the _NET_WM_STATE sender FILE missing unless it was built
#   write_weston_config FILE COLOUR
#                                write weston's settings to FILE: a plain background of COLOUR
#                                (#rrggbb) and nothing else on the screen
#   require_qt_wayland FOLDER    note Qt's Wayland platform missing unless Qt's platform plugins
#                                folder FOLDER (if given) holds it (call it before require_tools)
#   start_window_manager COMMAND...
#                                start a window manager on the display (with the settings of a
#                                new user) and wait until it manages the screen: sets wm_pid
#   start_program [VAR=VALUE]... start the program with a Russian number format (plus the given
#                                variables) and wait for its window: sets app_pid and window
#   shows_windows COUNT          succeed if the program shows COUNT windows (its own and dialogs)
#   read_layout                  set window_width, window_height, plot_inner (the plot's drawing
#                                area) and place_NAME ("LEFT TOP WIDTH HEIGHT" within the window)
#                                for each control NAME, as the program lays them out, the
#                                window's caption, its app_id and the strokes' colours
#                                (axis_colour, first_trace_colour, second_trace_colour): from the
#                                tool named by WINDOW_LAYOUT
#   shows_strokes HISTOGRAM      succeed if ImageMagick's HISTOGRAM (convert's -format %c
#                                histogram:info:-) holds the axis's and both traces' colours
#                                (after read_layout)
#   control_middle NAME          set middle_x and middle_y to the middle of control NAME, within
#                                the window (after read_layout)
#   click_in_window NAME         click the middle of control NAME (after read_layout)
#   type_into NAME TEXT          click control NAME and type TEXT over its text
#   enter_run COUNT              type z = 0, c on the edge of a Siegel disc and COUNT into the
#                                entries and press Enter:
#                                a long run for a large COUNT, whose orbit does not repeat within
#                                billions of iterations
#   dialog_shown                 succeed if a window of the program's other than its own shows
#                                (a dialog or message box): sets dialog
#   frame_of WINDOW              set frame_x, frame_y, frame_width and frame_height to WINDOW's
#                                frame on the screen: WINDOW with the frame extents its window
#                                manager gives, else the outermost window put around it
#   centred_on_window DIALOG WHAT
#                                succeed if DIALOG's frame lies within the screen and, as far as
#                                the screen leaves room, is centred on the program's window's
#                                frame; else set placement to say where they stand
#   has_focus WINDOW             succeed if the keys go to WINDOW
#   is_active WINDOW             succeed if WINDOW is the active one, as the window manager says
#   dialogs_answered_by_keys ANSWER
#                                three times over, ANSWER COUNT KEY WHAT answers a long run's
#                                progress dialog with Escape and a zero count's message box with
#                                Return; then the program must still run, and the test passes
#   expect_exit STATUS SECONDS WHAT
#                                fail unless the program exits with STATUS within SECONDS
#   stop_program, stop_xvfb      end them and wait until they are gone
#   fail MESSAGE                 report a failure and exit 1
#
# Scratch files go to $work, removed on exit; the program's output goes to $work/program.log.

# The tools' output is read as UTF-8 whatever the caller's locale: in one that is not, xprop
# prints a caption's bytes as octal escapes. C.UTF-8 needs no generated locale.
LC_ALL=C.UTF-8
export LC_ALL

: "${program?set program before sourcing this file}"
skip=77
work=$(mktemp -d)
mkfifo "$work/watchdog"
xvfb_pid=
wm_pid=
app_pid=
window=
status=
# shellcheck disable=SC2034 # what read_layout sets for the caller
window_width='' window_height='' plot_inner='' caption='' app_id=''
axis_colour='' first_trace_colour='' second_trace_colour=''

# printf, since echo would turn the escapes in a tool's output into the bytes they stand for.
fail() {
  printf 'FAIL: %s\n' "$*"
  exit 1
}

# The reason goes to the file SKIP_REASON_FILE names, from which ctest's summary reads it.
skip_test() {
  echo "SKIP: $*"
  if [ -n "$SKIP_REASON_FILE" ]; then
    mkdir -p "$(dirname "$SKIP_REASON_FILE")"
    printf '%s\n' "$*" >"$SKIP_REASON_FILE"
  fi
  exit $skip
}

missing_tools=
missing_packages=
found_missing() {
  missing_tools="${missing_tools:+$missing_tools, }$1"
  case " $missing_packages " in
    *" $2 "*) ;;
    *) missing_packages="${missing_packages:+$missing_packages }$2" ;;
  esac
}

# Names every missing tool at once, with what was found missing before and the Debian packages
# that hold them, so that installing them is enough for the test to run.
require_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 && continue
    case $tool in
      Xvfb) package=xvfb ;;
      xprop | xwininfo) package=x11-utils ;;
      import | convert | compare) package=imagemagick ;;
      i3) package=i3-wm ;;
      kwin_x11) package=kwin-x11 ;;
      dbus-run-session) package=dbus-daemon ;;
      *) package=$tool ;;
    esac
    found_missing "$tool" "$package"
  done
  [ -z "$missing_tools" ] ||
    skip_test "not installed: $missing_tools (Debian: apt install $missing_packages)"
}

# A tool of the build's own, which CMake builds only where it finds libx11-dev as it configures.
require_built_tool() {
  [ -x "$1" ] || found_missing "$2 (built with libx11-dev: configure again once it is installed)" \
    libx11-dev
}

require_state_sender() {
  require_built_tool "$1" "the _NET_WM_STATE sender"
}

# Runs COMMAND... every tenth of a second until it succeeds, for at most about SECONDS.
wait_until() {
  tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Waits until PID, a child of this shell, has exited, and sets `status` to its exit status. One
# still running after SECONDS is killed, and so ends with 137 (128 + SIGKILL).
wait_for_exit() {
  # bash runs the caller's EXIT trap in a child that a signal reaches before the child has set
  # traps of its own: the watchdog is stopped only once it has said so through $work/watchdog.
  # It takes its sleep along when it is stopped, so that nothing is left running, and with a
  # signal that cannot be lost, since dash loses one that reaches a child before it has started
  # its command.
  (
    trap 'kill -KILL "$sleeper" 2>/dev/null; exit 0' TERM
    sleep "$2" &
    sleeper=$!
    echo >"$work/watchdog"
    wait "$sleeper"
    kill -KILL "$1" 2>/dev/null
  ) >/dev/null 2>&1 &
  watchdog=$!
  read -r _ <"$work/watchdog"
  wait "$1"
  status=$?
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
}

# The program's own Qt may lack the Wayland platform (a build for another processor). Qt before
# 6.10 names its plugin libqwayland-generic.so, Qt 6.10 and later libqwayland.so.
require_qt_wayland() {
  if [ -n "$1" ] && [ ! -e "$1/libqwayland-generic.so" ] && [ ! -e "$1/libqwayland.so" ]; then
    found_missing "Qt's Wayland platform in $1" qt6-wayland
  fi
}

# No panel, on-screen keyboard, animations or screen locking, so that the program's windows are
# what differs from the background.
write_weston_config() {
  cat >"$1" <<INI
[core]
idle-time=0
[shell]
background-color=0xff${2#\#}
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=
INI
}

display_answers() {
  xprop -root -display "$DISPLAY" >/dev/null 2>&1
}

# Xvfb picks a display number no other server listens on and writes it to descriptor 3 once it
# listens there. -noreset: a server resets when its last client disconnects and drops every
# connection still being set up, so a short-lived client (xprop, xdotool) ending just as the
# program connects would leave the program with "could not connect to display".
# With --terminate the server ends instead when its last client leaves, and nothing here connects
# to it: the program is to be its first client.
start_xvfb() {
  at_last_client=-noreset
  [ "$1" = --terminate ] && at_last_client=-terminate
  : >"$work/display"
  Xvfb -displayfd 3 $at_last_client -nolisten tcp -screen 0 "${xvfb_screen:-640x480x24}" \
    3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  [ "$at_last_client" = -terminate ] || wait_until 20 display_answers ||
    fail "display $DISPLAY does not answer: $(cat "$work/xvfb.log")"
}

wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_window_manager() {
  HOME=$work "$@" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_until 10 wm_running || fail "$1 did not start: $(cat "$work/wm.log")"
}

# Ends PID, a child of this shell (if any), and waits until it is gone.
end_child() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  wait_for_exit "$1" 5
}

stop_xvfb() {
  end_child "$xvfb_pid"
  xvfb_pid=
}

# A child that has exited stays as a zombie until waited for: kill -0 would still find it.
program_running() {
  case $(ps -o stat= -p "$app_pid" 2>/dev/null) in
    '' | Z*) return 1 ;;
  esac
}

read_layout() {
  [ -x "$WINDOW_LAYOUT" ] || fail "WINDOW_LAYOUT names no WindowLayout tool: '$WINDOW_LAYOUT'"
  layout=$("$WINDOW_LAYOUT") || fail "WindowLayout failed"
  eval "$layout"
}

dialogs_answered_by_keys() {
  for _ in 1 2 3; do
    "$1" 10000000000 Escape "progress dialog"
    "$1" 0 Return "message box"
  done
  program_running || fail "the program ended: $(tail "$work/program.log")"
  echo "PASS"
}

shows_strokes() {
  for colour in "$axis_colour" "$first_trace_colour" "$second_trace_colour"; do
    printf '%s\n' "$1" | grep -q "$colour" || return 1
  done
}

# shellcheck disable=SC2034 # middle_x and middle_y are for the caller
control_middle() {
  eval "set -- \$place_$1"
  middle_x=$(($1 + $3 / 2))
  middle_y=$(($2 + $4 / 2))
}

click_in_window() {
  control_middle "$1"
  xdotool mousemove --window "$window" "$middle_x" "$middle_y" click 1
}

type_into() {
  click_in_window "$1"
  xdotool key ctrl+a
  xdotool type -- "$2"
}

enter_run() {
  type_into txtX1 0
  type_into txtX2 0
  type_into txtQ1 -0,3905408702184
  type_into txtQ2 -0,5867879073469687
  type_into txtN "$1"
  xdotool key Return
}

dialog_shown() {
  dialog=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -v "^$window\$" |
    head -n 1)
  [ -n "$dialog" ]
}

frame_of() {
  # shellcheck disable=SC2046 # four numbers
  set -- "$1" $(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { print x, y, w, h }')
  # _NET_FRAME_EXTENTS: left, right, top, bottom.
  # shellcheck disable=SC2046 # four numbers or none
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr ',' ' ')
  if [ -n "$extents" ]; then
    # shellcheck disable=SC2086 # four numbers
    set -- "$@" $extents
    frame_x=$(($2 - $6)) frame_y=$(($3 - $8))
    frame_width=$(($4 + $6 + $7)) frame_height=$(($5 + $8 + $9))
    return
  fi
  # The outermost window around WINDOW but the root, with its border.
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  outer=$1
  while parent=$(xwininfo -tree -id "$outer" |
    sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
    [ -n "$parent" ] && [ "$parent" != "$root" ]; do
    outer=$parent
  done
  # shellcheck disable=SC2046 # five numbers
  set -- $(xwininfo -id "$outer" | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    /Border width:/ { b = $3 } END { print x, y, w, h, b }')
  frame_x=$(($1 - $5)) frame_y=$(($2 - $5))
  frame_width=$(($3 + 2 * $5)) frame_height=$(($4 + 2 * $5))
}

# usage: centred_start SIZE WINDOW-START WINDOW-SIZE SCREEN-SIZE
# Where a dialog's frame of SIZE starts along one axis, centred on the window's, within the screen.
centred_start() {
  start=$(($2 + ($3 - $1) / 2))
  [ $((start + $1)) -le "$4" ] || start=$(($4 - $1))
  [ "$start" -ge 0 ] || start=0
  echo "$start"
}

# Within two pixels: the halves of odd sizes, and a dialog's border that may differ from the
# window's by a pixel.
near() {
  [ $(($1 - $2)) -le 2 ] && [ $(($2 - $1)) -le 2 ]
}

centred_on_window() {
  frame_of "$window"
  window_x=$frame_x window_y=$frame_y window_w=$frame_width window_h=$frame_height
  frame_of "$1"
  screen=$(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  screen_w=${screen%x*} screen_h=${screen#*x}
  # shellcheck disable=SC2034 # for the caller to report
  placement="the $2's frame at ${frame_width}x$frame_height+$frame_x+$frame_y, the window's at \
${window_w}x$window_h+$window_x+$window_y, on a $screen screen"
  [ "$frame_x" -ge 0 ] && [ "$frame_y" -ge 0 ] &&
    [ $((frame_x + frame_width)) -le "$screen_w" ] &&
    [ $((frame_y + frame_height)) -le "$screen_h" ] &&
    near "$frame_x" "$(centred_start "$frame_width" "$window_x" "$window_w" "$screen_w")" &&
    near "$frame_y" "$(centred_start "$frame_height" "$window_y" "$window_h" "$screen_h")"
}

has_focus() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

is_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

visible_windows() {
  xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l
}

shows_windows() {
  [ "$(visible_windows)" -eq "$1" ]
}

window_shown_or_program_ended() {
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] || ! program_running
}

# The default entries are written with a decimal comma: a Russian number format reads them as
# the user means them (Qt takes the format from the variable, whatever locales the C library has).
# The rest of the program's locale is C.UTF-8; LC_ALL would override both.
start_program() {
  env -u LC_ALL LANG=C.UTF-8 LC_NUMERIC=ru_RU.UTF-8 QT_QPA_PLATFORM=xcb "$@" "$program" \
    2>"$work/program.log" &
  app_pid=$!
  wait_until 20 window_shown_or_program_ended
  if [ -z "$window" ] && ! program_running; then
    wait "$app_pid"
    status=$?
    app_pid=
    fail "the program ended with status $status before showing a window: $(cat "$work/program.log")"
  fi
  [ -n "$window" ] || fail "no window appeared: $(cat "$work/program.log")"
  # Let the window manager's view of the window (none here) and the first paint settle.
  sleep 0.5
}

expect_exit() {
  wait_for_exit "$app_pid" "$2"
  app_pid=
  [ "$status" -eq "$1" ] ||
    fail "the program did not exit with $1 within $2 s of $3 (status $status):
$(tail -n 20 "$work/program.log")"
}

stop_program() {
  end_child "$app_pid"
  app_pid=
}

cleanup() {
  stop_program
  end_child "$wm_pid"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
