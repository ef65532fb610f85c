#!/usr/bin/env bash
# Takes the README's pictures of the real windows on a scratch NTFS volume
# under a virtual display; the pictures go to docs/.
#   scripts/screenshots.sh             the Qt windows on Linux: the main
#                                      window listing the test file, and
#                                      the save dialog
#   scripts/screenshots.sh --windows   velmora.exe's three windows under
#                                      Wine (windows-*.png), and the main
#                                      window and the save dialog at 144 dpi
#                                      (windows-*-144dpi.png)
set -eu
cd "$(dirname "$0")/.."
root=$PWD
windows=false
[ "${1:-}" = --windows ] && windows=true

if $windows; then
  scripts/deps.sh --windows
  . scripts/windows-env.sh
  build=$root/${WINDOWS_BUILD_DIR:-build-windows}
  [ -f "$build/CMakeCache.txt" ] || configure_windows_build "$build" >/dev/null
else
  scripts/deps.sh
  build=$root/${BUILD_DIR:-build}
  cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target velmora_screenshots

volume=/tmp/ntfs-volume
CI=true scripts/ntfs-volume.sh mount "$build/screenshots-ntfs.img" "$volume" 64M
read -r display xvfb < <(scripts/own_display.py -screen 0 1024x768x24 -nolisten tcp)
display=:$display
trap '! $windows || wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; cd "$root"; scripts/ntfs-volume.sh unmount "$volume"' EXIT
export DISPLAY=$display
sleep 1
# The program writes its pictures as PPM files, made PNG here.
pictures=$build/screenshots
rm -rf "$pictures"
mkdir -p "$pictures" docs
to_png() {
  for picture in "$@"; do
    convert "$pictures/$picture.ppm" -strip "docs/$picture.png"
    echo "docs/$picture.png"
  done
}

if ! $windows; then
  (cd "$volume" && QT_QPA_PLATFORM=xcb "$build/tests/screenshots/velmora_screenshots" "$pictures" "" "")
  to_png main-window save-dialog
  exit 0
fi

# One Wine prefix a DPI, made once and kept.
for dpi in 96 144; do
  use_wine_prefix "$build/wineprefix-screenshots-${dpi}dpi"
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1
  make_wine_prefix
  link_cjk_font
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  suffix=""
  [ "$dpi" = 96 ] || suffix=-${dpi}dpi
  (cd "$volume" && "$wine" "$build/tests/screenshots/velmora_screenshots.exe" "Z:${pictures//\//\\}" windows- "$suffix")
  wineserver -k 2>/dev/null || true
done
to_png windows-main-window windows-save-dialog windows-progress-window \
  windows-main-window-144dpi windows-save-dialog-144dpi
