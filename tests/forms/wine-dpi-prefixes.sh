#!/usr/bin/env bash
# Wine prefixes whose displays have other DPIs, for the window tests at
# those scales: PREFIX-<dpi>dpi for each DPI, made once and kept in the
# build folder, each with its Wine server running while the tests use it.
# The first is made by Wine; the others share its files through hard links
# and have registries of their own.
#   wine-dpi-prefixes.sh make PREFIX DPI...   (CTest fixture set-up)
#   wine-dpi-prefixes.sh end PREFIX DPI...    (CTest fixture clean-up)
set -eu
# shellcheck source=scripts/windows-env.sh
. "$(dirname "$0")/../../scripts/windows-env.sh"
action=$1 base=$2
shift 2
first=$base-$1dpi

if [ "$action" = end ]; then
  for dpi in "$@"; do
    WINEPREFIX=$base-${dpi}dpi wineserver -k 2>/dev/null || true
  done
  exit 0
fi

use_wine_prefix "$first"
if [ ! -f "$first/system.reg" ]; then
  make_wine_prefix
  # The server writes the registry out as it ends: then it can be copied.
  wineserver -k 2>/dev/null || true
fi
for dpi in "$@"; do
  prefix=$base-${dpi}dpi
  if [ ! -f "$prefix/system.reg" ]; then
    cp -al "$first" "$prefix"
    for registry in system.reg user.reg userdef.reg; do
      cp --remove-destination "$first/$registry" "$prefix/$registry"
    done
  fi
  use_wine_prefix "$prefix"
  wineserver -p >/dev/null 2>&1
  # The display's DPI, as the system's display settings keep it.
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # Unmanaged windows: no wait for a window manager that Xvfb has not.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
done
