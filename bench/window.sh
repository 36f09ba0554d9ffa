#!/bin/bash
# The game in a real window under Xvfb beside Debian's atanks and xscorch (two 2D artillery
# games of the same kind), in one interleaved run: every screen of the game, a battle left
# alone and one with both sides firing, the same in a 1600 x 960 window and in full screen
# (F11 on a 1920 x 1080 screen), and first the floor of a bare window (bench_window_floor);
# the main menu and the two battles of atanks and xscorch
# between them, so a change in the machine's load falls on all three alike. For each run:
# CPU seconds per wall second of the process (all its threads) over MEASURE_SECONDS, its
# worst second, peak resident memory, time from launch to the mapped window, for the game
# the frames shown per second (its --stats lines: 60 is every frame), and what the X server
# spent over the same seconds (the work a program hands it: drawing, copying, scaling; a
# real server does much of it on the GPU, Xvfb on the processor). Then the ratios.
# Needs xvfb, xdotool, x11-utils, atanks and xscorch (apt-get install xvfb xdotool x11-utils
# atanks xscorch); the other two games are only measured here, never part of the build.
#   bench/window.sh [path/to/korvinelda]      MEASURE_SECONDS=10 by default
# RUNS=REGEX measures only the runs whose label ("korvinelda, credits", "atanks, main menu",
# "floor, nothing shown") it matches; ROUNDS=N goes through them N times, one after the
# other, so a change of load falls on every run alike; BESIDE=path/to/another/korvinelda
# measures that build too, each of its runs right after the same run of the first.
set -u
GAME=${1:-./build/release/korvinelda}
SECS=${MEASURE_SECONDS:-10}
RUNS=${RUNS:-.}
ROUNDS=${ROUNDS:-1}
BESIDE=${BESIDE:-}
wanted() { [[ "$1" =~ $RUNS ]]; }
ATANKS=/usr/games/atanks
XSCORCH=/usr/games/xscorch
for tool in Xvfb xdotool xwininfo bc; do
  command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$GAME" ] || { echo "no game at $GAME (build the release preset first)" >&2; exit 1; }

WORK=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT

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
cpu_ticks() { awk '{print $14 + $15}' /proc/$1/stat 2>/dev/null || echo 0; }
peak_kib() { awk '/VmHWM/ {print $2}' /proc/$1/status 2>/dev/null || echo 0; }
click() { xdotool mousemove $1 $2; sleep 0.2; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep ${3:-1}; }
HZ=$(getconf CLK_TCK)

# Measures $SECS s of the process $1 (at most $UNTIL s if set), calling $2 (a keep-going
# hook) every 2 s. Sets CPU (per wall second), WORST (the busiest whole second), MIB (peak).
measure() {
  local pid=$1 hook=$2 t0 c0 t1 c1 last tick=0 secs=$SECS
  [ -n "${UNTIL:-}" ] && (( $(echo "$UNTIL < $secs" | bc -l) )) && secs=$UNTIL
  t0=$(now); c0=$(cpu_ticks $pid); last=$c0; WORST=0
  local x0=$(cpu_ticks $XVFB)
  local end=$(echo "$t0 + $secs" | bc -l)
  while (( $(echo "$(now) < $end" | bc -l) )); do
    if (( tick % 2 == 0 )); then $hook; fi
    sleep 1
    local c=$(cpu_ticks $pid)
    WORST=$(echo "w = ($c - $last) / $HZ; if (w > $WORST) w else $WORST" | bc -l)
    last=$c
    tick=$((tick + 1))
  done
  t1=$(now); c1=$(cpu_ticks $pid)
  CPU=$(echo "($c1 - $c0) / $HZ / ($t1 - $t0)" | bc -l)
  XCPU=$(echo "($(cpu_ticks $XVFB) - $x0) / $HZ / ($t1 - $t0)" | bc -l)
  MIB=$(echo "$(peak_kib $pid) / 1024" | bc -l)
}
nothing() { :; }

declare -A FIG FIG_N FIG_SUM FIGX_SUM
ROWS=()
secs() { [ "$1" = never ] && echo never || printf %.3f "$1"; }
row() {  # label mapped cpu worst mib shown (and XCPU from measure)
  ROWS+=("$(printf '%-42s %8s %8.3f %8.3f %7.1f %8s %8.3f' "$1" "$2" "$3" "$4" "$5" "$6" "$XCPU")")
  FIGX_SUM[$1]=$(echo "${FIGX_SUM[$1]:-0} + $3 + $XCPU" | bc -l)
  # The ratios take the mean of a run's rounds.
  FIG_N[$1]=$(( ${FIG_N[$1]:-0} + 1 ))
  FIG_SUM[$1]=$(echo "${FIG_SUM[$1]:-0} + $3" | bc -l)
  FIG[$1]=$(echo "${FIG_SUM[$1]} / ${FIG_N[$1]}" | bc -l)
  FIG["$1 + X"]=$(echo "${FIGX_SUM[$1]} / ${FIG_N[$1]}" | bc -l)
}

