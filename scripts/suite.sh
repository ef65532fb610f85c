# Sourced by the scripts that run a test suite: how a suite is run, said
# once.

# Runs the suite of the build folder $1 on every core (CTEST_PARALLEL_LEVEL,
# when set, caps the jobs), then its window and fault tests once more,
# which keeps flakes out; further arguments go to both runs of ctest.
run_suite() {
  local build=$1
  shift
  local jobs
  jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
  (cd "$build" &&
    ctest --output-on-failure -j"$jobs" "$@" &&
    ctest --output-on-failure -j"$jobs" -L 'window|faults' "$@")
}
