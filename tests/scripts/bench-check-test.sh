#!/usr/bin/env bash
# scripts/bench.sh check against the benchmark programs the build defines:
# it passes as the suites are, and fails, naming the programs, when a suite
# is dropped from its list (which then names none of them).
#   bench-check-test.sh SOURCE_DIR
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/bench"
cp "$source/bench/CMakeLists.txt" "$work/bench/"

failed=0
# check SUITE_DROPPED STATUS MESSAGE: a copy of bench.sh whose list of
# suites lacks SUITE_DROPPED (none: "") gives STATUS and says MESSAGE.
check() {
  local dropped=$1 want_status=$2 want_message=$3
  sed "/^suites=/s/\\(\"\\| \\)$dropped\\b/\\1/" "$source/scripts/bench.sh" >"$work/scripts/bench.sh"
  chmod +x "$work/scripts/bench.sh"
  local message status
  message=$("$work/scripts/bench.sh" check 2>&1)
  status=$?
  if [ "$status" != "$want_status" ] || [ "$message" != "$want_message" ]; then
    echo "FAILED: without '$dropped': status $status, said '$message'; expected $want_status, '$want_message'"
    failed=1
  fi
}
check "" 0 ""
check export 1 "benchmark programs that no suite runs: export_bench"
check windows-startup 1 \
  "benchmark programs that no suite runs: startup_velmora_win startup_minimal_win32 startup_platform_win32"
check enumeration 1 "benchmark programs that no suite runs: enumeration_bench"
exit $failed
