#!/usr/bin/env bash
# velmora.exe's start-up under Wine, from process start until its main
# window has been shown and drawn once, against a program doing the same
# system work as Velmora's main window (manifest with its DPI awareness,
# COM, drop registration, the five controls scaled to the display) and
# against a minimal Win32 program showing one window of the same size the
# same way; at 96 and at 144 dpi, each in a Wine prefix of its own, with one
# Wine server kept running for all, on a virtual X display without a window
# manager. Also the size of velmora.exe as it goes into the download
# (stripped).
#   scripts/bench.sh windows-startup [RUNS [DPI...]]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-60}
shift || true
dpis=("$@")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 144)
# scripts/bench.sh has built the programs and the download.
. scripts/windows-env.sh
build=$(realpath -m "${WINDOWS_BUILD_DIR:-build-windows}")

size=$(stat -c %s "$build"/velmora-*-win64/velmora.exe)
printf 'velmora.exe stripped: %d bytes (%.2f MiB; goal <= 1 MiB: %s)\n' "$size" \
  "$(echo "$size / 1048576" | bc -l)" "$([ "$size" -le 1048576 ] && echo met || echo MISSED)"

read -r display xvfb < <(scripts/own_display.py -screen 0 1024x768x24 -nolisten tcp)
display=:$display
trap 'for dpi in "${dpis[@]}"; do WINEPREFIX=$build/wineprefix-bench-${dpi}dpi wineserver -k 2>/dev/null || true; done
      kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display

# Times the three programs at one DPI and prints their figures.
measure() {
  local dpi=$1
  use_wine_prefix "$build/wineprefix-bench-${dpi}dpi"
  mkdir -p "$WINEPREFIX"
  # One server for every run, as on a session where Wine is already up.
  wineserver -p >/dev/null 2>&1
  make_wine_prefix
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wine" "$build/bench/startup_minimal_win32.exe" || true

  # The programs take turns, run after run, so a machine that slows down
  # or speeds up meanwhile weighs on all three alike; the order turns each
  # round, so each follows each of the others as often (a program's start
  # overlaps what the system still does for the one before it).
  local times=$build/windows-startup-${dpi}dpi.times
  local programs=(minimal-win32:startup_minimal_win32 platform-win32:startup_platform_win32
    velmora:startup_velmora_win)
  : >"$times"
  for ((run = -3; run < runs; run++)); do
    local turn=$(((run + 3) % 3))
    for program in "${programs[@]:turn}" "${programs[@]:0:turn}"; do
      start=$EPOCHREALTIME
      "$wine" "$build/bench/${program#*:}.exe"
      end=$EPOCHREALTIME
      # The first runs only warm the caches.
      ((run >= 0)) && echo "${program%%:*} $start $end" >>"$times"
    done
  done
  echo
  echo "At $dpi dpi:"
  awk '{ ms = ($3 - $2) * 1000; n[$1]++; t[$1, n[$1]] = ms }
    function sorted(name,   i, j, v) {
      for (i = 1; i <= n[name]; i++) s[i] = t[name, i]
      for (i = 2; i <= n[name]; i++) { v = s[i]; for (j = i - 1; j > 0 && s[j] > v; j--) s[j + 1] = s[j]; s[j + 1] = v }
    }
    function stats(name) { sorted(name); fastest[name] = s[1]; median[name] = s[int((n[name] + 1) / 2)] }
    END {
      stats("minimal-win32"); stats("platform-win32"); stats("velmora")
      printf "%-16s %8s %8s  (ms, %d runs each)\n", "program", "fastest", "median", n["velmora"]
      printf "%-16s %8.1f %8.1f\n", "minimal-win32", fastest["minimal-win32"], median["minimal-win32"]
      printf "%-16s %8.1f %8.1f\n", "platform-win32", fastest["platform-win32"], median["platform-win32"]
      printf "%-16s %8.1f %8.1f\n", "velmora", fastest["velmora"], median["velmora"]
      f = fastest["velmora"] / fastest["platform-win32"]; m = median["velmora"] / median["platform-win32"]
      printf "Ratio velmora.exe / the same system work (platform): fastest %.3f  median %.3f  (goal <= 1.05: %s)\n",
        f, m, (f <= 1.05 && m <= 1.05 ? "met" : "MISSED")
      printf "Ratio velmora.exe / minimal Win32 program:           fastest %.3f  median %.3f\n",
        fastest["velmora"] / fastest["minimal-win32"], median["velmora"] / median["minimal-win32"]
      printf "Ratio of the system work alone (platform / minimal): fastest %.3f  median %.3f\n",
        fastest["platform-win32"] / fastest["minimal-win32"], median["platform-win32"] / median["minimal-win32"]
    }' "$times"
  wineserver -k 2>/dev/null || true
}

for dpi in "${dpis[@]}"; do
  measure "$dpi"
done
