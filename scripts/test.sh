#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs its tests.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
. scripts/suite.sh
run_suite "$build" --timeout 600 "$@"
