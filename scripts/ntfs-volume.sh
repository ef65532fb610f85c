#!/usr/bin/env bash
# Makes, mounts and unmounts a scratch NTFS volume through ntfs-3g with
# Windows-style named streams (NTFS_OPTIONS, when set, are the mount's
# options instead; set empty, ntfs-3g's defaults).
#   ntfs-volume.sh mount IMAGE DIR [SIZE]   (image made once, kept)
#   ntfs-volume.sh unmount DIR
# When the volume cannot be mounted the reason goes to DIR.unavailable and
# the script still succeeds, unless CI=true, where it fails. Any path will
# do for IMAGE and DIR.
set -u

# The links to images whose paths ntfs-3g refused, named by a hash of the
# image's real path (which the mount table gives as the volume's source),
# each removed when its volume is unmounted.
links=${VELMORA_NTFS_LINKS:-/run/velmora-ntfs}

link_of() { echo "$links/$(printf '%s' "$1" | sha1sum | cut -c1-16).img"; }

plain_link() {
  local real link
  real=$(realpath "$1") && link=$(link_of "$real") &&
    mkdir -p "$links" && ln -sfn "$real" "$link" && echo "$link"
}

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
  mount_image() { ntfs-3g ${options:+-o "$options"} "$1" "$dir" 2>"$reason_file.log"; }
  # Through a link with a plain name; the link goes again if that fails too.
  mount_through_link() {
    local link
    link=$(plain_link "$1") || return 1
    mount_image "$link" && return 0
    rm -f "$link"
    return 1
  }
  if ! mount_image "$image"; then
    # Some builds of ntfs-3g refuse an image whose path holds a space or
    # another character outside their mount options' reach: the image is
    # tried once more through a link.
    case $image in
    *[!A-Za-z0-9._/+-]*) mount_through_link "$image" ;;
    *) false ;;
    esac || fail "ntfs-3g could not mount $image: $(cat "$reason_file.log")"
  fi
  rm -f "$reason_file.log"
  ;;
unmount)
  dir=$2
  if mountpoint -q "$dir"; then
    source=$(findmnt -n -o SOURCE --mountpoint "$dir" 2>/dev/null)
    umount "$dir" 2>/dev/null || umount -l "$dir"
    [ -z "$source" ] || rm -f "$(link_of "$source")"
  fi
  ;;
*)
  echo "usage: $0 mount IMAGE DIR [SIZE] | unmount DIR" >&2
  exit 2
  ;;
esac
