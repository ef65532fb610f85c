#!/usr/bin/env bash
# scripts/skip-summary.py on ctest's JUnit output: the skipped tests are
# counted and grouped by the reason each gave (googletest's message after
# "Skipped", or a script's last line), the commonest first; passed and
# failed tests count in the total only.
#   skip-summary-test.sh SOURCE_DIR
set -u
summary=$1/scripts/skip-summary.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# case NAME STATUS OUTPUT: one test case of the report.
case_xml() {
  local skipped=""
  [ "$2" = notrun ] && skipped='<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>'
  printf '<testcase name="%s" status="%s">%s<system-out>%s</system-out></testcase>\n' "$1" "$2" "$skipped" "$3"
}
gtest_skip() { printf 'x.cpp:3: Skipped\n%s\n[  SKIPPED ] A.b (0 ms)\n' "$1"; }
{
  echo '<testsuite tests="6">'
  case_xml a notrun "$(gtest_skip 'NTFS test volume missing: no FUSE')"
  case_xml b notrun "$(gtest_skip 'NTFS test volume missing: no FUSE')"
  case_xml c notrun "$(printf 'machine up\nkernel-vm: no kernel in /k')"
  case_xml d run "[  PASSED  ] 1 test."
  case_xml e fail "x.cpp:9: Failure"
  case_xml f notrun ""
  echo '</testsuite>'
} >"$work/some.xml"
echo '<testsuite tests="1"><testcase name="a" status="run"><system-out/></testcase></testsuite>' >"$work/none.xml"

failed=0
expect() { # FILE LINE
  local got
  got=$(python3 "$summary" "$1")
  if [ "$got" != "$2" ]; then
    printf 'FAILED on %s:\n  got      %s\n  expected %s\n' "$1" "$got" "$2"
    failed=1
  fi
}
expect "$work/some.xml" "Skipped: 4 of the 6 tests did not run (2 × NTFS test volume missing: no FUSE; 1 × kernel-vm: no kernel in /k; 1 × no reason given)."
expect "$work/none.xml" "Skipped: none of the 1 tests."
exit $failed
