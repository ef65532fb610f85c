#!/usr/bin/env bash
# velmora.exe's start-up under Wine, from process start until its main
# window has been shown and drawn once, against a minimal Win32 program
# showing one window of the same size the same way; one Wine server kept
# running for both, on a virtual X display without a window manager. Also
# the size of velmora.exe as it goes into the download (stripped).
#   scripts/bench.sh windows-startup [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-30}
scripts/deps.sh --windows
build=$PWD/${WINDOWS_BUILD_DIR:-build-windows}
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 \
    -DVELMORA_GUI=ON -DVELMORA_BENCH=ON -DVELMORA_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build "$build" --target startup_velmora_win startup_minimal_win32 velmora_zip

size=$(stat -c %s "$build"/velmora-*-win64/velmora.exe)
printf 'velmora.exe stripped: %d bytes (%.2f MiB; goal <= 1 MiB: %s)\n' "$size" \
  "$(echo "$size / 1048576" | bc -l)" "$([ "$size" -le 1048576 ] && echo met || echo MISSED)"

wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/wineprefix-bench" WINEARCH=win64 WINEDEBUG=-all WINELOADER=$wine
export WINEDLLOVERRIDES="mscoree,mshtml="
display=:$((100 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
export DISPLAY=$display
[ -f "$WINEPREFIX/system.reg" ] || { mkdir -p "$WINEPREFIX"; "$wine" wineboot -i >/dev/null 2>&1; }
# One server for every run, as on a session where Wine is already up.
wineserver -p >/dev/null 2>&1
"$wine" "$build/bench/startup_minimal_win32.exe" || true

csv=$build/windows-startup.csv
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$csv" \
  -n minimal-win32 "$wine $build/bench/startup_minimal_win32.exe" \
  -n velmora "$wine $build/bench/startup_velmora_win.exe"
awk -F, 'NR > 1 { median[$1] = $4; fastest[$1] = $7 }
  END {
    f = fastest["velmora"] / fastest["minimal-win32"]; m = median["velmora"] / median["minimal-win32"]
    printf "\nRatio velmora.exe / minimal Win32 program under Wine: fastest %.3f  median %.3f  (goal <= 1.20: %s)\n",
      f, m, (f <= 1.2 ? "met" : "MISSED")
  }' "$csv"
