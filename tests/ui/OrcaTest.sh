#!/bin/sh
# The built program as a blind user hears it through Orca, the screen reader of the Linux desktop:
# Orca runs on a bare X server with an accessibility bus, speaks to a speech server with no
# voice, and what it would say is read from its debug log by OrcaTest.py, which drives the
# keyboard as the user would.
#
# usage: OrcaTest.sh PROGRAM
# Exits 77 (skipped) when Orca, the speech server, the X tools or D-Bus are not installed.

program=$1
here=$(dirname "$0")

if [ -z "$ORCA_TEST_BUS" ] && command -v dbus-run-session >/dev/null 2>&1; then
  ORCA_TEST_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

# shellcheck source=scripts/lib/XvfbSession.sh
. "$here/../../scripts/lib/XvfbSession.sh"
require_tools dbus-run-session Xvfb xdotool xprop orca speech-dispatcher
python=/usr/bin/python3
dummy=
for modules in /usr/lib/speech-dispatcher-modules /usr/lib/*/speech-dispatcher-modules; do
  [ -x "$modules/sd_dummy" ] && dummy=$modules/sd_dummy
done
[ -n "$dummy" ] || skip_test "not installed: speech-dispatcher's dummy output module" \
  "(Debian: apt install speech-dispatcher)"

# Orca and the speech server keep their settings and sockets in a home of their own, where the
# speech server starts with the dummy module alone, so that nothing is heard.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
CONF

start_xvfb
start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Orca writes its debug log through a buffer, flushed now and then: started with every file it
# writes line-buffered, it logs each utterance as it speaks it. It refuses to start while any
# other Orca of the same user runs, also one on another display and bus (the user's own, another
# test's): this one is told of none.
LANG=C.UTF-8 "$python" -c '
import builtins, runpy, sys
opened = builtins.open
def line_buffered(file, mode="r", *rest, **named):
    if "w" in mode and not rest and "buffering" not in named:
        named["buffering"] = 1
    return opened(file, mode, *rest, **named)
builtins.open = line_buffered
sys.argv = ["orca", "--debug-file=" + sys.argv[1]]
main = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"]
main.__globals__["otherOrcas"] = lambda: []
sys.exit(main())
' "$work/orca.log" >"$work/orca.out" 2>&1 &
orca_pid=$!
"$python" "$here/OrcaTest.py" "$work/orca.log" "$window"
result=$?
end_child "$orca_pid"
[ "$result" -eq 0 ] || fail "see above; Orca's output: $(tail -n 5 "$work/orca.out")"
