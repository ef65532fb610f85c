#!/usr/bin/env bash
# Exports a 1 GiB stream through the progress dialog (offscreen) and
# compares its throughput with dd bs=4096 conv=fsync (which, as the export
# does, has the volume take every byte before it ends) and cp reading the
# same stream path into the same folder, then its peak memory with the export of a
# 1 MiB stream. The three copies take turns, round after round, so that
# each round compares runs made under the same load. A busy machine only
# adds time, so the ratio of the fastest runs is the one judged; the
# medians, and the ratios round by round, show how much the machine
# disturbed the run. Runs on its own scratch NTFS volume.
#   scripts/bench.sh export [ROUNDS]
set -eu
cd "$(dirname "$0")/.."
rounds=${1:-5}

# scripts/bench.sh has built export_bench.
build=$(realpath -m "${BENCH_BUILD_DIR:-build-bench}")
exporter="$build/bench/export_bench"

volume="$build/export-ntfs"
CI=true scripts/ntfs-volume.sh mount "$volume.img" "$volume" 3G
times=$(mktemp -d)
trap 'scripts/ntfs-volume.sh unmount "$volume"; rm -rf "$times"' EXIT

big=1073741824
small=1048576
make_stream() { # FILE SIZE: FILE:data holds SIZE random bytes
  if [ "$(stat -c %s "$1:data" 2>/dev/null || echo -1)" != "$2" ]; then
    : > "$1"
    head -c "$2" /dev/urandom > "$1:data"
  fi
}
make_stream "$volume/big.bin" $big
make_stream "$volume/small.bin" $small
source="$volume/big.bin:data"
target="$volume/saved.bin"
export QT_QPA_PLATFORM=offscreen

# The export must be exact before it is timed; this also brings the source
# into the cache, where it stays for every copy.
"$exporter" "$source:\$DATA" "$target" $big
cmp "$source" "$target"

for round in $(seq "$rounds"); do
  hyperfine --style none --runs 1 --export-csv "$times/$round.csv" \
    --prepare "rm -f '$target'; sync" \
    -n export "'$exporter' '$source:\$DATA' '$target' $big" \
    -n dd "dd if='$source' of='$target' bs=4096 conv=fsync status=none" \
    -n cp "cp '$source' '$target'"
done

# stat NAME: the fastest and the median time of NAME over the rounds
stat() { awk -F, -v n="$1" '$1 == n { print $2 }' "$times"/*.csv | sort -g |
  awk '{ v[NR] = $1 } END { print v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# cpu NAME: the median CPU time (user and system) of NAME over the rounds
cpu() { awk -F, -v n="$1" '$1 == n { print $5 + $6 }' "$times"/*.csv | sort -g |
  awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# pairs BASE: BASE's time / the export's, round by round, as
# "median lowest highest"
pairs() { for f in "$times"/*.csv; do
    awk -F, -v b="$1" '$1 == "export" { e = $2 } $1 == b { t = $2 } END { print t / e }' "$f"
  done | sort -g | awk '{ v[NR] = $1 }
    END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'; }

peak_kib() { # SOURCE SIZE: the largest resident set of three exports
  local most=0 kib
  for _ in 1 2 3; do
    kib=$(/usr/bin/time -v "$exporter" "$1:\$DATA" "$target" "$2" 2>&1 >/dev/null |
      awk -F': ' '/Maximum resident set size/ { print $2 }')
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
peak_big=$(peak_kib "$source" $big)
peak_small=$(peak_kib "$volume/small.bin:data" $small)

read -r e_fast e_median <<< "$(stat export)"
read -r d_fast d_median <<< "$(stat dd)"
read -r c_fast c_median <<< "$(stat cp)"
read -r d_pair d_low d_high <<< "$(pairs dd)"
read -r c_pair c_low c_high <<< "$(pairs cp)"
awk -v ecpu="$(cpu export)" -v dcpu="$(cpu dd)" -v ef="$e_fast" -v em="$e_median" -v df="$d_fast" -v dm="$d_median" -v cf="$c_fast" -v cm="$c_median" \
    -v dp="$d_pair" -v dl="$d_low" -v dh="$d_high" -v cp="$c_pair" -v cl="$c_low" -v ch="$c_high" \
    -v rounds="$rounds" -v bytes=$big -v pb="$peak_big" -v ps="$peak_small" 'BEGIN {
  mib = bytes / 1048576
  printf "%d rounds; fastest: export %.1f MiB/s, dd bs=4096 conv=fsync %.1f MiB/s, cp %.1f MiB/s\n", \
    rounds, mib / ef, mib / df, mib / cf
  printf "export throughput / dd: fastest %.2f, median %.2f, rounds %.2f (median) from %.2f to %.2f (goal >= 0.90: %s)\n", \
    df / ef, dm / em, dp, dl, dh, (df / ef >= 0.9 ? "met" : "MISSED")
  printf "CPU time (user and system), medians: export %.2f s, dd %.2f s, export / dd %.2f\n", \
    ecpu, dcpu, ecpu / dcpu
  printf "export throughput / cp: fastest %.2f, median %.2f, rounds %.2f (median) from %.2f to %.2f\n", \
    cf / ef, cm / em, cp, cl, ch
  printf "peak memory: 1 GiB %d KiB, 1 MiB %d KiB, difference %d KiB (goal <= 2048: %s)\n", \
    pb, ps, pb - ps, (pb - ps <= 2048 ? "met" : "MISSED")
}'
