#!/bin/sh
# The keys of the built program's dialogs on Wayland compositors that keep them from a dialog:
# sway and mutter (GNOME's compositor) give the keyboard to the window at a click on it while a
# dialog shows, and deny the program's request to hand it to the dialog. Escape must still cancel
# a long run and Enter close the message box after such a click, every time; so too under weston's
# kiosk shell. Under weston's desktop shell the keys typed at once as a dialog closes must reach
# the window. Each compositor shows its screen in a window on a bare X server, where
# xdotool clicks and types as a user would.
#
# usage: WaylandKeysTest.sh PROGRAM sway|mutter|weston-desktop|weston-kiosk [QT-PLATFORM-PLUGINS]
# Exits 77 (skipped) when the compositor, the X tools or Qt's Wayland platform are not installed.

program=$1
compositor=$2
platforms=$3
# shellcheck source=tests/ui/WaylandCompositor.sh
. "$(dirname "$0")/WaylandCompositor.sh"
require_tools Xvfb xdotool import convert setpriv
require_compositor "$platforms"

# How often each dialog is answered after a click on the window.
rounds=${WAYLAND_KEYS_ROUNDS:-10}

start_compositor
start_wayland_program

# usage: dialog_for ENTRY WHAT: types ENTRY into the count, presses Enter and waits for the
# dialog WHAT names.
dialog_for() {
  type_into txtN "$1"
  xdotool key Return
  wait_until 10 shows_toplevels 2 || fail "no $2 showed after Enter with «$1» in the count"
}

type_into txtX1 0
type_into txtX2 0
type_into txtQ1 -0,390540870218399
type_into txtQ2 -0,586787907346969

case $compositor in
  sway | mutter | weston-kiosk)
    # usage: key_after_click KEY WHAT ROUND
    key_after_click() {
      click_control txtX1
      if ! wait_until 5 keyboard_on_window; then
        program_running || program_ended
        fail "$compositor did not give the keyboard to the window at the click (round $3):" \
          "nothing here to mend"
      fi
      xdotool key "$1"
      wait_until 10 shows_toplevels 1 || fail "$1 after a click on the window left the $2 up (round $3)"
    }
    round=1
    while [ "$round" -le "$rounds" ]; do
      # The progress shows only once a run has lasted a while; ten billion iterations take
      # minutes.
      dialog_for 10000000000 "progress of a long run"
      key_after_click Escape "progress dialog" $round
      dialog_for abc "message box"
      key_after_click Return "message box" $round
      round=$((round + 1))
    done
    ;;
esac

if [ "$compositor" = weston-desktop ]; then
  # A key closes the dialog and the key at once, typed with the pointer off the window before
  # anything moves, starts the same again: the dialog shows anew only if the key reached the
  # window. (The kiosk shell gives the keyboard to no window then, and the program cannot ask for
  # it there: weston has no activation protocol.)
  # usage: key_at_once ENTRY KEY WHAT
  key_at_once() {
    dialog_for "$1" "$3"
    xdotool mousemove 790 590
    xdotool key "$2"
    wait_until 10 shows_toplevels 1 || fail "$2 left the $3 up"
    xdotool key Return
    wait_until 10 shows_toplevels 2 || fail "the window lost the key typed as the $3 closed"
    xdotool key "$2"
    wait_until 10 shows_toplevels 1 || fail "$2 left the second $3 up"
  }
  for _ in 1 2 3; do
    key_at_once 10000000000 Escape "progress dialog"
    key_at_once abc Return "message box"
  done
fi

program_running || program_ended
echo "PASS"
