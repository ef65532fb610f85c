#!/usr/bin/env bash
# Takes the README's pictures of the real windows: the main window listing
# the test file, and the save dialog. Runs on a scratch NTFS volume under a
# virtual display; the pictures go to docs/.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh
build=$root/${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target velmora_screenshots

volume=/tmp/ntfs-volume
CI=true scripts/ntfs-volume.sh mount "$build/screenshots-ntfs.img" "$volume" 64M
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
sleep 1
mkdir -p docs
(cd "$volume" && DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/tests/screenshots/velmora_screenshots" "$root/docs")
