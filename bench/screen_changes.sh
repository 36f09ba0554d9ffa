#!/bin/bash
# Every change of screen a player makes, in the real window under Xvfb: for each, the frames
# shown in the second it falls in (60 is every frame; its --stats line), the steps caught up
# unseen, and that second's worst update and draw, with the second after it beside.
#
# Two runs drive the window with the game's own input, so each plays the same frames as the
# headless run that finds where its changes fall:
#   the player's way: a recording made here and replayed (--replay), a tap or a key at set
#     frames: the title left to end by itself, the menu to settings and back, to the credits
#     and back, to the setup, its keyboard opened and closed, the battle, its pause opened
#     and closed, and back to the menu by the pause's "New Game";
#   a whole match: autoplay (--autoplay --rounds 3) from the title through the setup, three
#     battles, the results after each (the last with the badge) and the store between them.
# Changes of screen come from the headless run's match log; the frame of each is found
# among the window's --stats lines by counting their steps.
#   bench/screen_changes.sh [path/to/korvinelda]
# SIZE=1600 measures a 1600 x 960 window (resized by xdotool as it maps); ROUNDS=N repeats;
# KEEP=1 keeps the recordings, match logs and --stats lines.
# Needs xvfb and x11-utils (and xdotool for SIZE=1600): apt-get install xvfb x11-utils xdotool
set -u
GAME=${1:-./build/release/korvinelda}
SIZE=${SIZE:-800}
ROUNDS=${ROUNDS:-1}
for tool in Xvfb xwininfo awk; do
  command -v $tool >/dev/null || { echo "needs $tool (apt-get install xvfb x11-utils)" >&2; exit 1; }
done
[ "$SIZE" = 800 ] || command -v xdotool >/dev/null || { echo "needs xdotool (apt-get install xdotool)" >&2; exit 1; }
[ -x "$GAME" ] || { echo "no game at $GAME (build the release preset first)" >&2; exit 1; }

WORK=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
trap 'kill $XVFB 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT

# --- the player's way, as a recording: "frame what" lines, then the file the game reads ---
# tap X Y: pressed, held two frames, released. hold X Y N: held N frames. key BITS: a key
# pressed and let go (bit k is the game's key k).
ROUTE=(
  "612 -"                  # the title ends by itself on frame 612: the menu
  "850 tap 400 269 settings"
  "1090 tap 497 404 back to the menu"
  "1330 tap 400 341 credits"
  "1570 hold 400 240 12 back to the menu"
  "1810 tap 400 197 setup"
  "2050 tap 446 150 the keyboard opens"
  "2290 tap 700 447 the keyboard closes"
  "2530 tap 497 412 battle"
  "2830 tap 688 440 pause opens"
  "3070 tap 400 172 pause closes (Continue)"
  "3310 tap 688 440 pause opens"
  "3550 tap 400 232 back to the menu (New Game)"
)
ROUTE_END=3850
make_route() {
  {
    # The head as this build writes it (its rules, the settings as they come).
    "$GAME" --headless --seed 1 --frames 1 --record "$WORK/head.krec" >/dev/null 2>&1
    grep -v '^t \|^end ' "$WORK/head.krec"
    local mark=0
    for step in "${ROUTE[@]}"; do
      read -r f what x y n _ <<<"$step"
      # Marks at most 600 frames apart, as the game writes them.
      while ((f - mark > 500)); do mark=$((mark + 500)); echo "upto $mark"; done
      case $what in
        tap) echo "$f $x $y 3 0 0 0 0 -"; echo "$((f + 2)) $x $y 4 0 0 0 0 -"; echo "$((f + 3)) $x $y 0 0 0 0 0 -" ;;
        hold) echo "$f $x $y 3 0 0 0 0 -"; echo "$((f + n)) $x $y 4 0 0 0 0 -"; echo "$((f + n + 1)) $x $y 0 0 0 0 0 -" ;;
      esac
      mark=$((f + 20)); echo "upto $mark"
    done
    while ((ROUTE_END - mark > 500)); do mark=$((mark + 500)); echo "upto $mark"; done
    echo "end $ROUTE_END"
  } >"$WORK/route.krec"
}

# The changes of a headless run, "frame label" a line: its screens from the match log, and
# the route's own taps (the keyboard and the pause change no screen).
changes() {  # trace-file [route]
  awk -F'"' '/"ev":"screen"/ { split($0, a, /"f":|,/); print a[2], "screen " $(NF - 1) }' "$1"
  if [ "${2:-}" = route ]; then
    for step in "${ROUTE[@]}"; do
      read -r f what x y rest <<<"$step"
      [ "$what" = tap ] || [ "$what" = hold ] || continue
      [ "$what" = hold ] && rest=${rest#* }
      case $rest in *keyboard* | *pause*) echo "$f $rest" ;; esac
    done
  fi
}

