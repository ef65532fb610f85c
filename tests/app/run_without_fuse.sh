#!/usr/bin/env bash
# scripts/run.sh where no NTFS volume can be mounted: in a mount namespace
# of its own, /dev/null stands over /dev/fuse. The run must still start
# Velmora (in a scratch folder, under Xvfb here), say plainly why no named
# streams can be shown, and end well.
#   run_without_fuse.sh SOURCE_DIR BUILD_DIR     (exit 77: skipped)
set -u
source_dir=$1
build_dir=$2
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null || ! command -v Xvfb >/dev/null; then
  echo "skipped: needs root, unshare and Xvfb"
  exit 77
fi
rm -f "$build_dir/velmora-screenshot.png"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BUILD_DIR="$build_dir" \
  unshare -m bash -c 'mount --bind /dev/null /dev/fuse && exec "$1/scripts/run.sh" --no-build' run "$source_dir" 2>&1)
status=$?
echo "$output"
fail() { echo "FAILED: $1"; exit 1; }
[ $status -eq 0 ] || fail "run.sh ended with $status"
grep -q "^No scratch NTFS volume could be mounted here: ntfs-3g could not mount" <<<"$output" \
  || fail "no reason why the volume is missing"
grep -q "No named streams can be shown there" <<<"$output" || fail "no word of the missing streams"
grep -q "Velmora runs in the plain folder $build_dir/scratch-folder" <<<"$output" || fail "no scratch folder"
grep -q "a screenshot of its window is at" <<<"$output" || fail "Velmora did not run"
[ -s "$build_dir/velmora-screenshot.png" ] || fail "no screenshot"
# Nothing is left mounted outside the namespace.
! mountpoint -q "$build_dir/scratch-ntfs" || fail "a volume is mounted"
echo "ok"
