#!/bin/bash
# A rejoin's catch-up: a window's game (SDL's dummy video driver) is killed outright
# FRAMES frames into an online match and started again; it finds its kept seat, fetches the
# match's input from the server and plays it from its first frame, unseen but for what the
# window shows meanwhile. The game says how long that took; this prints it, RUNS times.
# Both sides play unattended at 60 times real time, so 36,000 frames (ten minutes of play)
# take ten seconds to reach.
#   [SEED=N] bench/rejoin.sh [build dir] [FRAMES] [RUNS]   (default seed 7, ./build/release 36000 3)
# Every run plays the same match (the server's --match-seed).
set -u
BUILD=${1:-./build/release}
FRAMES=${2:-36000}
RUNS=${3:-3}
GAME=$BUILD/korvinelda
SERVER=$BUILD/korvinelda-server
[ -x "$GAME" ] && [ -x "$SERVER" ] || { echo "no game or server in $BUILD (build the release preset first)" >&2; exit 1; }
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
"$SERVER" --port 0 --store memory --speed 1000 --match-seed "${SEED:-7}" >"$dir/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q "listening on" "$dir/server.log" && break; sleep 0.05; done
port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/server.log" | head -1)
url="ws://127.0.0.1:$port/"
# The last frame the joining side's match log has reached.
reached() { tail -1 "$1" 2>/dev/null | sed -n 's/^{"f":\([0-9]*\),.*/\1/p'; }
for run in $(seq "$RUNS"); do
  home="$dir/ann$run"
  mkdir -p "$home"
  window=(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config")
  "${window[@]}" "$GAME" --autoplay --server "$url" --host-room --name Ann --rounds 30 --speed 60 \
    >"$home/ann.out" 2>"$home/ann.err" &
  ann=$!
  pids+=($ann)
  for _ in $(seq 200); do [ -s "$home/ann.out" ] && break; sleep 0.05; done
  code=$(head -1 "$home/ann.out")
  "$GAME" --headless --autoplay --no-save --server "$url" --join "$code" --name Bob --speed 60 \
    --trace "$home/bob.log" >"$home/bob.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 1200); do
    f=$(reached "$home/bob.log")
    [ -n "$f" ] && [ "$f" -ge "$FRAMES" ] && break
    sleep 0.05
  done
  kill -9 "$ann"
  wait "$ann" 2>/dev/null
  "${window[@]}" ${WRAP:-} "$GAME" --autoplay --speed 60 >/dev/null 2>"$home/again.err" &
  again=$!
  pids+=($again)
  for _ in $(seq 6000); do grep -q "caught up" "$home/again.err" && break; sleep 0.05; done
  line=$(grep -m1 "caught up" "$home/again.err")
  echo "run $run: killed at frame ${f:-?}; ${line#korvinelda: online: }"
  # A profiler in WRAP is let finish its file.
  if [ -n "${WRAP:-}" ]; then
    kill -INT "$again"
    for _ in $(seq 100); do kill -0 "$again" 2>/dev/null || break; sleep 0.05; done
  fi
  kill -9 "${pids[@]}" 2>/dev/null
  wait "${pids[@]}" 2>/dev/null
  pids=()
done
