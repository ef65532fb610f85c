#!/usr/bin/env bash
# scripts/wine-run.sh with stand-in test programs, started by a stand-in
# for Wine: a program that ended without writing a word (Wine failed before
# it started) is started once more; one that wrote and then failed, or
# passed, never is. Output, exit code and arguments are the program's.
#   wine-run-test.sh SOURCE_DIR
set -u
runner=$1/scripts/wine-run.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#!/bin/sh\nexec "$@"\n' >"$work/wine"
chmod +x "$work/wine"

failed=0
# check NAME BODY STATUS STARTS OUTPUT: runs a program whose shell BODY
# knows in $starts how often it has been started, this start included, and
# compares the runner's exit code, the program's starts and what the
# runner wrote to its standard output.
check() {
  local name=$1 body=$2 want_status=$3 want_starts=$4 want_output=$5
  local program=$work/$name.exe starts=$work/$name.starts
  : >"$starts"
  printf '#!/usr/bin/env bash\necho >>%q\nstarts=$(wc -l <%q)\n%s\n' "$starts" "$starts" "$body" >"$program"
  chmod +x "$program"
  local output status
  output=$(VELMORA_WINE_STAND_IN=$work/wine "$runner" "$program" first "second word" 2>"$work/$name.err")
  status=$?
  local started got
  started=$(wc -l <"$starts")
  got="status $status, started $started times, output '$output'"
  local want="status $want_status, started $want_starts times, output '$want_output'"
  if [ "$got" != "$want" ]; then
    echo "FAILED $name: $got; expected $want"
    failed=1
  fi
  # Each second start is told of, on the standard error.
  local notes
  notes=$(grep -c "starting it once more" "$work/$name.err")
  if [ "$notes" -ne $((want_starts - 1)) ]; then
    echo "FAILED $name: $notes notes of a second start"
    failed=1
  fi
}

check silent-then-passes 'if [ "$starts" -eq 1 ]; then exit 3; fi; echo "[==========] $1|$2"' \
  0 2 "[==========] first|second word"
check silent-then-fails-after-writing '[ "$starts" -eq 1 ] && exit 3; echo "[ RUN      ] t"; exit 1' \
  1 2 "[ RUN      ] t"
check silent-twice 'exit 3' 3 2 ""
check writes-then-fails 'echo "[ RUN      ] flaky"; exit 1' 1 1 "[ RUN      ] flaky"
check writes-then-crashes 'echo "[ RUN      ] crash"; kill -SEGV $$' 139 1 "[ RUN      ] crash"
check passes 'echo "[  PASSED  ] $#"' 0 1 "[  PASSED  ] 2"
[ $failed -eq 0 ] && echo ok
exit $failed
