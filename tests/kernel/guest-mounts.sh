# shellcheck shell=bash
# Sourced inside the test machine (scripts/kernel-vm.sh), as root: makes the
# mounts the kernel tests read and write, and exports where they are.
#
#   kernel_mounts_start   makes them all; a mount that cannot be made is
#                         left out, with its reason in VELMORA_KERNEL_FAILED
#   kernel_mounts_stop    unmounts them and ends the servers, by process id
#
# The mounts, each writable by root and by the test user
# (VELMORA_KERNEL_USER, uid:gid), given in environment variables:
#   VELMORA_KERNEL_SMB_DEFAULT     the suite's smbd share "typed" (streams in
#                                  extended attributes), mounted by the
#                                  kernel's client, vers=3.1.1, default options
#   VELMORA_KERNEL_SMB_NOMAPPOSIX  the same share with nomapposix,noserverino
#   VELMORA_KERNEL_SMB_SERVERINO   the same share with nomapposix alone (the
#                                  server's inode numbers)
#   VELMORA_KERNEL_SMB3_DEFAULT    the same share mounted with -t smb3 (the
#                                  mount table says smb3), default options
#   VELMORA_KERNEL_SMB3_NOMAPPOSIX the same with nomapposix,noserverino
#   VELMORA_SAMBA_DIR              the server's folder (port, share/)
#   VELMORA_KERNEL_NFS3            the kernel's NFS server, mounted with vers=3
#   VELMORA_KERNEL_NFS42           the same export with vers=4.2
#   VELMORA_KERNEL_NTFS3           an NTFS image mounted with ntfs3; its f.txt
#                                  holds "main", the named stream
#                                  Zone.Identifier (written by ntfs-3g) and
#                                  the extended attribute user.xdg.origin.url
#                                  (set through ntfs3)
#   VELMORA_KERNEL_LOCAL           a folder on a local file system (tmpfs)

kernel_mounts_base=/tmp/kernel-mounts
VELMORA_KERNEL_USER=4242:4242
VELMORA_KERNEL_FAILED=""
export VELMORA_KERNEL_USER VELMORA_KERNEL_FAILED

# The mounts are made side by side, each part in a subshell: what a part
# exports and what failed go through files, read once all are done.
kernel_mount_failed() {
  echo -n "$1; " >> "$kernel_mounts_base/failed"
  echo "guest-mounts: $1" >&2
}

# kernel_mount_retried DIR MOUNT-ARGUMENTS...: mount, tried three times (a
# server just started in a slow machine may drop the first connection);
# the last error in DIR.log.
kernel_mount_retried() {
  local dir=$1
  shift
  for _ in 1 2 3; do
    mount "$@" 2>"$dir.log" && return 0
    sleep 2
  done
  return 1
}

kernel_user_ids() {
  echo "uid=${VELMORA_KERNEL_USER%%:*},gid=${VELMORA_KERNEL_USER##*:}"
}

kernel_mounts_smb() {
  local repo=$1 samba="$kernel_mounts_base/samba"
  modprobe cifs || { kernel_mount_failed "no cifs module"; return; }
  "$repo/scripts/samba-server.sh" start "$samba"
  [ -s "$samba/port" ] || { kernel_mount_failed "smbd: $(cat "$samba.unavailable" 2>/dev/null)"; return; }
  chmod 755 "$samba" && chmod 1777 "$samba/share"
  export VELMORA_SAMBA_DIR=$samba
  local port options name
  port=$(cat "$samba/port")
  # Guest access; the user's ids on every file, so that both root and the
  # user may write.
  options="vers=3.1.1,port=$port,guest,$(kernel_user_ids),forceuid,forcegid,file_mode=0664,dir_mode=0775"
  for name in default nomapposix serverino; do
    local dir="$kernel_mounts_base/smb-$name" extra=""
    case $name in
    nomapposix) extra=",nomapposix,noserverino" ;;
    serverino) extra=",nomapposix" ;;
    esac
    mkdir -p "$dir"
    if kernel_mount_retried "$dir" -t cifs "//127.0.0.1/typed" "$dir" -o "$options$extra"; then
      case $name in
      default) export VELMORA_KERNEL_SMB_DEFAULT=$dir ;;
      nomapposix) export VELMORA_KERNEL_SMB_NOMAPPOSIX=$dir ;;
      serverino) export VELMORA_KERNEL_SMB_SERVERINO=$dir ;;
      esac
    else
      kernel_mount_failed "cifs $name: $(cat "$dir.log")"
    fi
  done
  kernel_mounts_smb3 "$options"
}

# kernel_mounts_smb3 OPTIONS: the share again through the client's smb3
# type, with the default options and with nomapposix,noserverino.
kernel_mounts_smb3() {
  local name
  for name in default nomapposix; do
    local dir="$kernel_mounts_base/smb3-$name" extra=""
    [ "$name" = nomapposix ] && extra=",nomapposix,noserverino"
    mkdir -p "$dir"
    if kernel_mount_retried "$dir" -t smb3 "//127.0.0.1/typed" "$dir" -o "$1$extra"; then
      case $name in
      default) export VELMORA_KERNEL_SMB3_DEFAULT=$dir ;;
      nomapposix) export VELMORA_KERNEL_SMB3_NOMAPPOSIX=$dir ;;
      esac
    else
      kernel_mount_failed "smb3 $name: $(cat "$dir.log")"
    fi
  done
}

kernel_mounts_smb3_stop() {
  local dir
  for dir in smb3-default smb3-nomapposix; do
    mountpoint -q "$kernel_mounts_base/$dir" && umount "$kernel_mounts_base/$dir"
  done
}

