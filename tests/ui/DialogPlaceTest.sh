#!/bin/sh
# The built program's dialogs under a window manager that grants full screen to a window of fixed
# size and gives it its place back as it leaves (fluxbox, icewm, i3, openbox, KWin): the progress
# dialog and the message box stand centred on the window and within the screen, with the window
# where the window manager put it and at the screen's left edge; made full screen or maximised,
# they come back where they stood, and their WM_NORMAL_HINTS name no place they did not have.
#
# usage: DialogPlaceTest.sh PROGRAM SEND-WINDOW-STATE WINDOW-MANAGER
# Exits 77 (skipped) when the window manager or the X tools it needs are not installed.

program=$1
send_state=$2
wm=$3
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_state_sender "$send_state"
require_tools Xvfb "$wm" xdotool xprop xwininfo

spy_pid=
# A program left stopped by a failed check is let go on, so that it ends as it is told.
trap 'end_child "$spy_pid"; [ -z "$app_pid" ] || kill -CONT "$app_pid" 2>/dev/null; cleanup' EXIT

read_layout
start_xvfb
if [ "$wm" = i3 ]; then
  # Without a configuration of the user's, i3's own starts a wizard that takes the keyboard.
  printf 'focus_follows_mouse no\n' >"$work/i3.config"
  start_window_manager i3 -c "$work/i3.config"
else
  start_window_manager "$wm"
fi
start_program

# usage: place_of WINDOW   (its place on the screen and the place its size hints name)
place_of() {
  xdotool getwindowgeometry "$1" | sed -n 's/.*Position: \([0-9,-]*\).*/\1/p'
  xprop -id "$1" WM_NORMAL_HINTS | sed -n 's/.*user specified location: //p'
}

# usage: back_in_place WINDOW PLACE
back_in_place() {
  ! xprop -id "$1" _NET_WM_STATE | grep -q 'FULLSCREEN\|MAXIMIZED' &&
    [ "$(place_of "$1")" = "$2" ]
}

manages() {
  xprop -id "$1" WM_STATE | grep -q 'window state: Normal'
}

spy_listening() {
  xprop -id "$1" -f TEST_SPY_MARK 8s -set TEST_SPY_MARK listening &&
    grep -q '^TEST_SPY_MARK.*"listening"' "$work/states.log"
}

# usage: granted STATE   (the window manager put the state on the dialog since the spy started)
granted() {
  grep -q "^_NET_WM_STATE.*$1" "$work/states.log"
}

# usage: offers_no_maximising WINDOW WHAT
# Where the window manager says what it lets the user do with WINDOW, maximising is not among it:
# it took the fixed size and the title-bar functions in. openbox and KWin offer minimising
# whatever a window asks; see ui/desktop/README.md.
offers_no_maximising() {
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS)
  case $actions in
    *_NET_WM_ACTION_MAXIMIZE*) fail "$wm lets the user maximise the $2: $actions" ;;
  esac
}

# usage: keeps_place DIALOG WHAT
keeps_place() {
  wait_until 5 is_active "$1" || fail "the $2 did not become the active window"
  # A request that comes before the window manager manages the window may go unanswered.
  wait_until 5 manages "$1" || fail "$wm does not manage the $2"
  offers_no_maximising "$1" "$2"
  wait_until 5 centred_on_window "$1" "$2" || fail "$placement"
  before=$(place_of "$1")
  for states in _NET_WM_STATE_FULLSCREEN "_NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_MAXIMIZED_VERT"; do
    # Every change of the dialog's state from here on. xprop prints the state before the server
    # has its request for changes: a mark set on the dialog, once reported, shows that no change
    # is missed. xprop follows only a property whose name the server knows.
    xprop -id "$1" -f TEST_SPY_MARK 8s -set TEST_SPY_MARK set || fail "cannot mark the $2"
    xprop -id "$1" -spy _NET_WM_STATE TEST_SPY_MARK >"$work/states.log" 2>&1 &
    spy_pid=$!
    wait_until 5 spy_listening "$1" || fail "xprop does not report the $2's state"
    # Full screen is granted to a window of fixed size; maximising may be refused. The program
    # stands still until the spy has seen full screen granted: xprop reads the state only as it
    # takes each change in, and on a loaded machine the program could have asked it away by then.
    full_screen=
    [ "$states" = _NET_WM_STATE_FULLSCREEN ] && full_screen=1
    [ -z "$full_screen" ] || kill -STOP "$app_pid" || fail "cannot stop the program"
    # shellcheck disable=SC2086 # one or two states
    "$send_state" "$1" $states || fail "cannot send $states to the $2"
    if [ -n "$full_screen" ]; then
      wait_until 15 granted FULLSCREEN ||
        fail "$wm never made the $2 full screen: $(cat "$work/states.log")"
      kill -CONT "$app_pid" || fail "cannot let the program go on"
    fi
    wait_until 15 back_in_place "$1" "$before" ||
      fail "asked for $states, the $2 stands at $(place_of "$1" | tr '\n' ' ')instead of \
$(echo "$before" | tr '\n' ' ')($(xprop -id "$1" _NET_WM_STATE))"
    end_child "$spy_pid"
    spy_pid=
  done
}

# usage: shows_dialogs_in_place
shows_dialogs_in_place() {
  # A long run shows its progress until cancelled.
  xdotool windowactivate --sync "$window" || fail "cannot activate the window"
  enter_run 10000000000
  wait_until 5 dialog_shown || fail "no progress dialog appeared"
  keeps_place "$dialog" "progress dialog"
  xdotool key Escape
  wait_until 5 shows_windows 1 || fail "Escape left the progress dialog open"

  # A zero count brings the message box, wider than the window.
  type_into txtN 0
  xdotool key Return
  wait_until 5 dialog_shown || fail "no message box appeared"
  keeps_place "$dialog" "message box"
  xdotool key Return
  wait_until 5 shows_windows 1 || fail "Enter left the message box open"
}

wait_until 5 manages "$window" || fail "$wm does not manage the window"
offers_no_maximising "$window" window
# Where the window manager put the window, then with its left edge at the screen's, its frame
# partly beyond it, as a window dragged there stands.
shows_dialogs_in_place
xdotool windowmove --sync "$window" 0 40 || fail "cannot move the window"
at_left_edge() {
  frame_of "$window"
  [ "$frame_x" -lt 0 ] || [ "$(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Position: \([0-9-]*\),.*/\1/p')" -le 0 ]
}
wait_until 5 at_left_edge || fail "the window did not move to the left edge"
shows_dialogs_in_place

program_running || fail "the program ended: $(tail "$work/program.log")"
echo "PASS"
