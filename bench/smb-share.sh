#!/usr/bin/env bash
# Inside the test machine (scripts/kernel-vm.sh run), as root: serves the
# suite's smbd share, mounts it with the kernel's client and runs
# share_bench over it.
#   bench/smb-share.sh BUILD [Google Benchmark options]
# The client takes answers up to its module's CIFSMaxBufSize: 1,000
# streams' names need more than its default 16 KiB, so the module is
# loaded with the largest buffer it allows.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
modprobe cifs CIFSMaxBufSize=130048
. "$repo/tests/kernel/guest-mounts.sh"
kernel_mounts_start
trap kernel_mounts_stop EXIT
[ -n "${VELMORA_KERNEL_SMB_DEFAULT:-}" ] || { echo "smb-share: no share mounted: $VELMORA_KERNEL_FAILED" >&2; exit 1; }
VELMORA_BENCH_DIR="$VELMORA_SAMBA_DIR/share" VELMORA_BENCH_SHARE="$VELMORA_KERNEL_SMB_DEFAULT" \
  "$build/bench/share_bench" "$@"
