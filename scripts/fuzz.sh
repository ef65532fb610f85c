#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (with ASan and UBSan) and
# runs each for a bounded time, starting from its seed corpus in
# fuzz/corpus/<target>/. A crash, leak, hang or broken invariant fails the
# run; the input that caused it lands in <build>/findings/<target>/.
#   FUZZ_SECONDS  time per target (default 45)
#   scripts/fuzz.sh [TARGET...]
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-45}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_GUI=OFF -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j2

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
summary=""
for target in "${targets[@]}"; do
  program="$build/fuzz/$target"
  [ -x "$program" ] || { echo "fuzz: no program $program" >&2; status=1; continue; }
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  log="$build/$target.log"
  echo "== $target: ${seconds}s"
  rc=0
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  summary+=$(printf '%-20s %12s executions  %3s findings  exit %s' "$target" "${runs:-?}" "$found" "$rc")$'\n'
  if [ "$rc" -ne 0 ]; then
    status=1
    tail -40 "$log" >&2
  fi
done
printf '\n%s' "$summary"
exit $status
