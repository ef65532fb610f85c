#!/usr/bin/env bash
# Starts and stops a Samba server of the tests' own: smbd on 127.0.0.1 at a
# free unprivileged port, with its own configuration and state folders under
# DIR, guest access, and two shares on the scratch folder DIR/share that
# keep named streams in extended attributes:
#   typed    streams_xattr's default layout ("user.DosStream.<name>:$DATA")
#   untyped  streams_xattr:store_stream_type = no ("user.DosStream.<name>")
# and six for Mac clients, each on a folder of its own, DIR/mac-M-R, with
# vfs objects = catia fruit streams_xattr, fruit:metadata = M (netatalk,
# stream) and fruit:resource = R (file, xattr, stream):
#   mac-netatalk-file  ...  mac-stream-stream
#   samba-server.sh start DIR    (writes DIR/port and DIR/smbd.pid)
#   samba-server.sh stop DIR     (ends smbd and its helpers by process id)
# When smbd cannot start the reason goes to DIR.unavailable and the script
# still succeeds, unless CI=true, where it fails.
set -u

cmd=${1:-}
dir=${2:-}
[ -n "$dir" ] || { echo "usage: $0 start DIR | stop DIR" >&2; exit 2; }
reason_file="$dir.unavailable"

fail() {
  echo "$1" > "$reason_file"
  echo "samba-server: $1" >&2
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 0
}

port_taken() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

write_config() {
  local port=$1
  cat > "$dir/smb.conf" <<CONF
[global]
  server role = standalone server
  bind interfaces only = yes
  interfaces = 127.0.0.1
  smb ports = $port
  disable netbios = yes
  private dir = $dir/state/private
  lock directory = $dir/state/lock
  state directory = $dir/state/state
  cache directory = $dir/state/cache
  pid directory = $dir/state/pid
  ncalrpc dir = $dir/state/ncalrpc
  log file = $dir/state/log.%m
  log level = 1
  map to guest = Bad User
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
CONF
  share_section typed >> "$dir/smb.conf"
  share_section untyped "streams_xattr:store_stream_type = no" >> "$dir/smb.conf"
  for metadata in netatalk stream; do
    for resource in file xattr stream; do
      mac_share_section "$metadata" "$resource" >> "$dir/smb.conf"
    done
  done
}

# A share for Mac clients on a folder of its own, with fruit's settings.
mac_share_section() {
  local name="mac-$1-$2"
  printf '[%s]\n  path = %s\n  read only = no\n  guest ok = yes\n  force user = root\n' "$name" "$dir/$name"
  printf '  vfs objects = catia fruit streams_xattr\n  fruit:metadata = %s\n  fruit:resource = %s\n' "$1" "$2"
}

# A share of the scratch folder keeping streams in extended attributes.
share_section() {
  printf '[%s]\n  path = %s\n  read only = no\n  guest ok = yes\n  force user = root\n' "$1" "$dir/share"
  printf '  vfs objects = streams_xattr\n'
  [ -z "${2:-}" ] || printf '  %s\n' "$2"
}

# Starts smbd at `port`; succeeds once it answers there.
start_at() {
  local port=$1 pid
  write_config "$port"
  # A session of its own: smbd signals its whole process group when it ends.
  setsid smbd --foreground --no-process-group --debug-stdout -s "$dir/smb.conf" \
    </dev/null >"$dir/smbd.log" 2>&1 &
  pid=$!
  echo "$pid" > "$dir/smbd.pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    if smbclient "//127.0.0.1/typed" -p "$port" -N -c 'ls' >/dev/null 2>&1; then
      echo "$port" > "$dir/port"
      return 0
    fi
    sleep 0.1
  done
  stop_server
  return 1
}

# Ends smbd and the helpers it started, each by its process id.
stop_server() {
  local pid children
  [ -s "$dir/smbd.pid" ] || return 0
  pid=$(cat "$dir/smbd.pid")
  rm -f "$dir/smbd.pid" "$dir/port"
  kill -0 "$pid" 2>/dev/null || return 0
  children=$(pgrep -P "$pid" || true)
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  for child in $children; do
    kill "$child" 2>/dev/null || true
  done
}

case "$cmd" in
start)
  rm -f "$reason_file"
  mkdir -p "$dir"
  stop_server # one left by a run that was killed
  [ "$(id -u)" -eq 0 ] || fail "smbd needs root here (running as $(id -un))"
  command -v smbd >/dev/null || fail "smbd is not installed (scripts/deps.sh installs samba)"
  command -v smbclient >/dev/null || fail "smbclient is not installed (scripts/deps.sh installs it)"
  ls /usr/lib/*/samba/vfs/streams_xattr.so >/dev/null 2>&1 \
    || fail "Samba's streams_xattr module is missing (scripts/deps.sh installs samba-vfs-modules)"
  ls /usr/lib/*/samba/vfs/fruit.so /usr/lib/*/samba/vfs/catia.so >/dev/null 2>&1 \
    || fail "Samba's fruit and catia modules are missing (scripts/deps.sh installs samba-vfs-modules)"
  rm -rf "$dir/state"
  mkdir -p "$dir/share" "$dir"/mac-{netatalk,stream}-{file,xattr,stream} "$dir"/state/{private,lock,state,cache,pid,ncalrpc}
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    port_taken "$port" && continue
    start_at "$port" && exit 0
  done
  fail "smbd did not start: $(tail -n 3 "$dir/smbd.log" 2>/dev/null | tr '\n' ' ')"
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: $0 start DIR | stop DIR" >&2
  exit 2
  ;;
esac
