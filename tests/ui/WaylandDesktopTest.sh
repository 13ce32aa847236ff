#!/bin/sh
# The built program on Wayland compositors, and the keys of its dialogs on those that keep them from a dialog:
# sway and mutter (GNOME's compositor) give the keyboard to the window at a click on it while a
# dialog shows, and deny the program's request to hand it to the dialog. Escape must still cancel
# a long run and Enter close the message box after such a click, every time; so too under weston's
# kiosk shell. Under weston's desktop shell the keys typed at once as a dialog closes must reach
# the window. Under weston's desktop shell and mutter, which leave the title bar to the program,
# the caption in the bar Qt draws must show whole, centred over the window as Qt centres it,
# rather than cut where the bar's boxes begin. Each compositor shows its screen in a window on a
# bare X server, where xdotool clicks and types as a user would.
#
# usage: WaylandDesktopTest.sh PROGRAM sway|mutter|weston-desktop|weston-kiosk [QT-PLATFORM-PLUGINS]
# Exits 77 (skipped) when the compositor, the X tools or Qt's Wayland platform are not installed.

program=$1
compositor=$2
platforms=$3
# shellcheck source=tests/ui/WaylandCompositor.sh
. "$(dirname "$0")/WaylandCompositor.sh"
require_compositor "$platforms" Xvfb xdotool import convert setpriv

# How often each dialog is answered after a click on the window.
rounds=${WAYLAND_KEYS_ROUNDS:-10}

start_compositor
start_wayland_program

if [ "$compositor" = mutter ] || [ "$compositor" = weston-desktop ]; then
  grep -q "get_toplevel_decoration(" "$log" &&
    fail "$compositor offered to draw the title bar: Qt draws none here"

  # Qt's title bar: 30 pixels above the window and 3 around it; the caption is centred over its
  # whole width, between the window's icon (from 35 pixels on) and its three boxes (the first 77
  # pixels from the right), where Qt clips it. The caption's dark pixels within that stretch:
  # whole, they lie as far from its middle on either side, and short of the clip.
  bar_width=$((window_width + 6))
  text_from=35
  text_to=$((bar_width - 77))
  caption_span() {
    xdotool mousemove 1023 767
    import -window root "$work/screen.png" 2>/dev/null || return 1
    span=$(convert "$work/screen.png" \
      -crop "$((text_to - text_from))x24+$((left - 3 + text_from))+$((top - 27))" +repage \
      -colorspace Gray -threshold 60% -negate -trim -format '%w %X' info: 2>/dev/null | tr -d +)
    [ -n "$span" ] && [ "${span%% *}" -gt 20 ]
  }
  wait_until 10 caption_span || fail "no caption shows in the title bar: $span"
  # shellcheck disable=SC2086 # the two numbers
  set -- $span
  caption_left=$((text_from + $2))
  caption_right=$((caption_left + $1))
  [ "$caption_right" -lt $((text_to - 1)) ] ||
    fail "the caption is cut where the boxes begin: it reaches $caption_right of $text_to"
  off_middle=$((caption_left + caption_right - bar_width))
  [ "${off_middle#-}" -le 3 ] ||
    fail "the caption, $caption_left to $caption_right, is not centred in a bar $bar_width wide"
fi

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
      # The compositor gives the keyboard to a dialog as it maps it: the click comes after.
      wait_until 10 keyboard_on_dialog ||
        fail "the $2 never had the keyboard (round $3): it goes to $keyboard"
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
