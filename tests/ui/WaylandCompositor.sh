# shellcheck shell=sh
# Shared by the tests that run the built program under a Wayland compositor that shows its screen
# in a window on a bare X server of its own, where xdotool clicks and types as a user would.
# Sourced by a test in this folder with `program` and `compositor` (sway, mutter, weston-desktop or
# weston-kiosk) set; it sources XvfbSession.sh.
#
#   require_compositor FOLDER TOOL...
#                                skip the test, naming all that is missing at once, unless the
#                                compositor with what it needs here, Qt's Wayland platform (in
#                                FOLDER, Qt's platform plugins) and every TOOL are installed
#   start_compositor             start Xvfb and the compositor, and wait until it listens
#   start_wayland_program        start the program on it, its messages on the connection in $log,
#                                and wait until its window shows: sets left and top, its client
#                                area's place on the screen in screen pixels, `scale` of them to
#                                each of the window's (1 unless the caller says otherwise)
#   locate_window                wait until the window shows at `scale`, and set left and top
#   stop_wayland_program         end it and wait until it is gone
#   shows_toplevels COUNT        succeed if the program has COUNT windows (its own and dialogs)
#   keyboard_on_window           succeed if the compositor gave the keyboard to the window last
#   keyboard_on_dialog           succeed if it gave it to another surface of the program last
#   click_control NAME           click the middle of control NAME
#   type_into NAME TEXT          click control NAME and type TEXT over its text
#   sway_command ARGUMENT...     swaymsg, as the compositor's user
#
# sway refuses to run as root: as root, the compositor and the program run as nobody, in a folder
# of their own.

# shellcheck source=scripts/lib/XvfbSession.sh
. "$(dirname "$0")/../../scripts/lib/XvfbSession.sh"
: "${compositor?set compositor before sourcing this file}"

require_compositor() {
  require_qt_wayland "$1"
  shift
  case $compositor in
    sway) require_tools "$@" sway swaymsg ;;
    mutter) require_tools "$@" mutter dbus-daemon ;;
    weston-*) require_tools "$@" weston ;;
    *) fail "no such compositor here: $compositor" ;;
  esac
}

as_user=
home=$work/home
mkdir -m 700 "$home"
if [ "$(id -u)" -eq 0 ]; then
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  chown 65534:65534 "$home"
  chmod 755 "$work"
fi
# A build in a folder that nobody may not enter (root's home) runs from a copy.
if [ -n "$as_user" ] && ! $as_user test -x "$program"; then
  cp "$program" "$home/" || fail "cannot copy $program for nobody"
  program=$home/${program##*/}
fi
runtime=$home/runtime
log=$home/program.log
scale=1
compositor_pid=
bus_pid=
trap 'end_child "$app_pid"; end_child "$compositor_pid"; end_child "$bus_pid"; cleanup' EXIT
# libwayland names an object interface@id up to 1.22 and interface#id from 1.23 on.
object='[@#][0-9][0-9]*'

# sway names its socket itself, the first free wayland-N in its runtime folder, which is its own.
compositor_listens() {
  if [ "$compositor" = sway ]; then
    for path in "$runtime"/wayland-[0-9]*; do
      [ -S "$path" ] && socket=${path##*/} && break
    done
  fi
  [ -n "$socket" ] && test -S "$runtime/$socket"
}

start_compositor() {
  # shellcheck disable=SC2034 # read by start_xvfb
  xvfb_screen=1024x768x24
  start_xvfb
  $as_user mkdir -m 700 "$runtime"
  socket=mandelbrot-wayland-$$
  case $compositor in
    sway)
      socket=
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
      $as_user dbus-daemon --session --nofork --address="unix:path=$home/bus" \
        >"$work/bus.log" 2>&1 &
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
  wait_until 30 compositor_listens ||
    fail "$compositor did not start: $(tail "$work/compositor.log")"
}

sway_command() {
  $as_user env -i PATH="$PATH" SWAYSOCK="$(echo "$runtime"/sway-ipc.*.sock)" swaymsg "$@"
}

# LENGTH in window pixels as whole screen pixels.
scaled() {
  awk -v size="$1" -v scale="$scale" 'BEGIN { printf "%d", size * scale }'
}

program_ended() {
  fail "the program ended: $(grep -v '^\[' "$log" | tail)"
}

# The program's toplevel surfaces that stand: its window and the dialogs that show.
toplevels() {
  made=$(grep -c -- '-> xdg_surface[@#][0-9]*\.get_toplevel(' "$log")
  gone=$(grep -c -- "-> xdg_toplevel${object}\\.destroy()" "$log")
  echo $((made - gone))
}
shows_toplevels() {
  program_running || program_ended
  [ "$(toplevels)" -eq "$1" ]
}

# The surface the compositor's last word on the keyboard gave it to, if any, and the window's,
# the first that became a toplevel.
keyboard_surface() {
  grep "wl_keyboard${object}\\.\\(enter\\|leave\\)(" "$log" | tail -n 1 |
    sed -n 's/.*\.enter([0-9]*, \(wl_surface[@#][0-9]*\),.*/\1/p'
}
window_surface() {
  sed -n 's/.*get_xdg_surface(new id xdg_surface[@#][0-9]*, \(wl_surface[@#][0-9]*\)).*/\1/p' \
    "$log" | head -n 1
}
keyboard_on_window() {
  keyboard=$(keyboard_surface)
  [ -n "$keyboard" ] && [ "$keyboard" = "$(window_surface)" ]
}
keyboard_on_dialog() {
  keyboard=$(keyboard_surface)
  [ -n "$keyboard" ] && [ "$keyboard" != "$(window_surface)" ]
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
window_found() {
  program_running || return 0
  screen_content && [ "${geometry%% *}" -ge "$screen_width" ] &&
    [ "$(echo "$geometry" | cut -d' ' -f2)" -ge "$screen_height" ]
}

start_wayland_program() {
  : >"$log"
  $as_user env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" \
    LANG=C.UTF-8 LC_NUMERIC=ru_RU.UTF-8 QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    "$program" 2>>"$log" &
  app_pid=$!
  wait_until 30 shows_toplevels 1 || fail "no window appeared: $(grep -v '^\[' "$log" | tail)"
  locate_window
}

# Sets left and top to the window's client area on the screen, once it shows at `scale`.
locate_window() {
  [ -n "$window_width" ] || read_layout
  # The window's size in screen pixels.
  screen_width=$(scaled "$window_width")
  screen_height=$(scaled "$window_height")
  wait_until 20 window_found || fail "the window does not show: the screen shows $geometry"
  program_running || program_ended
  # A frame of the same width on each side (none, sway's or the title bar Qt draws), the title
  # bar above: the window's client area lies at the bottom of what shows, in the middle.
  # shellcheck disable=SC2086 # the four numbers
  set -- $geometry
  border=$((($1 - screen_width) / 2))
  left=$(($3 + border))
  top=$(($4 + $2 - screen_height - border))
}

stop_wayland_program() {
  end_child "$app_pid"
  app_pid=
}

click_control() {
  control_middle "$1"
  xdotool mousemove $((left + $(scaled "$middle_x"))) $((top + $(scaled "$middle_y"))) click 1
}

type_into() {
  click_control "$1"
  xdotool key ctrl+a
  xdotool type -- "$2"
}
