#!/usr/bin/env bash
# The headless run's title shots: of the captures taken around the shot's
# time, the one picked shows the title it is named after, never the scene or
# the other title, even when a wrong one was taken nearer the shot's time.
# Run from the repository root with the pictures built (data/).
set -euo pipefail
source scripts/headless_shots.sh

dir=$(mktemp -d)
trap 'rm -r "$dir"' EXIT
# Small frames: the picking does not depend on the size.
for n in 1 2; do title_reference "$n" 320 180 "$dir/title-$n.png"; done
# As the window shows them: the pictures filtered by GL, a little softer.
mkdir "$dir/captures"
capture() { convert "$1" -blur 0x1 "$dir/captures/$2.png"; }
capture "$dir/title-1.png" 85.2s-title-1-85000
capture "$dir/title-1.png" 85.2s-title-1-85500
capture "$dir/title-2.png" 85.2s-title-1-85250
capture "$dir/title-1.png" 87.0s-title-2-86900
capture "$dir/title-2.png" 87.0s-title-2-87100
convert -size 320x180 gradient:skyblue-darkgreen "$dir/scene.png"
cp "$dir/scene.png" "$dir/captures/85.2s-title-1-84850.png"

failures=0
expect() {
  local what=$1 wanted=$2 got=$3
  if [ "$got" = "$wanted" ]; then echo "ok: $what"; else
    echo "FAILED: $what: picked '${got##*/}', wanted '${wanted##*/}'"; failures=$((failures + 1))
  fi
}
c="$dir/captures"
expect "title 1 nearest its time, past a nearer capture of title 2" "$c/85.2s-title-1-85000.png" \
  "$(pick_title 1 85200 "$dir" "$c"/85.2s-title-1-*.png)"
expect "title 2, past a capture of title 1" "$c/87.0s-title-2-87100.png" \
  "$(pick_title 2 87000 "$dir" "$c"/87.0s-title-2-*.png)"
expect "nothing when no capture shows title 1" "" \
  "$(pick_title 1 85200 "$dir" "$c/85.2s-title-1-85250.png" "$c/85.2s-title-1-84850.png")"
exit $((failures > 0))
