#!/bin/sh
# The built program started where no windowing system can be reached: it says so in one line,
# naming what it needs, and exits with 1, with no abort and no advice to reinstall it. A platform
# that is not installed is Qt's to report, in its own words. Other Qt platforms, which need no
# display, still start, and what Qt says on the way still reaches the output.
#
# usage: NoDisplayTest.sh PROGRAM [QT-PLATFORM-PLUGINS-FOLDER]

program=$1
platforms=$2
# The program's own Qt may lack the Wayland platform (a build for another processor), which
# leaves the cases that ask for it to Qt's report of a missing platform. Qt before 6.10 names its
# plugin libqwayland-generic.so, Qt 6.10 and later libqwayland.so.
has_wayland=yes
if [ -n "$platforms" ] && [ ! -e "$platforms/libqwayland-generic.so" ] &&
  [ ! -e "$platforms/libqwayland.so" ]; then
  has_wayland=
fi
# The message is read as UTF-8 whatever the caller's locale.
LC_ALL=C.UTF-8
export LC_ALL
# No Wayland compositor's socket in a runtime directory of its own.
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT

fail() {
  printf 'FAIL: %s\n' "$*"
  exit 1
}

# An X display number that no server holds.
free_display=99
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
  free_display=$((free_display + 1))
done

# Runs the program with the variables given (and none of the display variables of the caller
# but those) and checks that it refuses to start as it should: WHAT names the case.
refuses() {
  what=$1
  shift
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM \
    -u XDG_SESSION_TYPE XDG_RUNTIME_DIR="$runtime" "$@" "$program" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "$what: status $status, not 1: $output"
  [ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "$what: more than one line: $output"
  case $output in
    *DISPLAY*WAYLAND_DISPLAY*) ;;
    *) fail "$what: the message does not say what is needed: $output" ;;
  esac
  case $output in
    *einstall*) fail "$what: the message advises reinstalling: $output" ;;
  esac
}

refuses "no display variables"
refuses "a display and a compositor that are not there" \
  DISPLAY=":$free_display" WAYLAND_DISPLAY=no-compositor-here
if [ -n "$has_wayland" ]; then
  refuses "Wayland asked for, with only a dead X display" \
    DISPLAY=":$free_display" QT_QPA_PLATFORM=wayland
fi

# Outside a Wayland desktop Qt does not try a compositor's socket at the default place, so one
# that listens there does not make the program start.
if command -v python3 >/dev/null 2>&1; then
  python3 -c 'import socket, sys, time
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen()
time.sleep(30)' "$runtime/wayland-0" &
  listener=$!
  tries=50
  until [ -S "$runtime/wayland-0" ] || [ "$tries" -eq 0 ]; do
    tries=$((tries - 1))
    sleep 0.1
  done
  refuses "a compositor's socket at the default place, outside a Wayland desktop"
  kill "$listener"
  wait "$listener" 2>/dev/null
  rm -f "$runtime/wayland-0"
fi

# A platform that is not installed, as in a broken installation: Qt's own text, and its abort
# (which leaves no core file here, and no word of the shell's on it).
{
  output=$(prlimit --core=0 env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" \
    QT_QPA_PLATFORM=not-installed "$program" 2>&1)
  status=$?
} 2>/dev/null
{ [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; } ||
  fail "a platform that is not installed: status $status, not Qt's abort: $output"
case $output in
  *'"not-installed"'*'no Qt platform plugin could be initialized'*) ;;
  *) fail "a platform that is not installed: not Qt's text: $output" ;;
esac

# A platform that needs no display is left to Qt: where Wayland, tried first, cannot be reached,
# the program starts on the offscreen platform and runs until stopped, and Qt's word on Wayland
# reaches the output once it has started (or, where it is not installed, Qt's word on that).
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" "$program" \
  -platform 'wayland;offscreen' >"$runtime/output" 2>&1 &
pid=$!
# Qt's own line, whole: a category where Qt gives one, none where it gives none.
said_of_wayland='^Failed to create wl_display'
[ -n "$has_wayland" ] ||
  said_of_wayland='^qt\.qpa\.plugin: Could not [a-z]* the Qt platform plugin "wayland"'
running() {
  case $(ps -o stat= -p "$pid" 2>/dev/null) in
    '' | Z*) return 1 ;;
  esac
}
tries=100
until grep -q "$said_of_wayland" "$runtime/output" || [ "$tries" -eq 0 ] || ! running; do
  tries=$((tries - 1))
  sleep 0.1
done
if ! running; then
  wait "$pid"
  fail "the program did not start on the offscreen platform (status $?): $(cat "$runtime/output")"
fi
kill "$pid"
wait "$pid" 2>/dev/null
grep -q "$said_of_wayland" "$runtime/output" ||
  fail "what Qt said of Wayland did not reach the output as Qt wrote it: $(cat "$runtime/output")"
echo "PASS"
