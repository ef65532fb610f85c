#!/usr/bin/env bash
# Starts and stops a desktop's file-manager connection of the tests' own: a
# D-Bus session bus on a private socket (nothing started on demand), gvfsd,
# gvfsd-fuse showing its connections as local folders under DIR/run/gvfs,
# and the Samba test server's share "typed" opened through gvfsd-smb as a
# GTK file manager opens smb://127.0.0.1:PORT/typed; beside it GVfs's
# local test location (localtest:///), a GVfs location that is no share.
#   gvfs-session.sh start DIR SAMBA_DIR   (writes DIR/uri, DIR/folder,
#                                          DIR/localtest, DIR/samba,
#                                          DIR/bus-address)
#   gvfs-session.sh stop DIR              (ends what it started by process id)
# With --no-fuse after start, no gvfsd-fuse runs: the share is open but has
# no local folder. The session's programs reach it with
#   DBUS_SESSION_BUS_ADDRESS=$(cat DIR/bus-address) XDG_RUNTIME_DIR=DIR/run
# When it cannot start the reason goes to DIR.unavailable and the script
# still succeeds, unless CI=true, where it fails.
set -u

cmd=${1:-}
fuse=yes
if [ "${2:-}" = "--no-fuse" ]; then fuse=no; shift; fi
dir=${2:-}
samba=${3:-}
[ -n "$dir" ] || { echo "usage: $0 start [--no-fuse] DIR SAMBA_DIR | stop DIR" >&2; exit 2; }
reason_file="$dir.unavailable"
run=$dir/run

fail() {
  echo "$1" > "$reason_file"
  echo "gvfs-session: $1" >&2
  stop_session
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 0
}

