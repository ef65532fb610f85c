#!/usr/bin/env bash
# Mounts and unmounts the suite's failing file system (tests/faults/
# failing_fs.cpp) for test programs that cannot mount it themselves, such
# as the Windows build's under Wine. The program is built with the host's
# compiler beside the mount point on first use.
#   scripts/failing-fs.sh mount DIR [OPTIONS...]   (DIR.pid holds its process id)
#   scripts/failing-fs.sh unmount DIR
set -eu
cd "$(dirname "$0")/.."
action=$1 dir=$2
shift 2
program="$(dirname "$dir")/velmora_failing_fs"
case $action in
mount)
  mkdir -p "$(dirname "$dir")"
  if [ ! -x "$program" ] || [ tests/faults/failing_fs.cpp -nt "$program" ]; then
    # Fixtures mount side by side: each builds into a file of its own and
    # moves it into place at once, so none runs a program still being written.
    # shellcheck disable=SC2046
    g++ -std=c++20 -O1 -o "$program.$$" tests/faults/failing_fs.cpp $(pkg-config --cflags --libs fuse3)
    mv -f "$program.$$" "$program"
  fi
  mkdir -p "$dir"
  "$program" "$@" "$dir" > "$dir.log" 2>&1 &
  echo $! > "$dir.pid"
  for _ in $(seq 500); do
    mountpoint -q "$dir" && exit 0
    kill -0 "$(cat "$dir.pid")" 2>/dev/null || break
    sleep 0.01
  done
  # Where it cannot be mounted (no FUSE, not root) the tests that need it
  # skip, finding no folder; under CI=true that fails the run.
  echo "failing-fs: $dir not mounted: $(cat "$dir.log")" >&2
  kill -KILL "$(cat "$dir.pid")" 2>/dev/null || true
  rm -f "$dir.pid"
  rmdir "$dir" 2>/dev/null || true
  [ "${CI:-}" != true ]
  ;;
unmount)
  [ -s "$dir.pid" ] || exit 0
  pid=$(cat "$dir.pid")
  # A call it holds is let go first; a process that outlives its unmount
  # is killed.
  kill -USR1 "$pid" 2>/dev/null || true
  umount "$dir" 2>/dev/null || umount -l "$dir" 2>/dev/null || true
  for _ in $(seq 500); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$dir.pid"
  ;;
esac
