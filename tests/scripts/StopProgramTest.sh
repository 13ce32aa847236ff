#!/bin/sh
# The X server helper's stop_program under one shell: a program started and ended again and
# again, each time just as the watchdog that waits for its end has been started, never makes a
# child of the script run the script's EXIT trap (which in a script ends its servers and removes
# its files while the script itself goes on). The trap still runs once, in the script itself.
#
# usage: StopProgramTest.sh SHELL PASSES
# Exits 77 (skipped) when SHELL is not installed.

shell=$1
passes=$2
here=$(dirname "$0")
if ! command -v "$shell" >/dev/null 2>&1; then
  reason="not installed: $shell (Debian: apt install $shell)"
  echo "SKIP: $reason"
  # ctest's summary names the reason from the file SKIP_REASON_FILE names.
  if [ -n "$SKIP_REASON_FILE" ]; then
    mkdir -p "$(dirname "$SKIP_REASON_FILE")" && printf '%s\n' "$reason" >"$SKIP_REASON_FILE"
  fi
  exit 77
fi
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT

"$shell" "$here/StopProgramLoop.sh" "$here/../../scripts/lib/XvfbSession.sh" "$marker" \
  "$passes" || exit 1
# One line, "RUNNER SHELL", from the shell that set the trap: the marker tells who ran it.
read -r runner script <"$marker"
{ [ "$(wc -l <"$marker")" -eq 1 ] && [ -n "$script" ] && [ "$runner" = "$script" ]; } || {
  printf 'FAIL: the EXIT trap did not run once in the script itself: %s\n' "$(cat "$marker")"
  exit 1
}
echo "PASS: $passes passes under $shell, the EXIT trap ran only in the script ($script)"
