#!/usr/bin/env bash
# scripts/display.sh without DISPLAY: on a free number it exports DISPLAY
# for an Xvfb that answers; where another server holds the number out of the
# script's sight (a container sharing the host's X sockets, but not its
# /tmp), its Xvfb cannot start, and it says so in one line and returns 1,
# rather than leaving DISPLAY on the other server. Run from the repository
# root.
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

# What the script says and leaves, from a shell of its own without DISPLAY;
# the Xvfb it started is stopped as that shell exits.
sourced() {
  (
    unset DISPLAY
    source scripts/display.sh 2>&1 && geometry=$(xdotool getdisplaygeometry)
    echo "status $? DISPLAY=${DISPLAY:-} ${geometry:-}"
  )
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
# That Xvfb was stopped as its shell ended, and may still be removing its
# files: the next case's number is the one it frees.
for _ in $(seq 200); do
  [ "$(free_number)" -gt "$n" ] || break
  sleep 0.05
done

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