kernel_mounts_nfs() {
  local export="$kernel_mounts_base/nfs-export"
  modprobe nfsd && modprobe nfsv3 && modprobe nfsv4 || { kernel_mount_failed "no nfs modules"; return; }
  mkdir -p "$export" /var/lib/nfs/v4recovery /run/rpcbind
  touch /var/lib/nfs/etab /var/lib/nfs/rmtab
  chmod 1777 "$export"
  mountpoint -q /proc/fs/nfsd || mount -t nfsd nfsd /proc/fs/nfsd
  rpcbind -w 2>/dev/null || { kernel_mount_failed "rpcbind did not start"; return; }
  pgrep -x rpcbind > "$kernel_mounts_base/rpcbind.pid"
  exportfs -o rw,no_root_squash,insecure,no_subtree_check,fsid=0 "127.0.0.1:$export" ||
    { kernel_mount_failed "exportfs failed"; return; }
  rpc.mountd --no-udp 2>"$kernel_mounts_base/mountd.log" || { kernel_mount_failed "rpc.mountd did not start"; return; }
  pgrep -x rpc.mountd > "$kernel_mounts_base/mountd.pid"
  rpc.nfsd --no-udp 2 || { kernel_mount_failed "rpc.nfsd did not start"; return; }
  local version
  for version in 3 4.2; do
    # Version 4 sees the export as its root (fsid=0).
    local dir="$kernel_mounts_base/nfs-$version" options="vers=$version" source=/
    [ "$version" = 3 ] && options="$options,nolock" && source=$export
    mkdir -p "$dir"
    if kernel_mount_retried "$dir" -t nfs "127.0.0.1:$source" "$dir" -o "$options"; then
      case $version in
      3) export VELMORA_KERNEL_NFS3=$dir ;;
      4.2) export VELMORA_KERNEL_NFS42=$dir ;;
      esac
    else
      kernel_mount_failed "nfs $version: $(cat "$dir.log")"
    fi
  done
}

kernel_mounts_ntfs3() {
  local image="$kernel_mounts_base/ntfs.img" dir="$kernel_mounts_base/ntfs3" writer="$kernel_mounts_base/ntfs-3g"
  modprobe ntfs3 && modprobe loop || { kernel_mount_failed "no ntfs3 or loop module"; return; }
  truncate -s 16M "$image" && mkntfs -F -f -q "$image" >/dev/null 2>&1 || { kernel_mount_failed "mkntfs failed"; return; }
  mkdir -p "$writer" "$dir"
  # The named stream, written as Windows writes it, by ntfs-3g.
  ntfs-3g -o streams_interface=windows "$image" "$writer" || { kernel_mount_failed "ntfs-3g failed"; return; }
  printf 'main' > "$writer/f.txt"
  printf '[ZoneTransfer]\r\nZoneId=3\r\n' > "$writer/f.txt:Zone.Identifier"
  umount "$writer"
  if mount -t ntfs3 -o "loop,$(kernel_user_ids)" "$image" "$dir" 2>"$dir.log"; then
    setfattr -n user.xdg.origin.url -v "https://example.org/f.txt" "$dir/f.txt" ||
      kernel_mount_failed "setfattr through ntfs3 failed"
    chmod 1777 "$dir" 2>/dev/null
    export VELMORA_KERNEL_NTFS3=$dir
  else
    kernel_mount_failed "ntfs3: $(cat "$dir.log")"
  fi
}

# The test user gets a name (the machine's /etc is a writable overlay):
# smbclient signs in under the user's name.
kernel_user_entry() {
  local uid=${VELMORA_KERNEL_USER%%:*} gid=${VELMORA_KERNEL_USER##*:}
  getent passwd "$uid" >/dev/null ||
    echo "velmora-test:x:$uid:$gid::$kernel_mounts_base/local/user:/bin/sh" >> /etc/passwd
  getent group "$gid" >/dev/null || echo "velmora-test:x:$gid:" >> /etc/group
}

kernel_mounts_start() {
  local repo
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  mkdir -p "$kernel_mounts_base/local"
  chmod 1777 "$kernel_mounts_base/local"
  kernel_user_entry
  export VELMORA_KERNEL_LOCAL="$kernel_mounts_base/local"
  : > "$kernel_mounts_base/failed"
  local part
  for part in smb nfs ntfs3; do
    (kernel_mounts_$part "$repo" >&2
      export -p | sed -n -E 's/^declare -x ((VELMORA_KERNEL_|VELMORA_SAMBA_DIR=).*)/declare -gx \1/p') \
      > "$kernel_mounts_base/$part.env" &
  done
  wait
  for part in smb nfs ntfs3; do
    # shellcheck source=/dev/null # written just above, by each part's mounts
    . "$kernel_mounts_base/$part.env"
  done
  VELMORA_KERNEL_FAILED=$(cat "$kernel_mounts_base/failed")
  export VELMORA_KERNEL_FAILED
}

kernel_mounts_stop() {
  local repo dir pid
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  kernel_mounts_smb3_stop
  for dir in smb-default smb-nomapposix smb-serverino nfs-3 nfs-4.2 ntfs3 ntfs-3g; do
    mountpoint -q "$kernel_mounts_base/$dir" && umount "$kernel_mounts_base/$dir"
  done
  [ -d /proc/fs/nfsd ] && rpc.nfsd 0 2>/dev/null
  for pid in mountd rpcbind; do
    [ -s "$kernel_mounts_base/$pid.pid" ] && kill "$(cat "$kernel_mounts_base/$pid.pid")" 2>/dev/null
  done
  [ -z "${VELMORA_SAMBA_DIR:-}" ] || "$repo/scripts/samba-server.sh" stop "$VELMORA_SAMBA_DIR"
  return 0
}
