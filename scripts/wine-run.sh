#!/usr/bin/env bash
# Runs a Windows test program under Wine, as CTest's emulator for the
# MinGW-w64 build; its output and exit code are the program's own.
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
# Every test program writes to its standard output before it does anything
# else (the test framework names what it runs). Now and then Wine fails
# before the program starts: it ends at once with an error code, having
# written nothing there. Such a start is tried once more, with a note; a
# program that started and then failed is never run again.
set -u
. "$(dirname "$0")/windows-env.sh"
# This script's own test starts its stand-in programs through a stand-in
# for Wine.
wine=${VELMORA_WINE_STAND_IN:-$wine}
output=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$output"' EXIT

run() {
  "$wine" "$@" | tee "$output"
  return "${PIPESTATUS[0]}"
}

run "$@"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  echo "wine-run: Wine ended with $status before $1 started; starting it once more" >&2
  run "$@"
  status=$?
fi
exit "$status"
