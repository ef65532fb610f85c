#!/usr/bin/env bash
# Builds Velmora for 64-bit Windows with MinGW-w64 (velmora.exe on the
# system's own controls, and the tests), and runs the tests under Wine on a
# virtual X display against a scratch NTFS volume, which the Windows
# programs reach through Wine's Z: drive; then drives velmora.exe from
# outside as a user does (tests/outside/windows-user-test.sh).
#   scripts/windows-tests.sh [ctest arguments...]
# The build, its Wine prefix (made anew on every run) and the volume live in
# WINDOWS_BUILD_DIR (default build-windows).
set -eu
cd "$(dirname "$0")/.."
source=$PWD
scripts/deps.sh --windows
. scripts/windows-env.sh

build=${WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

use_wine_prefix "$build/wineprefix"

xvfb=""
finish() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  "$source/scripts/ntfs-volume.sh" unmount "$build/ntfs-test"
}
trap finish EXIT

configure_windows_build "$build"
cmake --build "$build" -j2

# One self-contained executable: system DLLs only, the run-time inside.
scripts/windows-imports.sh "$build/app/velmora.exe"

# The Windows build calls the system itself: nothing of the POSIX stand-in
# or of the tests' POSIX helpers may be compiled into it.
stray=$(find "$build" -name '*.obj' \( -path '*/posix/*' -o -name '*_posix.cpp.obj' \) -print)
if [ -n "$stray" ]; then
  echo "POSIX code compiled into the Windows build:" >&2
  echo "$stray" >&2
  exit 1
fi

# The windows need an X display: a virtual one, without a window manager.
read -r display xvfb < <(scripts/own_display.py -screen 0 1024x768x24 -nolisten tcp)
display=:$display
export DISPLAY=$display

# One prefix for the whole run, and one Wine server kept alive across the
# test programs, which saves Wine's start-up on each of them.
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
make_wine_prefix
# Without a window manager Wine waits two seconds on every hidden window
# for a state change only a manager makes; unmanaged windows skip that
# wait. The tests read the windows through the Windows API, not from X.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

. scripts/suite.sh
run_suite "$build" --timeout 300 "$@"

# As a user: velmora.exe from outside, its window as X shows it, a real
# drag and drop, the test data button. Wine manages its windows again.
"$wine" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1
tests/outside/windows-user-test.sh "$build"