# --- Korvinelda: the screen, then how the window is set up, then the game's options ---
# How: 800 (as it opens), 1600 (a 1600 x 960 window), full (F11).
korvinelda() {  # label how options...
  run_korvinelda "$GAME" "korvinelda, $1" "${@:2}"
  [ -z "$BESIDE" ] || run_korvinelda "$BESIDE" "beside, $1" "${@:2}"
}
run_korvinelda() {  # game label how options...
  local game=$1 label=$2 how=$3; shift 3
  wanted "$label" || return
  local start=$(now)
  # Settings of its own for each run: the game remembers the window's size and full screen,
  # and every run starts from the 800 x 480 window with the settings as they come.
  rm -rf "$WORK/home"; mkdir -p "$WORK/home"
  XDG_CONFIG_HOME="$WORK/home" XDG_STATE_HOME="$WORK/home" SDL_AUDIODRIVER=dummy "$game" --seed 1 --stats "$@" \
    >/dev/null 2>"$WORK/stats" &
  local pid=$!
  local map=$(mapped_after $start Korvinelda)
  local win=$(xdotool search --name '^Korvinelda$' | head -n 1)
  case $how in
    1600) xdotool windowsize "$win" 1600 960 ;;
    full) xdotool mousemove 400 240; xdotool key --window "$win" F11 ;;
  esac
  sleep 2
  local from=$(wc -l < "$WORK/stats")
  measure $pid nothing
  local to=$(wc -l < "$WORK/stats")
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid; local rc=$?
    echo "$label: the game ended before it was measured (exit status $rc):" >&2
    grep -v '^stats:' "$WORK/stats" | grep -v '^ALSA' | tail -n 8 >&2
  fi
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  # Frames shown per second over the lines of the measured seconds, and the fewest in one.
  local shown=$(sed -n "$((from + 1)),${to}p" "$WORK/stats" | awk '
    /^stats:/ { s += $2; n += $6; f = $6 / $2; if (min == "" || f < min) min = f }
    END { if (s > 0) printf "%.1f/%.0f", n / s, min; else print "-" }')
  row "$label" "$(secs $map)" $CPU $WORST $MIB "$shown"
}

# --- atanks: its main menu, then a person and a computer player over 30 rounds: the person
# leaves the battle alone, or fires (space) every 2 s, which also passes the score board
# and the store between rounds (so this counts the new landscape atanks paints for each
# round too) ---
atanks() {  # label menu|battle hook
  [ -x $ATANKS ] || return
  wanted "atanks, $1" || return
  rm -rf "$WORK/atanks"; mkdir -p "$WORK/atanks"
  local start=$(now)
  $ATANKS --windowed --nosound --nonetwork -c "$WORK/atanks" >/dev/null 2>&1 &
  local pid=$!
  local map=$(mapped_after $start "Atomic Tanks V6.6")
  sleep 2
  click 520 480 2      # the first run's new-player dialog: Okay
  if [ "$2" = battle ]; then
    click 400 83 1.5     # PLAY
    for i in $(seq 25); do click 479 154 0.05; done  # 30 rounds
    click 337 231 0.5    # the two players
    click 337 257 0.5
    click 500 484 3      # Okay
    click 350 565 3      # a person's store comes first: Done, and the battle starts
  fi
  measure $pid $3
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  row "atanks, $1" "$(secs $map)" $CPU $WORST $MIB "-"
}
# Space fires; a click on the store's Done button starts the next round when it is open.
atanks_fire() { xdotool key space; click 350 565 0; }

# --- xscorch: its options menu, then its default match (ten people) where the one whose
# turn it is leaves the field alone, or fires a baby missile every 2 s ---
xscorch() {  # label menu|battle hook
  [ -x $XSCORCH ] || return
  wanted "xscorch, $1" || return
  rm -rf "$WORK/xscorch"; mkdir -p "$WORK/xscorch"
  local start=$(now)
  HOME="$WORK/xscorch" $XSCORCH --nosound >/dev/null 2>&1 &
  local pid=$!
  local map=$(mapped_after $start "XScorch")
  sleep 2
  if [ "$2" = battle ]; then
    click 120 262 2                                 # Begin Game
    for i in $(seq 10); do click 800 112 1; done   # each person's inventory: Continue
    xdotool mousemove 400 300; sleep 0.5
    xdotool key Tab                                # from no weapon to the baby missile
  fi
  measure $pid $3
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  row "xscorch, $1" "$(secs $map)" $CPU $WORST $MIB "-"
}
xscorch_fire() { xdotool mousemove 400 300 key space; }

