#!/bin/sh
# The built program under a bare X server with an accessibility bus, read by AccessibilityTest.py
# as a screen reader reads it.
#
# usage: AccessibilityTest.sh PROGRAM
# Exits 77 (skipped) when the X tools, D-Bus or the AT-SPI Python bindings are not installed.

program=$1
here=$(dirname "$0")

# A D-Bus message bus of its own, on which the accessibility bus is started when Qt asks for it.
# Without dbus-run-session the script goes on to skip itself below.
if [ -z "$ACCESSIBILITY_TEST_BUS" ] && command -v dbus-run-session >/dev/null 2>&1; then
  ACCESSIBILITY_TEST_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

# shellcheck source=scripts/lib/XvfbSession.sh
. "$here/../../scripts/lib/XvfbSession.sh"
# Debian's bindings serve its own Python, whatever another python3 comes first on the PATH.
python=/usr/bin/python3
if ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
  found_missing "the AT-SPI Python bindings" python3-pyatspi
fi
require_tools dbus-run-session Xvfb xdotool xprop

start_xvfb
# Qt offers its controls to AT-SPI only while a screen reader is on, unless told to always.
start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$python" "$here/AccessibilityTest.py" "$app_pid" || fail "see above"
