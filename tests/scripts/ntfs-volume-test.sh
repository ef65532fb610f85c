#!/usr/bin/env bash
# scripts/ntfs-volume.sh with a stand-in for ntfs-3g that, like some of its
# builds, refuses an image whose path holds a space: the volume is mounted
# through a plain link of the script's own instead, which goes when it is
# unmounted, or at once when ntfs-3g refuses the link too; a plain path
# that ntfs-3g refuses is not tried twice; a refusal leaves its reason
# beside the folder.
#   ntfs-volume-test.sh SOURCE_DIR
set -u
script=$1/scripts/ntfs-volume.sh
if [ ! -e /dev/fuse ] || [ "$(id -u)" -ne 0 ] || ! command -v ntfs-3g >/dev/null; then
  echo "mounting needs /dev/fuse, root and ntfs-3g"
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi
work=$(mktemp -d)
odd="$work/it's \$x ñ dir"
export VELMORA_NTFS_LINKS="$work/links"
cleanup() {
  "$script" unmount "$odd/m"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/bin"
# ntfs-3g [-o OPTIONS] IMAGE DIR: one line a call, the image's path; the
# real ntfs-3g mounts what the stand-in does not refuse.
real=$(command -v ntfs-3g)
cat >"$work/bin/ntfs-3g" <<STAND_IN
#!/usr/bin/env bash
image=\${@: -2:1}
printf '%s\n' "\$image" >>"\$STAND_IN_CALLS"
case \$image in
*" "* | *"\$STAND_IN_REFUSED"*) echo "ntfs-3g-mount: mount failed: Invalid argument" >&2; exit 1 ;;
esac
exec "$real" "\$@"
STAND_IN
chmod +x "$work/bin/ntfs-3g"

failed=0
check() { # DESCRIPTION COMMAND...: fails the test when COMMAND fails
  local what=$1
  shift
  "$@" || { echo "FAILED: $what"; failed=1; }
}

# mount IMAGE DIR REFUSED: the script's status; the calls in $work/calls.
mount_with() {
  : >"$work/calls"
  PATH="$work/bin:$PATH" STAND_IN_CALLS="$work/calls" \
    STAND_IN_REFUSED=$3 CI='' "$script" mount "$1" "$2" 16M 2>/dev/null
}

mkdir "$odd"
check "the odd path mounts" mount_with "$odd/v.img" "$odd/m" "never refused"
check "no reason is left" test ! -e "$odd/m.unavailable"
first=$(sed -n 1p "$work/calls") second=$(sed -n 2p "$work/calls")
check "ntfs-3g is given the path first" test "$first" = "$odd/v.img"
check "then a plain link" test "$(printf '%s' "$second" | tr -d 'A-Za-z0-9._/+-')" = ""
check "the link leads to the image" test "$(realpath "$second")" = "$(realpath "$odd/v.img")"
check "the volume is mounted" mountpoint -q "$odd/m"
"$script" unmount "$odd/m"
check "the volume is unmounted" test "$(mountpoint -q "$odd/m"; echo $?)" -ne 0
check "its link is gone" test ! -e "$second" -a ! -L "$second"

check "an odd path refused both ways is reported" mount_with "$odd/w.img" "$odd/w" .img
check "ntfs-3g was called twice" test "$(wc -l <"$work/calls")" -eq 2
check "the reason is left" test -s "$odd/w.unavailable"
check "no link is left" test -z "$(ls -A "$work/links")"

check "a refused plain path is reported, not retried" mount_with "$work/plain.img" "$work/plain" plain.img
check "ntfs-3g was called once" test "$(wc -l <"$work/calls")" -eq 1
check "the reason is left" grep -q "ntfs-3g could not mount $work/plain.img" "$work/plain.unavailable"
exit $failed
