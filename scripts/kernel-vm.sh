#!/usr/bin/env bash
# Runs a command inside a real Linux kernel: Debian's packaged kernel,
# extracted (not installed), booted under qemu without KVM.
#
#   kernel-vm.sh fetch
#       Downloads the newest Debian amd64 kernel image package that apt
#       knows (not -rt, not -cloud), extracts it into the cache folder
#       (VELMORA_KERNEL_DIR, default build/kernel of this checkout), indexes
#       its modules and builds the small initramfs that mounts the host's
#       root. Done once: later calls return at once. When the kernel cannot
#       be had the reason goes to the cache folder's "unavailable" file and
#       the script still succeeds, unless CI=true, where it fails.
#
#   kernel-vm.sh run [--timeout SECONDS] [--share DIR] -- COMMAND [ARGS...]
#       Boots the kernel (qemu-system-x86_64 -accel tcg) with the host's /
#       shared read-only over virtio-9p at the same paths, and runs COMMAND
#       as root inside, in the same working directory. tmpfs is mounted on
#       /tmp, /run, /var, /home, /root, /srv and /mnt; /etc is a writable
#       copy of the host's; the kernel's modules are at /lib/modules, so
#       the guest loads them as an installed kernel does. DIR, when given,
#       is shared writable at the same path. COMMAND's output is printed on
#       the host once the machine has stopped (stdout to stdout, stderr to
#       stderr), and the script exits with COMMAND's status. The machine
#       powers itself off after COMMAND; the host ends qemu after SECONDS
#       (default 240) and then fails. No process is left behind. Exits 77
#       (skipped) when the kernel was not fetched or qemu is missing, unless
#       CI=true, where it fails. The environment variables PATH, LANG,
#       LC_ALL, TZ, CI, HOME and those starting with VELMORA_ or GTEST_ are
#       passed in.
#
#   kernel-vm.sh guest
#       Inside the machine only: the second stage of its start.
set -u

repo=$(cd "$(dirname "$0")/.." && pwd)
self="$repo/scripts/kernel-vm.sh"
kdir=${VELMORA_KERNEL_DIR:-$repo/build/kernel}

say() { echo "kernel-vm: $*" >&2; }

# The 9p modules the initramfs loads to reach the host's root, in order.
initramfs_modules="netfs 9pnet 9pnet_virtio 9p"

kernel_package() {
  apt-cache pkgnames linux-image- 2>/dev/null |
    grep -E '^linux-image-[0-9][0-9.]*(-[0-9]+)?(\+deb[0-9]+)?-amd64$' |
    sort -V | tail -n 1
}

fetch_failed() {
  mkdir -p "$kdir"
  echo "$1" > "$kdir/unavailable"
  say "$1"
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 0
}

build_initramfs() {
  local version=$1 work
  work=$(mktemp -d)
  mkdir -p "$work"/{bin,dev,proc,sys,newroot,modules}
  cp /bin/busybox "$work/bin/busybox"
  local n=0 module file
  for module in $initramfs_modules; do
    # "insmod PATH [OPTIONS]": the path may hold spaces.
    file=$(modprobe -d "$kdir/root" -S "$version" --show-depends "$module" |
      sed -E -n 's/^insmod (.*\.ko(\.[a-z]+)?)( .*)?$/\1/p' | tail -n 1)
    [ -n "$file" ] || { rm -rf "$work"; return 1; }
    n=$((n + 1))
    case $file in
      *.xz) xz -dc "$file" ;;
      *) cat "$file" ;;
    esac > "$work/modules/$n-$module.ko" || { rm -rf "$work"; return 1; }
  done
  cat > "$work/init" <<'INIT'
