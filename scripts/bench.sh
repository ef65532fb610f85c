#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs one suite on its own scratch NTFS
# volume, which is unmounted again afterwards.
#   scripts/bench.sh enumeration [Google Benchmark options]
set -eu
cd "$(dirname "$0")/.."
suite=${1:-}
case "$suite" in
enumeration) ;;
*)
  echo "usage: $0 enumeration [benchmark options]" >&2
  exit 2
  ;;
esac
shift

scripts/deps.sh
build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=OFF -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target "${suite}_bench"

volume="$(pwd)/$build/bench-ntfs"
rm -f "$volume.unavailable"
CI=true scripts/ntfs-volume.sh mount "$volume.img" "$volume" 512M
trap 'scripts/ntfs-volume.sh unmount "$volume"' EXIT
VELMORA_BENCH_DIR="$volume" "$build/bench/${suite}_bench" --benchmark_enable_random_interleaving=true "$@"
