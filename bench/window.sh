#!/bin/bash
# The game in a real window under Xvfb beside Debian's atanks, in one run: time from launch
# to the mapped window, CPU seconds per wall second over 20 s of battle at 60 Hz, and peak
# resident memory. Needs xvfb, xdotool, x11-utils and atanks (apt-get install xvfb xdotool
# x11-utils atanks); atanks is only measured here, never part of the build.
#   bench/window.sh [path/to/korvinelda]
set -u
GAME=${1:-./build/release/korvinelda}
SECONDS_MEASURED=${BATTLE_SECONDS:-20}
ATANKS=/usr/games/atanks
for tool in Xvfb xdotool xwininfo; do
  command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$GAME" ] || { echo "no game at $GAME (build the release preset first)" >&2; exit 1; }

WORK=$(mktemp -d)
DISPLAY_NO=$((90 + RANDOM % 100))
Xvfb :$DISPLAY_NO -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:$DISPLAY_NO
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
for i in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done

now() { date +%s.%N; }
# Waits until a window of that name is mapped; prints the seconds it took since $1.
mapped_after() {
  local start=$1 name=$2
  for i in $(seq 2000); do
    if xwininfo -name "$name" 2>/dev/null | grep -q IsViewable; then
      echo "$(now) - $start" | bc -l
      return
    fi
    sleep 0.002
  done
  echo never
}
cpu_ticks() { awk '{print $14 + $15}' /proc/$1/stat; }
peak_kib() { awk '/VmHWM/ {print $2}' /proc/$1/status; }
click() { xdotool mousemove $1 $2; sleep 0.2; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep ${3:-1}; }
HZ=$(getconf CLK_TCK)

# Measures $SECONDS_MEASURED s of the process $1; while it runs, calls $2 (a keep-going
# hook) every 2 s. Prints "cpu-per-second peak-MiB".
measure() {
  local pid=$1 hook=$2 t0 c0 t1 c1
  t0=$(now); c0=$(cpu_ticks $pid)
  local end=$(echo "$t0 + $SECONDS_MEASURED" | bc -l)
  while (( $(echo "$(now) < $end" | bc -l) )); do
    $hook
    sleep 2
  done
  t1=$(now); c1=$(cpu_ticks $pid)
  local peak=$(peak_kib $pid)
  echo "$(echo "($c1 - $c0) / $HZ / ($t1 - $t0)" | bc -l) $(echo "$peak / 1024" | bc -l)"
}
nothing() { :; }

# --- Korvinelda: a battle left alone on the player's turn, then autoplay playing both sides ---
run_korvinelda() {  # $1: label, then the game's options
  local label=$1; shift
  local start=$(now)
  SDL_AUDIODRIVER=dummy "$GAME" --seed 1 --screen room_game "$@" >/dev/null 2>&1 &
  local pid=$!
  local map=$(mapped_after $start Korvinelda)
  sleep 1
  read cpu mib < <(measure $pid nothing)
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  ROWS+=("$(printf '%-30s %12.3f %16.3f %14.1f' "$label" "$map" "$cpu" "$mib")")
}
ROWS=()
run_korvinelda "korvinelda, battle left alone"
"$GAME" --help | grep -q -- "--autoplay" && run_korvinelda "korvinelda, autoplay battle" --autoplay --rounds 30

# --- atanks: a person and a computer player over 30 rounds; the person leaves the battle
# alone, then fires (space) every 2 s, which also passes the score board and the store
# between rounds (so this counts the new landscape atanks paints for each round too) ---
run_atanks() {  # $1: label, $2 $3: the players' rows to pick, $4: the keep-going hook
  [ -x $ATANKS ] || return
  rm -rf "$WORK/atanks"; mkdir -p "$WORK/atanks"
  local start=$(now)
  $ATANKS --windowed --nosound --nonetwork -c "$WORK/atanks" >/dev/null 2>&1 &
  local pid=$!
  local map=$(mapped_after $start "Atomic Tanks V6.6")
  sleep 2
  click 520 480 2      # the first run's new-player dialog: Okay
  click 400 83 1.5     # PLAY
  for i in $(seq 25); do click 479 154 0.05; done  # 30 rounds
  click 337 $2 0.5     # the two players
  click 337 $3 0.5
  click 500 484 3      # Okay
  click 350 565 3      # a person's store comes first: Done, and the battle starts
  read cpu mib < <(measure $pid $4)
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  ROWS+=("$(printf '%-30s %12.3f %16.3f %14.1f' "$1" "$map" "$cpu" "$mib")")
}
# Space fires; a click on the store's Done button starts the next round when it is open.
fire() {
  xdotool key space
  click 350 565 0
  [ -n "${SHOTS:-}" ] && xwd -root -silent > "$SHOTS/atanks-$(date +%s).xwd"
}
run_atanks "atanks, battle left alone" 231 257 nothing
run_atanks "atanks, person firing every 2 s" 231 257 fire

printf '%-30s %12s %16s %14s\n' "" "mapped (s)" "CPU s / wall s" "peak (MiB)"
for row in "${ROWS[@]}"; do echo "$row"; done
exit 0
