#!/usr/bin/env bash
# scripts/display.sh without DISPLAY: on a free number it exports DISPLAY
# for an Xvfb that answers, and stops it as the calling shell exits, leaving
# that shell's variables and EXIT trap, set before or after, as they were.
# Where another server holds the number out of the script's sight (a
# container sharing the host's X sockets, but not its /tmp), its Xvfb cannot
# start, and it says so in one line and returns 1, rather than leaving
# DISPLAY on the other server. Run from the repository root.
set -euo pipefail

dir=$(mktemp -d)
other=
trap '[ -z "$other" ] || kill "$other"; wait; rm -r "$dir"' EXIT

failures=0
expect() {
  local what=$1 wanted=$2 got=$3
  if [ "$got" = "$wanted" ]; then echo "ok: $what"; else
    printf 'FAILED: %s:\n  got:    %s\n  wanted: %s\n' "$what" "$got" "$wanted"; failures=$((failures + 1))
  fi
}

# What the script says and leaves, from a shell of its own without DISPLAY
# that runs the commands $1 before sourcing it and $2 after. The Xvfb it
# started is noted in $dir/xvfb.
sourced() {
  (
    unset DISPLAY
    eval "${1:-}"
    source scripts/display.sh 2>&1 && geometry=$(xdotool getdisplaygeometry)
    echo "status $? DISPLAY=${DISPLAY:-} ${geometry:-}"
    jobs -p >"$dir/xvfb"
    eval "${2:-}"
  )
}

# Whether the Xvfb on :N ends within 10 s: it removes its socket file as it
# does (one started with -displayfd takes no lock file). One left running is
# stopped here.
stops() {
  local socket=/tmp/.X11-unix/X$1 deadline=$((SECONDS + 10))
  while [ -e "$socket" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
  if [ -e "$socket" ]; then echo "left running"; kill $(cat "$dir/xvfb"); else echo stopped; fi
}

# The number the script picks: the first whose files are not there.
free_number() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  echo "$n"
}

n=$(free_number)
expect "a free number: an Xvfb that answers" "status 0 DISPLAY=:$n 1280 720" "$(sourced)"
expect "its Xvfb stopped as the shell exits" stopped "$(stops "$n")"

# The caller's own: a variable named as the script's loop variable once was,
# and an EXIT trap set before sourcing it or after.
n=$(free_number)
expect "the caller's variable and EXIT trap set before: kept" \
  "status 0 DISPLAY=:$n 1280 720
n=kept trap -- 'echo \"trap ran\"' EXIT
trap ran" "$(sourced "n=kept; trap 'echo \"trap ran\"' EXIT" 'echo "n=$n $(trap -p EXIT)"')"
expect "with a trap set before: its Xvfb stopped as the shell exits" stopped "$(stops "$n")"
n=$(free_number)
expect "the caller's EXIT trap set after: it runs" "status 0 DISPLAY=:$n 1280 720
trap ran" "$(sourced "" "trap 'echo \"trap ran\"' EXIT")"
expect "with a trap set after: its Xvfb stopped as the shell exits" stopped "$(stops "$n")"

# Another server on the number the script picks, its lock file and its
# socket file moved out of sight: its abstract socket still holds the number.
n=$(free_number)
Xvfb ":$n" -noreset >/dev/null 2>&1 &
other=$!
for _ in $(seq 200); do
  [ -e "/tmp/.X11-unix/X$n" ] && [ -e "/tmp/.X$n-lock" ] && break
  sleep 0.05
done
mv "/tmp/.X11-unix/X$n" "/tmp/.X$n-lock" "$dir/"
expect "a number held out of sight: one line, status 1, no DISPLAY" \
  "no virtual display: Xvfb on :$n: Cannot establish any listening sockets - Make sure an X server isn't already running
status 1 DISPLAY= " "$(sourced)"
exit $((failures > 0))