#!/bin/busybox sh
# First stage: load 9p, mount the host's root read-only, hand over to it.
/bin/busybox mount -t proc proc /proc
/bin/busybox mount -t devtmpfs dev /dev
for m in /modules/*.ko; do /bin/busybox insmod "$m" || echo "insmod $m failed"; done
if ! /bin/busybox mount -t 9p -o ro,trans=virtio,version=9p2000.L,msize=512000,cache=loose hostroot /newroot; then
  echo "kernel-vm: cannot mount the host's root"
  /bin/busybox poweroff -f
fi
/bin/busybox umount /proc
/bin/busybox mount --move /dev /newroot/dev
exec /bin/busybox switch_root /newroot /bin/bash "$velmora_stage" guest
INIT
  chmod +x "$work/init"
  (cd "$work" && find . | cpio -o -H newc --quiet | gzip -1) > "$kdir/initramfs.gz.new" &&
    mv "$kdir/initramfs.gz.new" "$kdir/initramfs.gz"
  local status=$?
  rm -rf "$work"
  return $status
}

fetch() {
  [ -e "$kdir/ready" ] && return 0
  rm -f "$kdir/unavailable"
  local tool
  for tool in apt-get apt-cache dpkg-deb depmod modprobe xz cpio gzip busybox; do
    command -v $tool >/dev/null || fetch_failed "$tool is missing (scripts/deps.sh installs it)"
  done
  file /bin/busybox 2>/dev/null | grep -q 'statically linked' ||
    fetch_failed "/bin/busybox is not the static one (scripts/deps.sh installs busybox-static)"
  local package
  package=$(kernel_package)
  if [ -z "$package" ]; then
    apt-get update -q >/dev/null 2>&1
    package=$(kernel_package)
  fi
  [ -n "$package" ] || fetch_failed "apt knows no Debian amd64 kernel image package"
  mkdir -p "$kdir/deb"
  rm -rf "$kdir/root" "$kdir/deb"/*
  (cd "$kdir/deb" && apt-get download -q "$package" >/dev/null 2>"$kdir/download.log") ||
    fetch_failed "cannot download $package: $(tail -n 2 "$kdir/download.log" | tr '\n' ' ')"
  dpkg-deb -x "$kdir"/deb/*.deb "$kdir/root" || fetch_failed "cannot extract $package"
  rm -rf "$kdir/deb"
  local version
  version=$(ls "$kdir/root/lib/modules" | head -n 1)
  [ -n "$version" ] && [ -e "$kdir/root/boot/vmlinuz-$version" ] ||
    fetch_failed "$package has no kernel and modules"
  # The file systems' modules and what they use, uncompressed: the machine
  # has no time to spare for xz.
  local tree="$kdir/root/lib/modules/$version/kernel"
  find "$tree/fs" "$tree/net" "$tree/crypto" "$tree/lib" "$tree/arch" "$tree/drivers/block" \
    -name '*.ko.xz' -exec xz -d {} + || fetch_failed "cannot uncompress the modules of $version"
  depmod -b "$kdir/root" "$version" || fetch_failed "depmod failed for $version"
  build_initramfs "$version" || fetch_failed "cannot build the initramfs for $version"
  ln -sf "root/boot/vmlinuz-$version" "$kdir/vmlinuz"
  echo "$version" > "$kdir/ready"
}

skip_or_fail() {
  say "$1"
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
}

# The environment passed into the machine, as bash assignments.
passed_environment() {
  local name
  for name in $(compgen -e); do
    case "$name" in
    PATH | LANG | LC_ALL | TZ | CI | HOME | VELMORA_* | GTEST_*)
      printf 'export %s=%q\n' "$name" "${!name}"
      ;;
    esac
  done
}

# The folders the command sees, each under the path given and under its
# real one (links resolved on the host), as bash assignments for the guest.
seen_folders() {
  local dir
  printf 'seen_given=('
  for dir in "$@"; do [ -d "$dir" ] && printf ' %q' "$dir"; done
  printf ')\nseen_real=('
  for dir in "$@"; do [ -d "$dir" ] && printf ' %q' "$(realpath "$dir")"; done
  printf ')\n'
}

# The control folder: its path goes on the kernel's command line, which
# cannot hold every character a folder name may, so it is made in TMPDIR
# only when that path is plain.
control_folder() {
  local base=${TMPDIR:-/tmp}
  case $base in
  /* ) ;;
  * ) base=/tmp ;;
  esac
  case $base in
  *[!A-Za-z0-9._/-]*) base=/tmp ;;
  esac
  mktemp -d "$base/kernel-vm.XXXXXX"
}

run_usage() {
  echo "usage: $0 run [--timeout SECONDS] [--share DIR] [--see DIR]... -- COMMAND [ARGS...]" >&2
  exit 2
}

run() {
  local timeout=240 share="" seen=("$repo" "$kdir" "$PWD")
  while [ $# -gt 0 ]; do
    case "$1" in
    --timeout) timeout=$2; shift 2 ;;
    --share) share=$(cd "$2" && pwd) || exit 2; shift 2 ;;
    --see) seen+=("$(cd "$2" && pwd)") || exit 2; shift 2 ;;
    --) shift; break ;;
    *) run_usage ;;
    esac
  done
  [ $# -gt 0 ] || run_usage
  command -v qemu-system-x86_64 >/dev/null ||
    skip_or_fail "qemu-system-x86_64 is missing (scripts/deps.sh installs qemu-system-x86)"
  [ -e "$kdir/ready" ] ||
    skip_or_fail "no kernel in $kdir: $(cat "$kdir/unavailable" 2>/dev/null || echo "run $0 fetch")"

  local ctl
  ctl=$(control_folder) || exit 1
  chmod 755 "$ctl"
  {
    passed_environment
    # modprobe that finds the extracted kernel's modules comes first.
    echo 'export PATH="/run/kernel-vm/bin:$PATH"'
    printf 'cd %q || exit 1\n' "$PWD"
    printf 'exec'
    printf ' %q' "$@"
    printf '\n'
  } > "$ctl/command"
  {
    printf 'kernel_root=%q\nshare=%q\n' "$kdir/root" "$share"
    seen_folders "${seen[@]}"
  } > "$ctl/guest.env"
  # The second stage runs from the control folder, whose path is plain.
  cp "$self" "$ctl/stage"

  # qemu's options take a comma in a value as two.
  local devices=(
    -fsdev "local,id=hostroot,path=/,security_model=none,readonly=on,multidevs=remap"
    -device "virtio-9p-pci,fsdev=hostroot,mount_tag=hostroot"
    -fsdev "local,id=ctl,path=$ctl,security_model=none"
    -device "virtio-9p-pci,fsdev=ctl,mount_tag=ctl"
  )
  if [ -n "$share" ]; then
    devices+=(-fsdev "local,id=share,path=${share//,/,,},security_model=none,multidevs=remap"
      -device "virtio-9p-pci,fsdev=share,mount_tag=share")
  fi
  local quiet="quiet loglevel=3"
  [ -z "${VELMORA_VM_CONSOLE:-}" ] || quiet="printk.time=1"
  local cmdline="console=ttyS0 $quiet panic=-1 velmora_stage=$ctl/stage"
  timeout --kill-after=10 "$timeout" qemu-system-x86_64 -accel tcg -cpu max -smp 2 -m 2048 \
    -nodefaults -no-reboot -display none -nic none \
    -serial "file:$ctl/console.log" \
    -kernel "$kdir/vmlinuz" -initrd "$kdir/initramfs.gz" -append "$cmdline" \
    "${devices[@]}" </dev/null >"$ctl/qemu.log" 2>&1 &
  local qemu=$!
  trap 'kill "$qemu" 2>/dev/null; wait "$qemu"; rm -rf "$ctl"; exit 143' TERM INT HUP
  wait "$qemu"
  local ended=$?
  trap - TERM INT HUP

  [ -z "${VELMORA_VM_CONSOLE:-}" ] || cat "$ctl/console.log" >&2
  cat "$ctl/stdout" 2>/dev/null
  cat "$ctl/stderr" >&2 2>/dev/null
  local status=1
  if [ -s "$ctl/status" ]; then
    status=$(cat "$ctl/status")
  else
    if [ "$ended" -eq 124 ] || [ "$ended" -eq 137 ]; then
      say "the machine did not stop within $timeout s; qemu was ended"
    else
      say "the machine stopped before the command ended (qemu: $ended)"
    fi
    tail -n 30 "$ctl/console.log" "$ctl/qemu.log" >&2 2>/dev/null
  fi
  rm -rf "$ctl"
  return "$status"
}

# The folders left empty in the machine, each a tmpfs: the machine writes
# there, never to the host.
writable_places="/run /var /home /root /srv /mnt /tmp"

# Whether PATH lies in one of those places, where the host's files are not
# seen.
hidden_in_machine() {
  local place
  for place in $writable_places; do
    case $1/ in
    "$place"/*) return 0 ;;
    esac
  done
  return 1
}

# Each folder the command needs that a writable place hides: the host's,
# read-only, bound again at its path (as given and as its real path).
show_seen_folders() {
  local host=$1 i target
  for i in "${!seen_given[@]}"; do
    for target in "${seen_given[$i]}" "${seen_real[$i]}"; do
      hidden_in_machine "$target" || continue
      [ -e "$host${seen_real[$i]}" ] || continue
      mkdir -p "$target" && mount --bind "$host${seen_real[$i]}" "$target" ||
        echo "kernel-vm: cannot show $target in the machine" > /dev/console
    done
  done
}

# Second stage, in the machine as process 1: writable places, the control
# and shared folders, the modules; then the command, then power off.
guest() {
  export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  mount -t proc proc /proc
  mount -t sysfs sys /sys
  mount -t tmpfs -o mode=755 tmpfs /run
  # The host's root as it is, kept reachable under the writable places.
  local host=/run/kernel-vm/host ctl=/run/kernel-vm/ctl d
  mkdir -p "$host" "$ctl"
  mount --bind / "$host"
  mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 ctl "$ctl"
  local kernel_root share seen_given seen_real
  . "$ctl/guest.env"
  for d in /var /home /root /srv /mnt; do mount -t tmpfs -o mode=755 tmpfs "$d"; done
  mount -t tmpfs -o mode=1777 tmp /tmp
  show_seen_folders "$host"
  mkdir -p /dev/pts /dev/shm /var/tmp /var/lib /var/log /var/cache /run/lock
  chmod 1777 /var/tmp /dev/shm
  mount -t devpts devpts /dev/pts
  mount -t tmpfs shm /dev/shm
  # The kernel's modules are in the cache folder: modprobe is sent there,
  # for the kernel's own requests too (the crypto SMB 3.1.1 asks for).
  mkdir -p /run/kernel-vm/bin
  # bash: %q may quote as $'…', which sh does not read.
  printf '#!/bin/bash\nexec /sbin/modprobe -d %q "$@"\n' "$kernel_root" > /run/kernel-vm/bin/modprobe
  chmod 755 /run/kernel-vm/bin/modprobe
  echo /run/kernel-vm/bin/modprobe > /proc/sys/kernel/modprobe
  export PATH="/run/kernel-vm/bin:$PATH"
  # /etc: the host's, with changes kept in memory.
  mkdir -p /run/etc/upper /run/etc/work
  modprobe overlay &&
    mount -t overlay -o lowerdir=/etc,upperdir=/run/etc/upper,workdir=/run/etc/work etc /etc
  ip link set lo up 2>/dev/null || busybox ip link set lo up
  hostname velmora-vm
  if [ -n "$share" ]; then
    mkdir -p "$share" 2>/dev/null
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 share "$share"
  fi
  echo "command at $(cut -d" " -f1 /proc/uptime)" > /dev/console
  bash "$ctl/command" >"$ctl/stdout" 2>"$ctl/stderr" </dev/null
  echo $? > "$ctl/status.new"
  mv "$ctl/status.new" "$ctl/status"
  sync
  umount "$ctl" 2>/dev/null
  echo o > /proc/sysrq-trigger
  sleep 10
}

case "${1:-}" in
fetch) fetch ;;
run) shift; run "$@"; exit $? ;;
guest) guest ;;
*)
  echo "usage: $0 fetch | run [--timeout SECONDS] [--share DIR] [--see DIR]... -- COMMAND [ARGS...]" >&2
  exit 2
  ;;
esac
