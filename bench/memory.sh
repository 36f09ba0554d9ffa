#!/bin/bash
# Headless memory against the length of the run: the peak resident memory of whole autoplay
# matches of 3, 30 and 300 rounds, and of the menu left alone for a thousand and a million
# frames. A run's peak must not grow with its length.
#   bench/memory.sh [build directory, default build/release]
set -u
BUILD=${1:-build/release}
GAME=$BUILD/korvinelda
MATCH=$BUILD/bench/bench_long_match
for x in "$GAME" "$MATCH"; do [ -x "$x" ] || { echo "no $x (build the release preset first)" >&2; exit 1; }; done
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }
peak() {  # "seconds peak-KiB" of one run
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Elapsed/ {t=$2} /Maximum resident/ {m=$2} END {print t, m}'
}
printf '%-40s %12s %12s\n' "" "time" "peak (MiB)"
for rounds in 3 30 300; do
  read t kib < <(peak "$MATCH" "$rounds" 1)
  printf '%-40s %12s %12.1f\n' "autoplay match of $rounds rounds" "$t" "$(echo "$kib / 1024" | bc -l)"
done
for frames in 1000 1000000; do
  read t kib < <(peak "$GAME" --headless --seed 1 --screen menu --frames $frames)
  printf '%-40s %12s %12.1f\n' "menu left alone, $frames frames" "$t" "$(echo "$kib / 1024" | bc -l)"
done
