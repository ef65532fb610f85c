#!/usr/bin/env bash
# velmora.exe from outside, as a user meets it, under Wine on a virtual X
# display: its window's client area as X shows it, a real X drag and drop
# of a file from an NTFS volume onto the list, and the test data button,
# whose streams are then checked byte for byte from Linux.
#   tests/outside/windows-user-test.sh BUILD_DIR
# Expects WINEPREFIX (a prefix with managed windows), WINELOADER and
# DISPLAY as scripts/windows-tests.sh sets them.
set -eu
cd "$(dirname "$0")/../.."
root=$PWD
build=$1
wine=${WINELOADER:-/usr/lib/wine/wine64}
work=$build/outside
mkdir -p "$work"

fail() { echo "windows-user-test: FAIL: $*" >&2; exit 1; }
pass() { echo "windows-user-test: ok: $*"; }

# A Linux drag source: Qt starts the XDND drag that xdotool cannot.
drag_source=$work/drag_source
# shellcheck disable=SC2046
${CCACHE:-ccache} g++ -std=c++17 -O1 -fPIC -o "$drag_source" tests/tools/drag_source.cpp \
  $(pkg-config --cflags --libs Qt6Widgets)

volume=$work/ntfs
CI=true scripts/ntfs-volume.sh mount "$work/ntfs.img" "$volume" 64M
app=""; source_pid=""
cleanup() {
  [ -z "$source_pid" ] || kill "$source_pid" 2>/dev/null || true
  [ -z "$app" ] || kill "$app" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  cd "$root"; scripts/ntfs-volume.sh unmount "$volume"
}
trap cleanup EXIT

folder=$volume/user-run
rm -rf "$folder"; mkdir -p "$folder"
printf 'main bytes' > "$folder/dropped file.txt"
printf 'side bytes!' > "$folder/dropped file.txt:side"

(cd "$folder" && exec "$wine" "$build/app/velmora.exe") >"$work/velmora.log" 2>&1 &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Velmora$' | head -1) ||
  fail "the window did not appear"

# ---- The window: 333 x 286 client pixels (X shows the client area).
geometry=$(xwininfo -id "$window")
width=$(echo "$geometry" | sed -n 's/^ *Width: //p')
height=$(echo "$geometry" | sed -n 's/^ *Height: //p')
[ "$width x $height" = "333 x 286" ] || fail "client area is $width x $height, not 333 x 286"
pass "the window shows a 333 x 286 client area"
x=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left X: *//p')
y=$(echo "$geometry" | sed -n 's/^ *Absolute upper-left Y: *//p')

window_text() { "$wine" "$build/tests/window_text.exe" Velmora 2>/dev/null | tr -d '\r'; }

# ---- A real drag and drop from Linux onto the list.
"$drag_source" "$folder/dropped file.txt" >"$work/drag.log" 2>&1 &
source_pid=$!
timeout 20 sh -c 'until grep -q ready "$1"; do sleep 0.2; done' sh "$work/drag.log" || fail "no drag source"
sleep 0.5
xdotool mousemove 60 60 mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((60 + (x + 160 - 60) * step / 8)) $((60 + (y + 120 - 60) * step / 8))
  sleep 0.15
done
sleep 0.3
xdotool mouseup 1
expected_label="Z:$(echo "$folder/dropped file.txt" | tr / '\\')"
for _ in $(seq 50); do
  window_text > "$work/after-drop.txt"
  grep -qF "Static: $expected_label" "$work/after-drop.txt" && break
  sleep 0.2
done
grep -qF "Static: $expected_label" "$work/after-drop.txt" ||
  { cat "$work/after-drop.txt" >&2; fail "the drop did not show $expected_label in the label"; }
pass "the dropped file arrived as WM_DROPFILES: the label shows $expected_label"
kill "$source_pid" 2>/dev/null || true; source_pid=""

# ---- The test data button, clicked where the form puts it (203, 242, 122 x 19).
xdotool mousemove $((x + 203 + 61)) $((y + 242 + 9)) click 1
expected=$work/expected
rm -rf "$expected"; mkdir -p "$expected"
utf16() { printf '\xff\xfe'; printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }
utf16 "ABCDEFG" > "$expected/main"
utf16 "ZZZZZZZZZZZZZZZZZ" > "$expected/ZZZ"
utf16 "古池や蛙飛込む水の音" > "$expected/haiku"
utf16 "ADS on Folder Data" > "$expected/folder"
for k in $(seq 1000); do
  head -c 1000 /dev/zero | tr '\0' "\\$(printf '%03o' $((k % 256)))"
done > "$expected/binary"
for _ in $(seq 100); do
  [ -f "$folder/velmora:ADS on Folder" ] && break
  sleep 0.2
done
sleep 0.5
check() {
  cmp -s "$1" "$expected/$2" || fail "$1 does not hold the expected bytes"
}
check "$folder/velmora.txt" main
check "$folder/velmora.txt:ZZZ" ZZZ
check "$folder/velmora.txt:binary" binary
check "$folder/velmora.txt:雲海石灯" haiku
[ -d "$folder/velmora" ] || fail "the folder velmora was not made"
check "$folder/velmora:ADS on Folder" folder
pass "the test data button wrote the six rows byte for byte"
