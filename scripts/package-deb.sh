#!/usr/bin/env bash
# Builds the Debian package of Velmora in the build folder and checks it:
# its AppStream metadata with appstreamcli, the package with lintian (any
# error fails). The last line of output is the package's path.
#   scripts/package-deb.sh        (BUILD_DIR: build folder, default build)
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velmora velmora_package_files
(cd "$build" && cpack -G DEB >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/velmora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "cpack made no $deb" >&2; exit 1; }

appstreamcli validate --no-net packaging/*.metainfo.xml >&2
# Any error fails; warnings and notes are shown. Notes left: the binary keeps
# the compiler's .comment section (cpack strips like `install -s`) and is
# built with the project's flags, not dpkg-buildflags' hardening ones
# (bindnow, fortified functions).
lintian --fail-on error --display-info "$deb" >&2
echo "$deb"