# Runs the window with these options until it ends by itself (or after `secs`), its --stats
# lines into $WORK/stats. A match to continue (--continue) is put where the window finds it.
window() {  # secs match-to-continue|- options...
  local secs=$1 match=$2; shift 2
  rm -rf "$WORK/home"; mkdir -p "$WORK/home/korvinelda"
  [ "$match" = - ] || cp "$match" "$WORK/home/korvinelda/match"
  XDG_CONFIG_HOME="$WORK/home" XDG_STATE_HOME="$WORK/home" SDL_AUDIODRIVER=dummy timeout $secs "$GAME" --stats "$@" \
    >/dev/null 2>"$WORK/stats" &
  local pid=$!
  if [ "$SIZE" != 800 ]; then
    for i in $(seq 2000); do xwininfo -name Korvinelda 2>/dev/null | grep -q IsViewable && break; sleep 0.002; done
    xdotool windowsize "$(xdotool search --name '^Korvinelda$' | head -n 1)" 1600 960
  fi
  wait $pid 2>/dev/null
}

# Each change beside the --stats line of its frame: steps are frames, so the lines' steps
# added up (from the frame the loop started at) say which second each frame fell in.
report() {  # run-name changes-file first-frame
  awk -v run="$1" -v from="$3" '
    NR == FNR { if ($1 ~ /^stats:/) { n++; steps[n] = $4; shown[n] = $6; late[n] = $8;
                  uw[n] = $14; dw[n] = $20; upto[n] = (n > 1 ? upto[n - 1] : from) + $4 } next }
    $1 < from { next }
    { f = $1; $1 = ""; label = substr($0, 2)
      for (i = 1; i <= n && upto[i] <= f; i++) ;
      if (i > n) next
      nx = i < n ? sprintf("%d/%d", shown[i + 1], steps[i + 1]) : "-"
      printf "%-12s %6d  %-36s %5d/%-3d %4d %9.1f %9.1f   %s\n", run, f, label, shown[i], steps[i], late[i],
             uw[i], dw[i], nx }' "$WORK/stats" "$2"
}

# A recording cut at its last mark before `frame`: the match as the window keeps it while it
# runs, to continue from there.
cut_before() {  # recording frame out
  awk -v at="$2" '$1 == "upto" && $2 > at { exit } { print }' "$1" >"$3"
  awk '$1 == "upto" { m = $2 } END { print m }' "$3"
}

printf '%-12s %6s  %-36s %9s %4s %9s %9s   %s\n' run frame change shown late "update ms" "draw ms" "next second"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
make_route
"$GAME" --headless --replay "$WORK/route.krec" --trace "$WORK/route.jsonl" >/dev/null 2>&1
changes "$WORK/route.jsonl" route | sort -n >"$WORK/route.changes"
# A whole autoplay match, recorded; the window continues it a few seconds before the end of
# its first battle (the results, the store, the next battle) and of its last (the results
# with the badge, the menu).
"$GAME" --headless --seed 1 --autoplay --rounds 3 --frames 40000 --record "$WORK/match.krec" \
  --trace "$WORK/match.jsonl" >/dev/null 2>&1
changes "$WORK/match.jsonl" >"$WORK/match.changes"
FIRST_END=$(awk '$3 == "scores" { print $1; exit }' "$WORK/match.changes")
LAST_END=$(awk '$3 == "scores" { f = $1 } $3 == "menu" && f { print f; exit }' "$WORK/match.changes")
FIRST_AT=$(cut_before "$WORK/match.krec" $((FIRST_END - 240)) "$WORK/first.krec")
LAST_AT=$(cut_before "$WORK/match.krec" $((LAST_END - 240)) "$WORK/last.krec")
for round in $(seq $ROUNDS); do
  [ -z "${KEEP:-}" ] || echo "its files are kept in $WORK" >&2
  window 120 - --replay "$WORK/route.krec"
  report "player's way" "$WORK/route.changes" 0
  window 14 "$WORK/first.krec" --continue
  report "match" <(awk -v a=$FIRST_AT -v b=$((FIRST_AT + 700)) '$1 > a && $1 < b' "$WORK/match.changes") $FIRST_AT
  window 12 "$WORK/last.krec" --continue
  report "match, last" <(awk -v a=$LAST_AT -v b=$((LAST_AT + 500)) '$1 > a && $1 < b' "$WORK/match.changes") $LAST_AT
done
echo "window $SIZE; load average before: $load_before; after: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
