# shellcheck shell=bash
# Sourced by the scripts that run a test suite: how a suite is run, said
# once.

# Runs the suite of the build folder $1 on every core (CTEST_PARALLEL_LEVEL,
# when set, caps the jobs), then its window and fault tests once more,
# which keeps flakes out; further arguments go to both runs of ctest. Ends
# with one line that says how many tests of the whole run were skipped and
# why, so that a run that could not set up its volume, server or machine
# does not pass for a full one.
run_suite() {
  local build=$1
  shift
  local jobs status results
  jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
  results="$(cd "$build" && pwd)/Testing/suite-results.xml"
  rm -f "$results"
  status=0
  (cd "$build" &&
    ctest --output-on-failure -j"$jobs" --output-junit "$results" "$@" &&
    ctest --output-on-failure -j"$jobs" -L 'window|faults' "$@") || status=$?
  [ ! -s "$results" ] || python3 "$(dirname "${BASH_SOURCE[0]}")/skip-summary.py" "$results"
  return "$status"
}
