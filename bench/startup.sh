#!/bin/bash
# Start-up: the time from launch to the first drawn frame, and the peak memory, headless
# (the game's own cost, no display) and of a battle's first frame.
#   bench/startup.sh [path/to/korvinelda]
set -u
GAME=${1:-./build/release/korvinelda}
[ -x "$GAME" ] || { echo "no game at $GAME (build the release preset first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }
best() {  # the best of five runs: "seconds KiB"
  for i in 1 2 3 4 5; do /usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1; done | sort -n | head -1
}
printf '%-34s %12s %12s\n' "" "seconds" "peak (MiB)"
for screen in startup room_game; do
  read s kib < <(best "$GAME" --headless --seed 1 --screen $screen --frames 1)
  printf '%-34s %12.3f %12.1f\n' "first frame of $screen, headless" "$s" "$(echo "$kib / 1024" | bc -l)"
done
