#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer, UndefinedBehaviorSanitizer
# and leak detection in its own build folder and runs every test; any
# sanitizer report fails the run.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh
build=${SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
cmake --build "$build" -j2

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:exitcode=86
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Leaks inside the window system's libraries only; never the project's code.
# The options' parser splits at spaces and colons: the path is quoted.
export LSAN_OPTIONS="suppressions=\"$root/scripts/lsan-suppressions.txt\":print_suppressions=0"
. scripts/suite.sh
# The kernel tests run in a machine of their own, in the plain build only.
run_suite "$build" --timeout 600 -LE kernel "$@"
