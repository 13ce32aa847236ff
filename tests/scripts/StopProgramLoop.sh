#!/bin/sh
# Run by StopProgramTest.sh under the shell it tests: sources the helper, sets an EXIT trap as a
# script does, and starts and stops a program PASSES times. The trap appends "RUNNER SCRIPT" to
# MARKER: the process that runs it, and the script's own process.
#
# usage: StopProgramLoop.sh HELPER MARKER PASSES

marker=$2
passes=$3
program=
# shellcheck source=scripts/lib/XvfbSession.sh
. "$1"
# $$ names the script in a child too; a program run from the trap has the trap's runner as parent.
trap 'echo "$(exec sh -c "echo \$PPID") $$" >>"$marker"; cleanup' EXIT

# The program says when it runs, so that it is stopped as a program is, not as a shell that has
# only just been started (bash would run the trap in that one too).
mkfifo "$work/started"
pass=0
while [ "$pass" -lt "$passes" ]; do
  pass=$((pass + 1))
  sh -c 'echo >"$1"; exec sleep 30' sh "$work/started" &
  app_pid=$!
  read -r _ <"$work/started"
  stop_program
  [ "$status" -eq 143 ] || fail "pass $pass: the program ended with $status, not by the term signal"
  [ ! -s "$marker" ] || fail "pass $pass: a child ran the EXIT trap: $(cat "$marker")"
done
