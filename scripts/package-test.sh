#!/usr/bin/env bash
# Builds and checks the Debian package (scripts/package-deb.sh), installs it
# on this machine as a user would, checks that the installed program starts
# and shows its main window under Xvfb, and removes the package again,
# also when a check fails. Needs root (or sudo).
set -eu
cd "$(dirname "$0")/.."
deb=$(scripts/package-deb.sh | tail -n 1)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
installed() { dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "install ok installed"; }
fail() {
  echo "package test: $*" >&2
  exit 1
}

# Removing the package at the end must not take away an installation the
# test did not make.
installed && fail "velmora is installed already; remove it first (apt-get remove velmora)"
remove() {
  if installed; then $sudo dpkg --purge velmora >/dev/null; fi
}
trap remove EXIT
trap 'exit 130' INT TERM

$sudo apt-get install -y -q -o DPkg::Lock::Timeout=300 "$(realpath "$deb")"

for path in /usr/bin/velmora /usr/share/applications/velmora.desktop \
  /usr/share/icons/hicolor/256x256/apps/velmora.png /usr/share/metainfo/org.velmora.velmora.metainfo.xml \
  /usr/share/doc/velmora/copyright /usr/share/man/man1/velmora.1.gz; do
  [ -f "$path" ] || fail "not installed: $path"
done

# The installed program, started by its name as the menu entry starts it,
# on a real X server: its window, titled Velmora, must appear.
scratch=$(mktemp -d)
cleanup_scratch() { rm -rf "$scratch"; }
trap 'cleanup_scratch; remove' EXIT
cat >"$scratch/check-window.sh" <<'CHECK'
#!/usr/bin/env bash
cd "$1"
velmora >velmora.log 2>&1 &
pid=$!
shown=no
for _ in $(seq 300); do
  if xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; then
    shown=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
xwininfo -root -tree | grep '"Velmora"' || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$shown" = yes ] || { echo "no Velmora window appeared; the program said:" >&2; cat velmora.log >&2; exit 1; }
CHECK
chmod +x "$scratch/check-window.sh"
env -u QT_QPA_PLATFORM PATH=/usr/bin:/bin xvfb-run -a -s "-screen 0 1024x768x24" "$scratch/check-window.sh" "$scratch" ||
  fail "the installed velmora did not show its window"
echo "package test: velmora started from the installed package and showed its window"

remove
installed && fail "the package is still installed after removal"
[ ! -e /usr/bin/velmora ] || fail "/usr/bin/velmora is left after removal"
echo "package test: removed again"