# --- the floor: a bare window woken 60 times a second (bench_window_floor), showing nothing
# new, or a new picture in every pixel of every frame (copied from a picture of its own) ---
FLOOR=$(dirname "$GAME")/bench/bench_window_floor
floor() {  # label how width height
  [ -x "$FLOOR" ] || return
  wanted "floor, $1" || return
  local start=$(now)
  SDL_AUDIODRIVER=dummy "$FLOOR" $2 $3 $4 >/dev/null 2>&1 &
  local pid=$!
  local map=$(mapped_after $start "Korvinelda floor")
  sleep 2
  measure $pid nothing
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  row "floor, $1" "$(secs $map)" $CPU $WORST $MIB "-"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq $ROUNDS); do
floor "nothing shown" idle 800 480
floor "every pixel anew, 800 x 480" copy 800 480
floor "every pixel anew, 1600 x 960" copy 1600 960
floor "every pixel anew, 1920 x 1080" copy 1920 1080
korvinelda "main menu" 800 --screen menu
atanks "main menu" menu nothing
xscorch "main menu" menu nothing
korvinelda "battle left alone" 800 --screen room_game
atanks "battle left alone" battle nothing
xscorch "battle left alone" battle nothing
korvinelda "battle, both sides firing" 800 --screen room_game --autoplay --rounds 30
atanks "battle, a person firing every 2 s" battle atanks_fire
xscorch "battle, firing every 2 s" battle xscorch_fire
# The title ends by itself about 9 s after launch and the menu opens: it is measured for at
# most the 6 s from 2 s after its window maps, so that none of the menu's opening counts.
UNTIL=6 korvinelda "title" 800 --screen title
korvinelda "setup, keyboard open" 800 --screen room_keyboard
korvinelda "settings" 800 --screen room_settings
korvinelda "credits" 800 --screen credit
korvinelda "results" 800 --screen scores
korvinelda "store" 800 --screen store
korvinelda "main menu, 1600 x 960" 1600 --screen menu
korvinelda "battle left alone, 1600 x 960" 1600 --screen room_game
korvinelda "battle, both firing, 1600 x 960" 1600 --screen room_game --autoplay --rounds 30
korvinelda "main menu, full screen" full --screen menu
korvinelda "battle left alone, full screen" full --screen room_game
korvinelda "battle, both firing, full screen" full --screen room_game --autoplay --rounds 30
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

printf '%-42s %8s %8s %8s %7s %8s %8s\n' "" "mapped" "CPU s/s" "worst s" "MiB" "shown/s" "X s/s"
for r in "${ROWS[@]}"; do echo "$r"; done
echo
ratio() {  # label a b
  local a=${FIG[$2]:-} b=${FIG[$3]:-}
  [ -n "$a" ] && [ -n "$b" ] && (( $(echo "$b > 0" | bc -l) )) && printf '%-58s %6.2f\n' "$1" "$(echo "$a / $b" | bc -l)"
}
ratio "menu: korvinelda / atanks" "korvinelda, main menu" "atanks, main menu"
ratio "menu: korvinelda / xscorch" "korvinelda, main menu" "xscorch, main menu"
ratio "battle alone: korvinelda / atanks" "korvinelda, battle left alone" "atanks, battle left alone"
ratio "battle alone: korvinelda / xscorch" "korvinelda, battle left alone" "xscorch, battle left alone"
ratio "battle firing: korvinelda / atanks" "korvinelda, battle, both sides firing" "atanks, battle, a person firing every 2 s"
ratio "battle firing: korvinelda / xscorch" "korvinelda, battle, both sides firing" "xscorch, battle, firing every 2 s"
ratio "menu: 1600 x 960 / 800 x 480" "korvinelda, main menu, 1600 x 960" "korvinelda, main menu"
ratio "battle alone: 1600 x 960 / 800 x 480" "korvinelda, battle left alone, 1600 x 960" "korvinelda, battle left alone"
ratio "battle firing: 1600 x 960 / 800 x 480" "korvinelda, battle, both firing, 1600 x 960" "korvinelda, battle, both sides firing"
ratio "menu: full screen / 800 x 480" "korvinelda, main menu, full screen" "korvinelda, main menu"
ratio "battle alone: full screen / 800 x 480" "korvinelda, battle left alone, full screen" "korvinelda, battle left alone"
ratio "battle firing: full screen / 800 x 480" "korvinelda, battle, both firing, full screen" "korvinelda, battle, both sides firing"
ratio "menu, with the X server's: 1600 x 960 / 800 x 480" "korvinelda, main menu, 1600 x 960 + X" "korvinelda, main menu + X"
ratio "menu, with the X server's: full screen / 800 x 480" "korvinelda, main menu, full screen + X" "korvinelda, main menu + X"
ratio "menu, with the X server's: korvinelda / atanks" "korvinelda, main menu + X" "atanks, main menu + X"
ratio "floor, every pixel anew: 1600 x 960 / 800 x 480" "floor, every pixel anew, 1600 x 960" "floor, every pixel anew, 800 x 480"
ratio "floor, every pixel anew: 1920 x 1080 / 800 x 480" "floor, every pixel anew, 1920 x 1080" "floor, every pixel anew, 800 x 480"
for label in "${!FIG[@]}"; do
  [[ $label == *" + X" ]] && continue
  [[ $label == beside,* ]] && ratio "${label#beside, }: korvinelda / beside" "korvinelda, ${label#beside, }" "$label"
done
echo "load average before: $load_before; after: $load_after; $(nproc) cores"
exit 0
