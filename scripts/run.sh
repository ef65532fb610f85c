#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs it with a scratch NTFS
# volume as its current directory. The volume image is made once in the
# build folder and kept; it is unmounted when the program exits, also on
# Ctrl-C. Without a display the program runs under Xvfb: a screenshot of
# its window is saved and the run stops.
#   scripts/run.sh              the Linux program (Qt)
#   scripts/run.sh --windows    velmora.exe under Wine (MinGW-w64 build)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" = "--windows" ]; then
  exec scripts/run-windows.sh
fi
scripts/deps.sh
build=$root/${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velmora

image=$build/scratch-ntfs.img
volume=$build/scratch-ntfs
CI=true scripts/ntfs-volume.sh mount "$image" "$volume" 256M
trap 'cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
trap 'exit 130' INT TERM

echo "Scratch NTFS volume (named streams on) mounted at: $volume"
echo "Velmora's current directory is that volume: its \"Make test datafile\" button"
echo "writes velmora.txt and the folder velmora there; drop files from it on the window."

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  (cd "$volume" && "$build/app/velmora")
  exit 0
fi

# No display: run under a virtual one, take a picture of the window, stop.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
sleep 1
(cd "$volume" && DISPLAY=$display exec "$build/app/velmora") &
app=$!
sleep 3
shot=$build/velmora-screenshot.png
DISPLAY=$display import -window root "$shot"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
echo "No display here: Velmora ran under Xvfb; a screenshot of its window is at $shot"
