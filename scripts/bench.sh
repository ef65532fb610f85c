#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs one suite; the suites that touch
# files do so on their own scratch NTFS volume, unmounted again afterwards.
#   scripts/bench.sh enumeration [Google Benchmark options]
#   scripts/bench.sh testdata [Google Benchmark options]
#   scripts/bench.sh drop [Google Benchmark options]
#   scripts/bench.sh samba [Google Benchmark options]   (on a tmpfs of its own)
#   scripts/bench.sh ntfs-attributes [Google Benchmark options]
#                    (on a volume of its own, mounted with ntfs-3g's defaults)
#   scripts/bench.sh mounts [Google Benchmark options]
#                    (both attribute suites again with 2,000 extra mounts
#                    in a private mount namespace; needs root)
#   scripts/bench.sh smb-share [Google Benchmark options]
#                    (inside the test machine: a share mounted by the
#                    kernel's SMB client)
#   scripts/bench.sh startup
#   scripts/bench.sh export [ROUNDS]
#   scripts/bench.sh windows-startup [RUNS [DPI...]]
#   scripts/bench.sh build    (builds every suite's programs, runs nothing)
#   scripts/bench.sh check    (only checks that a suite runs each benchmark program)
set -eu
cd "$(dirname "$0")/.."
suites="enumeration testdata drop samba ntfs-attributes mounts smb-share startup export windows-startup"
suite=${1:-}
case " $suites build check " in
*" $suite "*) shift ;;
*)
  echo "usage: $0 ${suites// /|}|build|check [options]" >&2
  exit 2
  ;;
esac

# The programs a suite runs: Linux ones from a Release build of their own,
# the Windows ones from the MinGW-w64 build.
linux_targets() {
  case $1 in
  enumeration | testdata | drop | samba) echo "${1}_bench" ;;
  ntfs-attributes) echo ntfs_attributes_bench ;;
  mounts) echo samba_bench ntfs_attributes_bench ;;
  smb-share) echo share_bench ;;
  startup) echo startup_velmora startup_minimal_qt ;;
  export) echo export_bench ;;
  esac
}
windows_targets() {
  [ "$1" != windows-startup ] || echo startup_velmora_win startup_minimal_win32 startup_platform_win32 velmora_zip
}

# An absolute path, so that BENCH_BUILD_DIR may be given either way.
build=$(realpath -m "${BENCH_BUILD_DIR:-build-bench}")
build_linux() { # TARGET...
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
  cmake --build "$build" --target "$@"
}
build_windows() { # TARGET...
  scripts/deps.sh --windows
  (
    . scripts/windows-env.sh
    windows_build=$(realpath -m "${WINDOWS_BUILD_DIR:-build-windows}")
    [ -f "$windows_build/CMakeCache.txt" ] || configure_windows_build "$windows_build" >/dev/null
    cmake --build "$windows_build" --target "$@"
  )
}

# Every benchmark program the build defines (bench/CMakeLists.txt) must be
# run by a suite: a suite dropped from the list above, or a program from a
# suite, fails here instead of going missing unseen.
check_every_program_has_a_suite() {
  local named=" " missing=() each program
  for each in $suites; do
    named+="$(linux_targets "$each") $(windows_targets "$each") "
  done
  for program in $(sed -n 's/^ *add_executable(\([A-Za-z0-9_]*\).*/\1/p' bench/CMakeLists.txt); do
    case "$named" in
    *" $program "*) ;;
    *) missing+=("$program") ;;
    esac
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "benchmark programs that no suite runs: ${missing[*]}" >&2
    return 1
  fi
}

if [ "$suite" = check ]; then
  check_every_program_has_a_suite
  exit
fi

if [ "$suite" = build ]; then
  check_every_program_has_a_suite
  # Every program a suite names.
  linux=() windows=()
  for each in $suites; do
    read -ra more <<<"$(linux_targets "$each")" && linux+=("${more[@]}")
    read -ra more <<<"$(windows_targets "$each")" && windows+=("${more[@]}")
  done
  build_linux "${linux[@]}"
  build_windows "${windows[@]}"
  exit 0
fi

read -ra targets <<<"$(linux_targets "$suite") $(windows_targets "$suite")"
if [ "$suite" = windows-startup ]; then
  build_windows "${targets[@]}"
  exec bench/windows-startup.sh "$@"
