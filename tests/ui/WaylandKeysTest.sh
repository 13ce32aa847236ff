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
# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"

require_tools Xvfb xdotool import convert setpriv
case $compositor in
  sway) require_tools sway ;;
  mutter) require_tools mutter dbus-daemon ;;
  weston-*) require_tools weston ;;
  *) fail "no such compositor here: $compositor" ;;
esac
require_qt_wayland "$platforms"

# How often each dialog is answered after a click on the window.
rounds=${WAYLAND_KEYS_ROUNDS:-10}

# sway refuses to run as root: as root, the compositor and the program run as nobody, in a folder
# of their own.
as_user=
home=$work/home
mkdir -m 700 "$home"
if [ "$(id -u)" -eq 0 ]; then
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  chown 65534:65534 "$home"
  chmod 755 "$work"
fi
runtime=$home/runtime
socket=mandelbrot-keys-$$
[ "$compositor" != sway ] || socket=
log=$home/program.log

compositor_pid=
bus_pid=
trap 'end_child "$compositor_pid"; end_child "$bus_pid"; cleanup' EXIT

xvfb_screen=1024x768x24
start_xvfb
$as_user mkdir -m 700 "$runtime"

case $compositor in
  sway)
    # The X11 backend draws with the processor, and the window floats in the middle, as sway
    # places a window of fixed size.
    printf 'output * bg #202020 solid_color\n' >"$home/sway.conf"
    $as_user env -i PATH="$PATH" HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" \
      WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 \
      sway --config "$home/sway.conf" >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    ;;
  mutter)
    # mutter needs a session bus; its nested mode shows the screen in an X window.
    $as_user dbus-daemon --session --nofork --address="unix:path=$home/bus" >"$work/bus.log" 2>&1 &
    bus_pid=$!
    wait_until 10 test -S "$home/bus" || fail "no session bus: $(cat "$work/bus.log")"
    $as_user env -i PATH="$PATH" HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" \
      DBUS_SESSION_BUS_ADDRESS="unix:path=$home/bus" \
      mutter --nested --wayland --no-x11 --wayland-display="$socket" \
      >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    ;;
  weston-*)
    write_weston_config "$home/weston.ini" '#202020'
    $as_user env -i PATH="$PATH" HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" \
      weston --config="$home/weston.ini" --backend=x11-backend.so \
      --shell="${compositor#weston-}-shell.so" --socket="$socket" --width=800 --height=600 \
      >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    ;;
esac
# sway names its socket itself, the first free wayland-N in its runtime folder, which is its own.
compositor_listens() {
  if [ "$compositor" = sway ]; then
    for path in "$runtime"/wayland-[0-9]*; do
      [ -S "$path" ] && socket=${path##*/} && break
    done
  fi
  [ -n "$socket" ] && test -S "$runtime/$socket"
}
wait_until 30 compositor_listens || fail "$compositor did not start: $(tail "$work/compositor.log")"

# libwayland names an object interface@id up to 1.22 and interface#id from 1.23 on.
object='[@#][0-9][0-9]*'
$as_user env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
  LANG=C.UTF-8 LC_NUMERIC=ru_RU.UTF-8 QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  "$program" 2>"$log" &
app_pid=$!

# The program's toplevel surfaces that stand: its window and the dialogs that show.
toplevels() {
  made=$(grep -c -- '-> xdg_surface[@#][0-9]*\.get_toplevel(' "$log")
  gone=$(grep -c -- "-> xdg_toplevel${object}\\.destroy()" "$log")
  echo $((made - gone))
}
shows_toplevels() {
  program_running || fail "the program ended: $(grep -v '^\[' "$log" | tail)"
  [ "$(toplevels)" -eq "$1" ]
}

# Whether the compositor's last word on the keyboard gave it to the window's surface, the first
# that became a toplevel.
keyboard_on_window() {
  surface=$(sed -n 's/.*get_xdg_surface(new id xdg_surface[@#][0-9]*, \(wl_surface[@#][0-9]*\)).*/\1/p' \
    "$log" | head -n 1)
  [ -n "$surface" ] &&
    grep "wl_keyboard${object}\\.\\(enter\\|leave\\)(" "$log" | tail -n 1 | grep -q "enter(.*$surface,"
}

# Sets `geometry` to the width, height, left and top of the program's windows on the screen: what
# has the colour of their background, without the specks of that colour that the edges of a
# cursor may have. The pointer waits in the corner, off the window.
screen_content() {
  xdotool mousemove 1023 767
  import -window root "$work/screen.png" 2>/dev/null || return 1
  geometry=$(convert "$work/screen.png" -fuzz 2% -fill black +opaque '#efefef' \
    -morphology Open Square:3 -trim \
    -format '%w %h %X %Y' info: 2>/dev/null | tr -d +)
}
read_layout
window_found() {
  program_running || return 0
  screen_content && [ "${geometry%% *}" -ge "$window_width" ] &&
    [ "$(echo "$geometry" | cut -d' ' -f2)" -ge "$window_height" ]
}
wait_until 30 shows_toplevels 1 || fail "no window appeared: $(grep -v '^\[' "$log" | tail)"
wait_until 20 window_found || fail "the window does not show: the screen shows $geometry"
program_running || fail "the program ended: $(grep -v '^\[' "$log" | tail)"
# A frame of the same width on each side (none, sway's or the title bar Qt draws), the title bar
# above: the window's client area lies at the bottom of what shows, in the middle.
# shellcheck disable=SC2086 # the four numbers
set -- $geometry
border=$((($1 - window_width) / 2))
left=$(($3 + border))
top=$(($4 + $2 - window_height - border))

click_control() {
  control_middle "$1"
  xdotool mousemove $((left + middle_x)) $((top + middle_y)) click 1
}
type_into() {
  click_control "$1"
  xdotool key ctrl+a
  xdotool type -- "$2"
}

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
        program_running || fail "the program ended: $(grep -v '^\[' "$log" | tail)"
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

program_running || fail "the program ended: $(grep -v '^\[' "$log" | tail)"
echo "PASS"