# The bus's address: a D-Bus address takes bytes outside [-0-9A-Za-z_/.*]
# only as %XX, so the folder's path may hold any.
bus_address() {
  local path=$run/bus escaped="" i c LC_ALL=C
  for ((i = 0; i < ${#path}; i++)); do
    c=${path:i:1}
    case $c in
    [-0-9A-Za-z_/.*]) escaped+=$c ;;
    *) escaped+=$(printf '%%%02X' "'$c") ;;
    esac
  done
  echo "unix:path=$escaped"
}

session_env() {
  export DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$run"
  DBUS_SESSION_BUS_ADDRESS=$(bus_address)
  # No remote volume monitors: the bus starts nothing on demand.
  export GIO_USE_VOLUME_MONITOR=unix
}

# A session bus that starts no service on demand: every daemon on it is
# one this script started.
write_bus_config() {
  cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$(bus_address)</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

wait_for() { # TENTHS COMMAND...
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# gvfsd owns its name: only then do gvfsd-fuse and gio find it.
gvfsd_ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.gtk.vfs.Daemon 2>/dev/null | grep -q 'boolean true'
}

fuse_mounted() { [ "$(findmnt -n -o FSTYPE --mountpoint "$run/gvfs" 2>/dev/null)" = fuse.gvfsd-fuse ]; }

start_daemon() { # NAME COMMAND...: in the background, its pid in DIR/NAME.pid
  local name=$1; shift
  "$@" </dev/null >"$dir/$name.log" 2>&1 &
  echo $! > "$dir/$name.pid"
}

# Running, not merely waiting to be reaped by whoever adopted it.
alive() { [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

end_pid() { # PIDFILE: ends the process (and the children it started)
  local pid children
  [ -s "$1" ] || return 0
  pid=$(cat "$1"); rm -f "$1"
  alive "$pid" || return 0
  children=$(pgrep -P "$pid" || true)
  kill "$pid" 2>/dev/null
  for child in $children; do kill "$child" 2>/dev/null || true; done
  for _ in $(seq 50); do
    alive "$pid" || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

stop_session() {
  rm -f "$dir/uri" "$dir/folder" "$dir/localtest" "$dir/samba" "$dir/bus-address"
  [ -d "$run" ] || return 0
  session_env
  if [ -s "$dir/gvfsd.pid" ] && [ -s "$dir/share-uri" ]; then
    timeout 10 gio mount -u "$(cat "$dir/share-uri")" >/dev/null 2>&1 || true
    timeout 10 gio mount -u localtest:/// >/dev/null 2>&1 || true
  fi
  end_pid "$dir/gvfsd-fuse.pid"
  fuse_mounted && fusermount3 -u -z "$run/gvfs" 2>/dev/null
  end_pid "$dir/gvfsd.pid"
  end_pid "$dir/bus.pid"
  rm -f "$dir/share-uri"
}

start_session() {
  local port uri folder
  port=$(cat "$samba/port" 2>/dev/null) || fail "the Samba test server is not running"
  for program in dbus-daemon /usr/libexec/gvfsd /usr/libexec/gvfsd-smb gio; do
    command -v "$program" >/dev/null ||
      fail "$program is missing (scripts/deps.sh installs dbus-daemon, gvfs, gvfs-daemons and gvfs-backends)"
  done
  if [ $fuse = yes ]; then
    [ -x /usr/libexec/gvfsd-fuse ] || fail "gvfsd-fuse is missing (scripts/deps.sh installs gvfs-fuse)"
    [ -c /dev/fuse ] || fail "no /dev/fuse: gvfsd-fuse cannot show the share as a folder"
  fi
  mkdir -p "$run" && chmod 700 "$run"
  session_env
  write_bus_config
  start_daemon bus dbus-daemon --config-file="$dir/bus.conf" --nofork
  wait_for 50 test -S "$run/bus" || fail "the session bus did not start: $(tail -n 2 "$dir/bus.log")"
  start_daemon gvfsd /usr/libexec/gvfsd --no-fuse
  wait_for 100 gvfsd_ready || fail "gvfsd did not start: $(tail -n 2 "$dir/gvfsd.log")"
  if [ $fuse = yes ]; then
    mkdir -p "$run/gvfs"
    start_daemon gvfsd-fuse /usr/libexec/gvfsd-fuse "$run/gvfs" -f
    wait_for 100 fuse_mounted || fail "gvfsd-fuse did not mount $run/gvfs: $(tail -n 2 "$dir/gvfsd-fuse.log")"
  fi
  uri="smb://127.0.0.1:$port/typed"
  echo "$uri" > "$dir/share-uri"
  wait_for 20 timeout 30 gio mount -a "$uri" >"$dir/mount.log" 2>&1 ||
    fail "gio mount $uri failed: $(grep -v WARNING "$dir/mount.log" | tail -n 2)"
  folder="$run/gvfs/smb-share:port=$port,server=127.0.0.1,share=typed"
  if [ $fuse = yes ]; then
    wait_for 100 test -d "$folder" || fail "the share's folder $folder did not appear"
  fi
  if [ $fuse = yes ]; then
    timeout 30 gio mount localtest:/// >>"$dir/mount.log" 2>&1 || fail "gio mount localtest:/// failed"
    wait_for 100 test -d "$run/gvfs/localtest:" || fail "the local test location's folder did not appear"
    echo "$run/gvfs/localtest:" > "$dir/localtest"
  fi
  bus_address > "$dir/bus-address"
  echo "$folder" > "$dir/folder"
  echo "$samba" > "$dir/samba"
  echo "$uri" > "$dir/uri"
}

case "$cmd" in
start)
  rm -f "$reason_file"
  [ -n "$samba" ] || { echo "usage: $0 start [--no-fuse] DIR SAMBA_DIR" >&2; exit 2; }
  mkdir -p "$dir"
  stop_session # one left by a run that was killed
  start_session
  ;;
stop)
  stop_session
  ;;
*)
  echo "usage: $0 start [--no-fuse] DIR SAMBA_DIR | stop DIR" >&2
  exit 2
  ;;
esac
