#!/usr/bin/env bash
# Inside the test machine: makes the mounts (guest-mounts.sh), runs the test
# program given as $1 (further arguments go to it) as root, then as the
# normal user VELMORA_KERNEL_USER, and takes the mounts down. Fails when
# either run fails.
set -u
. "$(dirname "$0")/guest-mounts.sh"
uptime_seconds() { cut -d' ' -f1 /proc/uptime; }
echo "machine up for $(uptime_seconds) s"
kernel_mounts_start
echo "mounts made at $(uptime_seconds) s"

# run_as LABEL HOME [setpriv options]: the program, in a folder of its own
# on a local file system (the build folder is read-only in the machine).
run_as() {
  local label=$1 home=$2
  shift 2
  echo "=== as $label ==="
  (cd "$home" && HOME=$home XDG_RUNTIME_DIR=$home "$@" "$program" "${program_args[@]}")
}

program=$(readlink -f "$1")
shift
program_args=("$@")
status=0
root_home="$VELMORA_KERNEL_LOCAL/root"
user_home="$VELMORA_KERNEL_LOCAL/user"
mkdir -p "$root_home" "$user_home"
chmod 700 "$root_home" "$user_home"
chown "$VELMORA_KERNEL_USER" "$user_home"
run_as root "$root_home" || status=1
run_as "user ${VELMORA_KERNEL_USER}" "$user_home" \
  setpriv --reuid="${VELMORA_KERNEL_USER%%:*}" --regid="${VELMORA_KERNEL_USER##*:}" --clear-groups || status=1
echo "tests done at $(uptime_seconds) s"
kernel_mounts_stop
exit $status
