#!/usr/bin/env bash
# Plays the built show once on a virtual display and records what ran: a few
# screenshots, the audio that was played (WAV) and the program's log, in a new
# folder under out/ that it names at the end. The show is ended (as if its
# window were closed) once the second title picture has appeared.
# Options are passed on to the program. Run from the repository root.
set -euo pipefail

out="out/run-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
source scripts/display.sh

# SDL's disk driver writes the audio callback's bytes as they are mixed; its
# delay per buffer must be the buffer's length (512 frames at 48 kHz) or the
# demo clock, which counts the mixed frames, would not run in real time.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" SDL_DISKAUDIODELAY=10

# Show times (s) of the screenshots; the last one shows the second title picture.
shots=("00.4 fade-in" "05 piano" "20 scene" "40 scene" "60 scene" "80 scene"
       "85.3 title-1" "87 title-2")

build/release/tesmira "$@" > >(tee "$out/log.txt") &
pid=$!

stop() { kill -TERM "$pid" 2>/dev/null || true; }
trap 'stop; wait "$pid" 2>/dev/null || true' INT TERM

# The music starts right after it has been decoded: its plain line marks the
# show's time 0 (after the calibration screen's countdown with -avsync).
until grep -qE "^(wavpack done|wavpack failure|failed to open)" "$out/log.txt" 2>/dev/null; do
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0; wait "$pid" || status=$?
    echo "the program ended before the show started (exit status $status); log in $out/log.txt"
    exit 1
  fi
  sleep 0.05
done
start=$EPOCHREALTIME
for word in "$@"; do
  [ "$word" = -avsync ] && start=$(awk -v s="$start" 'BEGIN { printf "%.6f", s + 10.5 }')
done

for shot in "${shots[@]}"; do
  at=${shot%% *} name=${shot#* }
  wait_s=$(awk -v s="$start" -v a="$at" -v n="$EPOCHREALTIME" 'BEGIN { w = s + a - n; printf "%.3f", w > 0 ? w : 0 }')
  sleep "$wait_s"
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$out/${at}s-$name.png"
done

stop
status=0; wait "$pid" || status=$?

# The raw audio is 16-bit little-endian stereo at 48000 Hz: give it a WAV header.
le() { local value=$1 bytes=$2; for ((i = 0; i < bytes; i++)); do printf '\\x%02x' $(((value >> (8 * i)) & 255)); done; }
size=$(stat -c %s "$out/audio.raw")
{
  printf 'RIFF'; printf "$(le $((size + 36)) 4)"; printf 'WAVEfmt '
  printf "$(le 16 4)$(le 1 2)$(le 2 2)$(le 48000 4)$(le 192000 4)$(le 4 2)$(le 16 2)"
  printf 'data'; printf "$(le "$size" 4)"
  cat "$out/audio.raw"
} > "$out/audio.wav"
rm "$out/audio.raw"

echo "the show ran headless (exit status $status); screenshots, audio.wav and log.txt are in $out/"
exit "$status"
