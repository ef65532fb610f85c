#!/usr/bin/env bash
# The test machine itself (scripts/kernel-vm.sh run), one case a call:
#   kernel-vm-test.sh SOURCE BUILD seen
#       From a checkout and build folder reached under /tmp through a path
#       that holds a space, ', $ and a non-ASCII letter (links of the
#       test's own), run-in-guest.sh runs kernel_mounts_test with a
#       GTEST_FILTER and CI=true: the machine sees the checkout, the build
#       folder and the kernel there, loads the kernel's modules from there
#       and makes its mounts, and the filter reaches the program, which
#       passes the filtered cases (none skipped), as root and as the user,
#       and runs no others.
#   kernel-vm-test.sh SOURCE BUILD late
#       A machine that does not stop in time fails the run.
#   kernel-vm-test.sh SOURCE BUILD cut-short
#       A machine that stops before its command ended fails the run.
# Exits 77 (skipped) without a kernel, unless CI=true.
set -u
source=$1 build=$2 case=$3
kdir=$build/kernel
if [ ! -e "$kdir/ready" ]; then
  echo "no kernel in $kdir: $(cat "$kdir/unavailable" 2>/dev/null)"
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi
work=$(mktemp -d /tmp/kernel-vm-test.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  echo "--- output:"
  cat "$work/out" "$work/err"
  exit 1
}

# vm [kernel-vm.sh run options...] -- COMMAND...: output in out and err.
vm() {
  VELMORA_KERNEL_DIR=$kdir "$source/scripts/kernel-vm.sh" run "$@" >"$work/out" 2>"$work/err"
}

# The number of cases each run of the program ran ("[==========] 8 tests
# from 1 test suite ran."), one line a run.
cases_run() {
  sed -n -E 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$1"
}

case_seen() {
  local odd="$work/it's \$x ñ"
  mkdir "$odd"
  ln -s "$source" "$odd/source"
  ln -s "$build" "$odd/build"
  local program="$odd/build/tests/kernel/kernel_mounts_test" filter='Versions/NfsMount.*'
  local listed all
  listed=$(GTEST_FILTER=$filter "$program" --gtest_list_tests 2>/dev/null | grep -c '^  ')
  all=$("$program" --gtest_list_tests 2>/dev/null | grep -c '^  ')
  [ "$listed" -gt 0 ] && [ "$listed" -lt "$all" ] || fail "the filter $filter lists $listed of $all cases"
  # The machine, its kernel and the program, all reached through the links.
  source="$odd/source" kdir="$odd/build/kernel"
  (cd "$odd/build/tests/kernel" &&
    CI=true GTEST_FILTER=$filter vm --timeout 600 --see "$odd/build" -- \
      bash "$odd/source/tests/kernel/run-in-guest.sh" "$program")
  local status=$?
  [ "$status" -eq 0 ] || fail "the run ended with $status"
  local runs
  runs=$(cases_run "$work/out" | tr '\n' ' ')
  [ "$runs" = "$listed $listed " ] || fail "cases run: '$runs'; expected $listed as root and $listed as the user"
}

case_late() {
  vm --timeout 3 -- sleep 600
  local status=$?
  [ "$status" -ne 0 ] || fail "a machine ended after its time exited 0"
  grep -q "did not stop within 3 s" "$work/err" || fail "no word of the time running out"
}

case_cut_short() {
  vm --timeout 600 -- bash -c 'echo o > /proc/sysrq-trigger; sleep 60'
  local status=$?
  [ "$status" -ne 0 ] || fail "a machine that stopped mid-command exited 0"
  grep -q "stopped before the command ended" "$work/err" || fail "no word of the command cut short"
}

case $case in
seen) case_seen ;;
late) case_late ;;
cut-short) case_cut_short ;;
*) echo "usage: $0 SOURCE BUILD seen|late|cut-short" >&2; exit 2 ;;
esac
echo "passed: $case"
