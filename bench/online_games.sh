#!/bin/bash
# The online server with real game clients: PAIRS matches, each between two headless game
# processes that make and join a room and play their sides unattended, in real time, for
# SECONDS seconds. What the server carries for a match (messages and bytes a second, from
# its log and the devices' counts) and what a match costs it (CPU, memory).
#   bench/online_games.sh [build dir] [PAIRS] [SECONDS]
set -u
BUILD=${1:-./build/release}
PAIRS=${2:-10}
SECONDS_RUN=${3:-60}
GAME=$BUILD/korvinelda
SERVER=$BUILD/korvinelda-server
[ -x "$GAME" ] && [ -x "$SERVER" ] || { echo "no game or server in $BUILD (build the release preset first)" >&2; exit 1; }
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
"$SERVER" --port 0 --store memory --max-rooms 10000 >"$dir/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q "listening on" "$dir/server.log" && break; sleep 0.05; done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/server.log" | head -1)
url="ws://127.0.0.1:$port/"
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$server/stat"; }
rss() { awk '/VmRSS/ {print $2}' "/proc/$server/status"; }
rss_idle=$(rss)
for i in $(seq "$PAIRS"); do
  XDG_CONFIG_HOME="$dir/h$i" XDG_STATE_HOME="$dir/h$i" "$GAME" --headless --autoplay --no-save --server "$url" \
    --host-room --name "Left$i" --rounds 30 >"$dir/host$i" 2>&1 &
  pids+=($!)
done
for i in $(seq "$PAIRS"); do
  for _ in $(seq 200); do [ -s "$dir/host$i" ] && break; sleep 0.05; done
  code=$(head -1 "$dir/host$i")
  XDG_CONFIG_HOME="$dir/j$i" XDG_STATE_HOME="$dir/j$i" "$GAME" --headless --autoplay --no-save --server "$url" \
    --join "$code" --name "Right$i" >"$dir/join$i" 2>&1 &
  pids+=($!)
done
for _ in $(seq 200); do [ "$(grep -c 'starts$' "$dir/server.log")" -ge "$PAIRS" ] && break; sleep 0.05; done
started=$(grep -c 'starts$' "$dir/server.log")
cpu0=$(cpu); t0=$(date +%s.%N)
sleep "$SECONDS_RUN"
cpu1=$(cpu); t1=$(date +%s.%N); rss_busy=$(rss)
for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
wait "${pids[@]}" 2>/dev/null
pids=()
sleep 1
# Each device's last words: "online: N frame messages sent (B bytes), M received (C bytes) in T s".
bytes=$(cat "$dir"/host* "$dir"/join* | sed -n 's/.*online: [0-9]* frame messages sent (\([0-9]*\) bytes), [0-9]* received.* in \([0-9.]*\) s/\1 \2/p' |
  awk '{b += $1 / $2} END {printf "%.0f", b}')
# "connection N closed after T s, M messages, ...": the messages each device sent.
msgs=$(sed -n 's/.*closed after \([0-9.]*\) s, \([0-9]*\) messages.*/\1 \2/p' "$dir/server.log" |
  awk '{t += $1; m += $2} END {if (t > 0) printf "%.1f", m / t; else print 0}')
awk -v n="$started" -v s="$SECONDS_RUN" -v c0="$cpu0" -v c1="$cpu1" -v hz="$ticks" \
    -v t0="$t0" -v t1="$t1" -v r0="$rss_idle" -v r1="$rss_busy" -v m="$msgs" -v b="$bytes" 'BEGIN {
  el = t1 - t0
  printf "matches: %d, each two real game clients in real time, %.0f s\n", n, el
  printf "messages a device sends per second: %s; a match, both devices: %.1f (the server relays the frames on)\n", m, 2 * m
  printf "frame bytes per match per second, both devices (the same again relayed): %.0f\n", b / n
  printf "server CPU: %.2f%% of a core in all, %.3f%% per match\n", 100 * (c1 - c0) / hz / el, 100 * (c1 - c0) / hz / el / n
  printf "server memory: %d KiB idle, %d KiB with the matches: %.0f KiB per match\n", r0, r1, (r1 - r0) / n
}'
