#!/bin/sh
# The built program under a window manager that offers full screen even for a window of fixed
# size (openbox, which puts such a window in the corner of the screen without its border): asked
# for full screen or maximising, the window is soon a normal window at its size again. Its message
# box is attached to it, and held at its own size alike. A click on the window while a dialog of
# it shows, which openbox answers by focusing the window, leaves the keys to the dialog: Escape
# cancels a run, Enter dismisses the message.
#
# usage: WindowManagerTest.sh PROGRAM SEND-WINDOW-STATE
# Exits 77 (skipped) when openbox or the X tools it needs are not installed.

program=$1
send_state=$2
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_state_sender "$send_state"
require_tools Xvfb openbox xdotool xprop

spy_pid=
trap 'end_child "$spy_pid"; cleanup' EXIT

read_layout
start_xvfb
start_window_manager openbox --sm-disable
start_program

# usage: normal_at_size WINDOW WIDTHxHEIGHT
normal_at_size() {
  ! xprop -id "$1" _NET_WM_STATE | grep -q 'FULLSCREEN\|MAXIMIZED' &&
    xdotool getwindowgeometry "$1" | grep -q "Geometry: $2\$"
}

# usage: held_at_size WINDOW WIDTHxHEIGHT WHAT
held_at_size() {
  for states in _NET_WM_STATE_FULLSCREEN "_NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_MAXIMIZED_VERT"; do
    # shellcheck disable=SC2086 # one or two states
    "$send_state" "$1" $states || fail "cannot send $states to $3"
    sleep 0.5
    wait_until 5 normal_at_size "$1" "$2" ||
      fail "asked for $states, $3 is $(xprop -id "$1" _NET_WM_STATE) at \
$(xdotool getwindowgeometry "$1" | grep Geometry)"
  done
}

held_at_size "$window" "${window_width}x$window_height" "the window"

# A zero count brings the message box, which names the window as the one it belongs to.
xdotool windowactivate --sync "$window" || fail "cannot activate the window"
xdotool key Tab Tab Tab Tab ctrl+a
xdotool type 0
xdotool key Return
message_shown() {
  box=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -v "^$window\$" | head -n 1)
  [ -n "$box" ]
}
wait_until 5 message_shown || fail "no message box appeared"
transient=$(xprop -id "$box" WM_TRANSIENT_FOR)
[ "$(printf '%d' "${transient##* }")" -eq "$window" ] ||
  fail "the message box is not attached to the window: $transient"

# The box, of a fixed size too, keeps it the same way.
box_size=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: //p')
held_at_size "$box" "$box_size" "the message box"
xdotool key Return
wait_until 5 shows_windows 1 || fail "the message box still shows after Enter"

spy_listening() {
  xprop -root -f TEST_SPY_MARK 8s -set TEST_SPY_MARK listening &&
    grep -q '^TEST_SPY_MARK.*"listening"' "$work/active.log"
}

# usage: handed_back DIALOG
# Succeeds once openbox, after the spy below was listening, has announced the active window and
# DIALOG was the last it announced: openbox answered the click, giving the focus to the window
# (or to none while it passes the focus on, or straight to DIALOG, the window's transient), and
# the focus went back. Until openbox has answered, a key may still reach the window.
handed_back() {
  listening=
  last=
  while read -r line; do
    case $line in
      TEST_SPY_MARK*'"listening"') listening=yes ;;
      _NET_ACTIVE_WINDOW*) [ -z "$listening" ] || last=$(printf '%d' "${line##* }") ;;
    esac
  done <"$work/active.log"
  [ "$last" = "$1" ]
}

# Starts a run of COUNT iterations, waits for its dialog, clicks an entry of the window (the
# dialog, centred on the window, covers the plot's middle), then presses KEY, which must close the
# dialog: WHAT names it.
key_answers_dialog_after_click() {
  enter_run "$1"
  wait_until 5 shows_windows 2 || fail "no $3 appeared"
  dialog_shown || fail "the $3 went"
  wait_until 5 is_active "$dialog" || fail "the $3 did not become the active window"
  # Every change of the active window from here on, the one active now first. xprop prints that
  # before the server has its request for changes: a mark set on the root window, once reported,
  # shows that no change is missed. xprop follows only a property whose name the server knows.
  xprop -root -f TEST_SPY_MARK 8s -set TEST_SPY_MARK set || fail "cannot set a root property"
  xprop -root -spy _NET_ACTIVE_WINDOW TEST_SPY_MARK >"$work/active.log" 2>&1 &
  spy_pid=$!
  wait_until 5 spy_listening || fail "xprop does not report changes: $(cat "$work/active.log")"
  click_in_window txtX1
  wait_until 5 handed_back "$dialog" ||
    fail "the $3 did not take the focus back after a click on the window: active in turn: \
$(cat "$work/active.log")"
  end_child "$spy_pid"
  spy_pid=
  wait_until 2 has_focus "$dialog" || fail "the $3 is active but has not the keys"
  xdotool key "$2"
  wait_until 5 shows_windows 1 ||
    fail "$2 after a click on the window left the $3 open"
}
dialogs_answered_by_keys key_answers_dialog_after_click
