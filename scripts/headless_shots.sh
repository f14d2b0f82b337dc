# Sourced by headless.sh: which of the captures taken around a title shot's
# time shows the title it is named after. A capture lags the show's clock by
# the frame on screen and the capture itself, and the first title lasts under
# a second, so on a busy machine a capture taken in its time may show the
# scene or the second title: those shots are picked, after the show, from
# captures that show the picture.

# The title picture N (1 or 2) as the title pass draws it in a window of
# W x H pixels: as wide as the window, square, centred vertically.
title_reference() {
  local n=$1 width=$2 height=$3 out=$4
  convert "data/tesmira-2012_$n.png" -resize "${width}x${width}!" -gravity center \
    -background black -extent "${width}x${height}" "$out"
}

# The mean difference of two pictures of one size, per channel, from 0 to 1.
picture_difference() {
  compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}

# Whether a capture shows title N, given the references title-1.png and
# title-2.png in a folder: close to its own picture (within 5 %, about 13
# levels) and at most half as far from it as from the other.
shows_title() {
  local capture=$1 n=$2 references=$3
  local own other
  own=$(picture_difference "$capture" "$references/title-$n.png")
  other=$(picture_difference "$capture" "$references/title-$((3 - n)).png")
  [ -n "$own" ] && [ -n "$other" ] &&
    awk -v own="$own" -v other="$other" 'BEGIN { exit !(own < 0.05 && 2 * own < other) }'
}

# The captures (files named <stem>-<clock in ms>.<ext>), nearest the given
# show time (ms) first, one a line.
nearest_first() {
  local at=$1 capture clock
  shift
  for capture in "$@"; do
    clock=${capture##*-}
    clock=${clock%%.*}
    echo "$(( clock > at ? clock - at : at - clock )) $capture"
  done | sort -n | cut -d ' ' -f 2-
}

# Of the captures, the one that shows title N taken nearest the given show
# time (ms); nothing when none shows it.
pick_title() {
  local n=$1 at=$2 references=$3 capture
  shift 3
  nearest_first "$at" "$@" | while read -r capture; do
    if shows_title "$capture" "$n" "$references"; then
      echo "$capture"
      break
    fi
  done
}
