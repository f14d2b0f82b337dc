#!/usr/bin/env bash
# scripts/display.sh without DISPLAY: on a free number it exports DISPLAY
# for an Xvfb that answers, also after a SIGINT or SIGTERM to the caller's
# process group, and stops it as the calling shell exits, leaving that shell's
# variables and EXIT trap, set before or after, as they were.
# Where another server holds the number out of the script's sight (a
# container sharing the host's X sockets, but not its /tmp), its Xvfb cannot
# start, and it says so in one line and returns 1, rather than leaving
# DISPLAY on the other server. With no Xvfb on the PATH, one that ends at
# once, or no temporary folder, it gives that reason in one line. Run from
# the repository root.
set -euo pipefail

dir=$(mktemp -d)
other=
trap '[ -z "$other" ] || kill "$other"; wait; rm -r "$dir"' EXIT

source tests/scripts/expect.sh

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

# SIGINT (Ctrl-C from a terminal) or SIGTERM to a calling script's whole
# process group: the Xvfb still answers its clients until the script has
# ended, and is stopped then.
for signal in INT TERM; do
  n=$(free_number)
  expect "SIG$signal to the caller's group: its Xvfb still answers" "1280 720" \
    "$(setsid env --default-signal=INT bash -c 'unset DISPLAY; trap : "$1"; source scripts/display.sh
        jobs -p >"$2"; kill -s "$1" 0; sleep 1; xdotool getdisplaygeometry 2>&1' _ "$signal" "$dir/xvfb")"
  expect "after SIG$signal to the group: its Xvfb stopped as the shell exits" stopped "$(stops "$n")"
done

# Reasons that come before any server: no Xvfb on the PATH, one that ends at
# once, saying why or saying nothing, and no temporary folder.
mkdir "$dir/none" "$dir/says" "$dir/silent"
printf '#!/bin/sh\necho "(II) starting"\necho "a stand-in that cannot start" >&2\nexit 3\n' >"$dir/says/Xvfb"
printf '#!/bin/sh\nexit 4\n' >"$dir/silent/Xvfb"
chmod +x "$dir/says/Xvfb" "$dir/silent/Xvfb"
n=$(free_number)
expect "no Xvfb on the PATH: that reason" "no virtual display: Xvfb: command not found
status 1 DISPLAY= " "$(PATH=$dir/none sourced)"
expect "an Xvfb that ends at once: its last line" "no virtual display: Xvfb on :$n: a stand-in that cannot start
status 1 DISPLAY= " "$(PATH=$dir/says:$PATH sourced)"
expect "an Xvfb that ends at once silently: its status" "no virtual display: Xvfb on :$n: ended with status 4 and no output
status 1 DISPLAY= " "$(PATH=$dir/silent:$PATH sourced)"
expect "no temporary folder: mktemp's reason, one line" "no virtual display: $(TMPDIR=$dir/missing mktemp 2>&1)
status 1 DISPLAY= " "$(TMPDIR=$dir/missing sourced)"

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
