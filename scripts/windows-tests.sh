#!/usr/bin/env bash
# Builds the units that need no window toolkit, and their tests, for 64-bit
# Windows with MinGW-w64, and runs the tests under Wine against a scratch
# NTFS volume, which the Windows programs reach through Wine's Z: drive.
#   scripts/windows-tests.sh [ctest arguments...]
# The build, its Wine prefix (made anew on every run) and the volume live in
# WINDOWS_BUILD_DIR (default build-windows).
set -eu
cd "$(dirname "$0")/.."
source=$PWD
scripts/deps.sh --windows

build=${WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Wine: 64-bit only, quiet, its prefix in the build folder, and no offer to
# install its .NET or HTML engines.
wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINELOADER=$wine
export WINEDLLOVERRIDES="mscoree,mshtml="

finish() {
  wineserver -k 2>/dev/null || true
  "$source/scripts/ntfs-volume.sh" unmount "$build/ntfs-test"
}
trap finish EXIT

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
  -DVELMORA_GUI=OFF -DVELMORA_BENCH=OFF \
  -DVELMORA_GTEST_SOURCE_DIR=/usr/src/googletest
cmake --build "$build" -j2

# The Windows build calls the system itself: nothing of the POSIX stand-in
# or of the tests' POSIX helpers may be compiled into it.
stray=$(find "$build" -name '*.obj' \( -path '*/posix/*' -o -name '*_posix.cpp.obj' \) -print)
if [ -n "$stray" ]; then
  echo "POSIX code compiled into the Windows build:" >&2
  echo "$stray" >&2
  exit 1
fi

# One prefix for the whole run, and one Wine server kept alive across the
# test programs, which saves Wine's start-up on each of them.
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1
"$wine" wineboot -i >/dev/null 2>&1

cd "$build"
ctest --output-on-failure --timeout 300 -j2 "$@"
