#!/bin/sh
# The built program's dialogs under a bare X server, where no window manager hands them the
# keyboard: a dialog that shows over the window takes the keys from it, so that Escape cancels a
# long run's progress and Enter answers the message box, and gives them back as it closes, so that
# the next run is typed with no one handing the window the keys.
#
# usage: DialogKeysTest.sh PROGRAM
# Exits 77 (skipped) when the X tools it needs are not installed.

program=$1
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_tools Xvfb xdotool xprop

read_layout
start_xvfb
start_program

# usage: key_answers_dialog COUNT KEY WHAT
# Starts a run of COUNT iterations; KEY must close the dialog that shows: WHAT names it.
key_answers_dialog() {
  enter_run "$1"
  wait_until 5 dialog_shown || fail "no $3 appeared"
  wait_until 2 has_focus "$dialog" ||
    fail "the $3 has not the keys: they go to $(xdotool getwindowfocus 2>/dev/null)"
  xdotool key "$2"
  wait_until 5 shows_windows 1 || fail "$2 left the $3 open"
  wait_until 2 has_focus "$window" ||
    fail "the $3 kept the keys from the window: they go to $(xdotool getwindowfocus 2>/dev/null)"
}
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
wait_until 2 has_focus "$window" || fail "the window has not the keys"
dialogs_answered_by_keys key_answers_dialog
