#!/usr/bin/env bash
# Makes, mounts and unmounts a scratch NTFS volume through ntfs-3g with
# Windows-style named streams (NTFS_OPTIONS, when set, are the mount's
# options instead; set empty, ntfs-3g's defaults).
#   ntfs-volume.sh mount IMAGE DIR [SIZE]   (image made once, kept)
#   ntfs-volume.sh unmount DIR
# When the volume cannot be mounted the reason goes to DIR.unavailable and
# the script still succeeds, unless CI=true, where it fails.
set -u

cmd=${1:-}
case "$cmd" in
mount)
  image=$2; dir=$3; size=${4:-256M}
  reason_file="$dir.unavailable"
  rm -f "$reason_file"
  fail() {
    echo "$1" > "$reason_file"
    echo "ntfs-volume: $1" >&2
    if [ "${CI:-}" = "true" ]; then exit 1; fi
    exit 0
  }
  # A mount whose ntfs-3g was killed is left behind, unreadable ("Transport
  # endpoint is not connected"); take it away before mounting afresh.
  stat "$dir" >/dev/null 2>&1 || umount -l "$dir" 2>/dev/null || true
  mkdir -p "$dir"
  if mountpoint -q "$dir"; then exit 0; fi
  [ -e /dev/fuse ] || fail "no /dev/fuse: FUSE is not available here"
  command -v ntfs-3g >/dev/null || fail "ntfs-3g is not installed"
  command -v mkntfs >/dev/null || fail "mkntfs is not installed"
  if [ ! -s "$image" ]; then
    truncate -s "$size" "$image" && mkntfs -F -f -q "$image" >/dev/null 2>&1 \
      || { rm -f "$image"; fail "mkntfs could not make $image"; }
  fi
  options=${NTFS_OPTIONS-streams_interface=windows}
  ntfs-3g ${options:+-o "$options"} "$image" "$dir" 2>"$reason_file.log" \
    || fail "ntfs-3g could not mount $image: $(cat "$reason_file.log")"
  rm -f "$reason_file.log"
  ;;
unmount)
  dir=$2
  if mountpoint -q "$dir"; then
    umount "$dir" 2>/dev/null || umount -l "$dir"
  fi
  ;;
*)
  echo "usage: $0 mount IMAGE DIR [SIZE] | unmount DIR" >&2
  exit 2
  ;;
esac
