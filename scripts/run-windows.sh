#!/usr/bin/env bash
# Builds velmora.exe with MinGW-w64 and runs it under Wine with a scratch
# NTFS volume as its current directory (Wine's Z: drive reaches it), as
# scripts/run.sh does for the Linux program; reached as run.sh --windows.
# Without a display it runs under Xvfb, saves a screenshot and stops.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh --windows
. scripts/windows-env.sh
build=$root/${WINDOWS_BUILD_DIR:-build-windows}
# The build folder of scripts/windows-tests.sh.
[ -f "$build/CMakeCache.txt" ] || configure_windows_build "$build" >/dev/null
cmake --build "$build" --target velmora

use_wine_prefix "$build/wineprefix-run"
make_wine_prefix
link_cjk_font

image=$build/scratch-ntfs.img
volume=$build/scratch-ntfs
CI=true scripts/ntfs-volume.sh mount "$image" "$volume" 256M
trap 'wineserver -k 2>/dev/null; cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
trap 'exit 130' INT TERM

echo "Scratch NTFS volume (named streams on) mounted at: $volume (Z:${volume//\//\\} in Wine)"
echo "velmora.exe's current directory is that volume: its \"Make test datafile\" button"
echo "writes velmora.txt and the folder velmora there; drop files from it on the window."

if [ -n "${DISPLAY:-}" ]; then
  (cd "$volume" && "$wine" "$build/app/velmora.exe")
  exit 0
fi

# No display: run under a virtual one, take a picture of the window, stop.
read -r display xvfb < <(scripts/own_display.py -screen 0 800x600x24 -nolisten tcp)
display=:$display
trap 'kill $xvfb 2>/dev/null; wineserver -k 2>/dev/null; cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
export DISPLAY=$display
sleep 1
(cd "$volume" && exec "$wine" "$build/app/velmora.exe") &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Velmora$' | head -1)
sleep 1
shot=$build/velmora-screenshot.png
import -window "$window" "$shot"
kill $app 2>/dev/null || true
echo "No display here: velmora.exe ran under Wine on Xvfb; a screenshot of its window is at $shot"
