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

# Show times (ms) of the screenshots; the last one shows the second title picture.
shots=("400 fade-in" "5000 scene" "20000 scene" "40000 scene" "60000 scene" "80000 scene"
       "85200 title-1" "87000 title-2")

build/release/tesmira "$@" > >(tee "$out/log.txt") &
pid=$!

# SIGTERM reaches SDL as a window close: the program ends as after Esc.
stop() { kill -TERM "$pid" 2>/dev/null || true; }
trap 'stop; wait "$pid" 2>/dev/null || true' INT TERM

# The show's clock is the count of audio frames mixed, and the disk driver
# writes them as it mixes (192 bytes a millisecond): the file's length tells
# the show time, however busy the machine. The device opens just before the
# music starts, after the music's plain line; with -avsync the calibration
# screen's countdown and pause come first.
offset_ms=0
for word in "$@"; do
  if [ "$word" = -avsync ]; then offset_ms=10500; fi
done
audio_ms() { echo $(( $(stat -c %s "$out/audio.raw" 2>/dev/null || echo 0) / 192 )); }

for shot in "${shots[@]}"; do
  at=${shot%% *} name=${shot#* }
  while kill -0 "$pid" 2>/dev/null && [ "$(audio_ms)" -lt $((at + offset_ms)) ]; do
    sleep 0.02
  done
  kill -0 "$pid" 2>/dev/null || break
  import -window root "$out/$(awk -v a="$at" 'BEGIN { printf "%04.1f", a / 1000 }')s-$name.png"
done

stop
status=0; wait "$pid" || status=$?
if [ ! -e "$out/audio.raw" ]; then
  echo "the program ended before the show started (exit status $status); its output is in $out/log.txt"
  exit 1
fi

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
