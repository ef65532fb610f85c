#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs it with a scratch NTFS
# volume as its current directory. The volume image is made once in the
# build folder and kept; it is unmounted when the program exits, also on
# Ctrl-C. Where no such volume can be mounted (no FUSE, not root), Velmora
# runs in a plain scratch folder and the reason is told. Without a display
# the program runs under Xvfb: a screenshot of its window is saved and the
# run stops.
#   run.sh [--no-build]   the Linux program (Qt); --no-build runs the one
#                         already built
#   run.sh --windows      velmora.exe under Wine (MinGW-w64 build)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
if [ "${1:-}" = "--windows" ]; then
  exec scripts/run-windows.sh
fi
case "${BUILD_DIR:-build}" in
/*) build=${BUILD_DIR} ;;
*) build=$root/${BUILD_DIR:-build} ;;
esac
if [ "${1:-}" != "--no-build" ]; then
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target velmora
fi

image=$build/scratch-ntfs.img
volume=$build/scratch-ntfs
trap 'exit 130' INT TERM
if CI=true scripts/ntfs-volume.sh mount "$image" "$volume" 256M 2>/dev/null; then
  trap 'cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
  workdir=$volume
  echo "Scratch NTFS volume (named streams on) mounted at: $volume"
  echo "Velmora's current directory is that volume: its \"Make test datafile\" button"
  echo "writes velmora.txt and the folder velmora there; drop files from it on the window."
else
  reason=$(cat "$volume.unavailable" 2>/dev/null || echo "the volume could not be mounted")
  workdir=$build/scratch-folder
  mkdir -p "$workdir"
  echo "No scratch NTFS volume could be mounted here: $reason"
  echo "Velmora runs in the plain folder $workdir instead. No named streams can be shown there:"
  echo "only NTFS mounted by ntfs-3g with streams_interface=windows has them on Linux, and"
  echo "mounting it needs FUSE (/dev/fuse) and root. A file there lists only its main stream,"
  echo "a folder nothing, and \"Make test datafile\" reports that it cannot create the streams."
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  (cd "$workdir" && "$build/app/velmora")
  exit 0
fi

# No display: run under a virtual one, take a picture of the window, stop.
read -r display xvfb < <(scripts/own_display.py -screen 0 800x600x24 -nolisten tcp)
display=:$display
trap 'kill $xvfb 2>/dev/null; cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
sleep 1
(cd "$workdir" && DISPLAY=$display exec "$build/app/velmora") &
app=$!
sleep 3
shot=$build/velmora-screenshot.png
DISPLAY=$display import -window root "$shot"
kill $app 2>/dev/null || true
wait $app 2>/dev/null || true
echo "No display here: Velmora ran under Xvfb; a screenshot of its window is at $shot"
