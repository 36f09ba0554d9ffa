#!/bin/bash
# Continuing an interrupted match: the time a window takes to catch a kept match up, at
# full speed, to the frame it stood at (SDL's dummy video driver, so no display is needed),
# and the size of what was kept. The match is a whole autoplay match of ROUNDS rounds,
# recorded headless and kept as a player's match would be.
#   bench/continue.sh [path/to/korvinelda] [ROUNDS]
set -u
GAME=${1:-./build/release/korvinelda}
ROUNDS=${2:-10}
[ -x "$GAME" ] || { echo "no game at $GAME (build the release preset first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (apt-get install time)" >&2; exit 1; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/state/korvinelda"
"$GAME" --headless --autoplay --rounds "$ROUNDS" --seed 4 --record "$home/match.krec" >/dev/null
frames=$(sed -n 's/^end //p' "$home/match.krec")
printf 'kept match: %s rounds, %s frames, %s bytes\n' "$ROUNDS" "$frames" "$(stat -c %s "$home/match.krec")"
cp "$home/match.krec" "$home/state/korvinelda/match"
XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  /usr/bin/time -f 'caught up in %e s (%U s of CPU), peak %M KiB' \
  "$GAME" --continue --frames $((frames - 1)) 2>&1 >/dev/null | tail -1