fi
build_linux "${targets[@]}"
if [ "$suite" = export ]; then
  exec bench/export.sh "$@"
fi

if [ "$suite" = startup ]; then
  # From process start to the main window up, against a minimal Qt program
  # showing a window of the same size; both drawn off screen.
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
  csv="$build/startup.csv"
  hyperfine -N --warmup 5 --runs 40 --export-csv "$csv" \
    -n minimal-qt "$build/bench/startup_minimal_qt" -n velmora "$build/bench/startup_velmora"
  awk -F, 'NR > 1 { median[$1] = $4; fastest[$1] = $7; cpu[$1] = $5 + $6 }
    END {
      f = fastest["velmora"] / fastest["minimal-qt"]; m = median["velmora"] / median["minimal-qt"]
      c = cpu["velmora"] / cpu["minimal-qt"]
      printf "\nRatio velmora / minimal Qt program: fastest %.3f  median %.3f  CPU time %.3f  (goal <= 1.20: %s)\n",
        f, m, c, (f <= 1.2 ? "met" : "MISSED")
    }' "$csv"
  if command -v valgrind >/dev/null; then
    # Instructions executed: the same count on every run, whatever else the
    # machine is doing.
    for program in startup_minimal_qt startup_velmora; do
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/bench/$program" 2>&1 |
        awk -v p="$program" '/Collected/ { print p, $NF }'
    done | awk '{ n[$1] = $2 } END {
      printf "Instructions velmora / minimal Qt program: %.3f (%d / %d)\n",
        n["startup_velmora"] / n["startup_minimal_qt"], n["startup_velmora"], n["startup_minimal_qt"] }'
  fi
  exit 0
fi

# Streams in Samba's attributes: ext4 holds about 4 KB of them a file, a
# tmpfs holds 1,000 streams.
run_samba() { # [Google Benchmark options]
  local folder="$build/bench-attributes"
  mkdir -p "$folder"
  mountpoint -q "$folder" || mount -t tmpfs -o size=64m velmora-bench "$folder"
  VELMORA_BENCH_DIR="$folder" "$build/bench/samba_bench" --benchmark_enable_random_interleaving=true "$@" || {
    umount "$folder"
    return 1
  }
  umount "$folder"
}

# Named streams as ntfs-3g gives them by default: user.* attributes.
run_ntfs_attributes() { # [Google Benchmark options]
  local volume="$build/bench-ntfs-attributes" status=0
  rm -f "$volume.unavailable"
  CI=true NTFS_OPTIONS="" scripts/ntfs-volume.sh mount "$volume.img" "$volume" 64M
  VELMORA_BENCH_DIR="$volume" "$build/bench/ntfs_attributes_bench" --benchmark_enable_random_interleaving=true "$@" ||
    status=$?
  scripts/ntfs-volume.sh unmount "$volume"
  return $status
}

if [ "$suite" = samba ]; then
  run_samba "$@"
  exit
fi

if [ "$suite" = ntfs-attributes ]; then
  run_ntfs_attributes "$@"
  exit
fi

if [ "$suite" = mounts ]; then
  # Each program measures its walks as the machine is, then enters a mount
  # namespace of its own, adds the mounts there and measures them again.
  export VELMORA_BENCH_MOUNTS=${VELMORA_BENCH_MOUNTS:-2000}
  run_samba "$@"
  run_ntfs_attributes "$@"
  exit
fi

if [ "$suite" = smb-share ]; then
  # The kernel's SMB client, in a real kernel booted under qemu.
  scripts/kernel-vm.sh fetch
  exec scripts/kernel-vm.sh run --timeout 560 --see "$build" -- bench/smb-share.sh "$build" --benchmark_enable_random_interleaving=true "$@"
fi

volume="$build/bench-ntfs"
rm -f "$volume.unavailable"
CI=true scripts/ntfs-volume.sh mount "$volume.img" "$volume" 512M
trap 'scripts/ntfs-volume.sh unmount "$volume"' EXIT
VELMORA_BENCH_DIR="$volume" "$build/bench/${suite}_bench" --benchmark_enable_random_interleaving=true "$@"
