#!/usr/bin/env bash
# Installs the Debian packages Velmora needs to build, test and run.
# at-spi2-core and python3-pyatspi: the accessibility test reads the windows
# as a screen reader does, on a D-Bus session bus of its own (dbus-daemon);
# fonts-wqy-microhei: CJK characters (stream names) in the window tests and
# pictures, for Qt and for Wine, which both find it through fontconfig.
# The kernel tests (scripts/kernel-vm.sh): qemu without KVM, a static busybox
# and kmod/cpio/xz to make the machine's start from Debian's kernel package,
# and inside it the kernel's SMB client's and NFS server's tools and attr.
# libglib2.0-dev: GIO, through which the Qt backend reads back the locations
# GTK file managers drop (smb://, sftp://, …); gvfs, gvfs-daemons,
# gvfs-backends, gvfs-fuse, libglib2.0-bin (gio) and dbus-bin (dbus-send):
# the GVfs tests open the Samba test share as a file manager does.
# Runs apt-get only for what is missing (as root, or through sudo).
set -eu

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  ntfs-3g fuse3 util-linux
  fonts-liberation fonts-dejavu-extra
  xvfb xauth x11-apps imagemagick hyperfine time
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  dpkg-dev file lintian appstream xdotool x11-utils
  samba samba-vfs-modules smbclient
  at-spi2-core python3-pyatspi dbus-daemon fonts-wqy-microhei
  qemu-system-x86 busybox-static kmod cpio xz-utils cifs-utils nfs-kernel-server attr
  libmount-dev
  libglib2.0-dev libglib2.0-bin gvfs gvfs-daemons gvfs-backends gvfs-fuse dbus-bin procps
)
# The Windows build: MinGW-w64 cross-compiler, GoogleTest's sources, Wine with
# its fonts (Tahoma), and for driving the program from outside: Xvfb,
# xdotool, xwininfo (x11-utils); zip for the download.
if [ "${1:-}" = "--windows" ]; then
  shift
  packages+=(g++-mingw-w64-x86-64 googletest wine wine64 fonts-wine xvfb xdotool x11-utils zip)
fi
if [ "${1:-}" = "--extra" ]; then
  shift
  packages+=("$@")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another installation may hold the package lock: wait for it.
lock=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${lock[@]}" update -q
$sudo apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
