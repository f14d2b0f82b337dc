#!/usr/bin/env bash
# Plays the built show once on a virtual display and records what ran: a few
# screenshots, the audio that was played (WAV) and the program's log, in a new
# folder under out/ that it names at the end. The show is ended (as if its
# window were closed) once the second title picture has appeared.
# A SIGINT (Ctrl-C) or SIGTERM ends the show there: what ran is kept (the
# screenshots taken, the sound so far as audio.wav, the log), one line says so
# and at what show time, and the script ends by that signal.
# Options are passed on to the program. Run from the repository root.
set -euo pipefail

source scripts/display.sh
out="out/run-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"

# SDL's disk driver writes the audio callback's bytes as they are mixed; its
# delay per buffer must be the buffer's length (512 frames at 48 kHz) or the
# demo clock, which counts the mixed frames, would not run in real time.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" SDL_DISKAUDIODELAY=10

# Show times (ms) of the screenshots; the last one shows the second title
# picture. The title shots are picked from captures taken from the second
# time to the third: the first title stands from 84803 to 85748 ms, and a
# capture may show a frame drawn a while before, so they run on past the end.
# The fade-in (250 to 500 ms) is not among them: on the software renderer the
# first frames come about a third of a second late, and on a busy machine
# after the fade has ended.
shots=("5000 scene" "20000 scene" "40000 scene" "60000 scene"
       "80000 scene" "85200 title-1 84803 86748" "87000 title-2 87000 88000")

# SIGTERM reaches SDL as a window close: the program ends as after Esc.
stop() { kill -TERM "$pid" 2>/dev/null || true; }

# The show's clock is the count of audio frames mixed, and the disk driver
# writes them as it mixes (192 bytes a millisecond): the file's length tells
# the show time, however busy the machine. The device opens just before the
# music starts, after the music's plain line; with -avsync the calibration
# screen's countdown and pause come first.
offset_ms=0
for word in "$@"; do
  if [ "$word" = -avsync ]; then offset_ms=10500; fi
done
# The clock goes into $now: one process (stat) a reading, since processes
# start slowly while the show keeps every core busy.
clock() {
  local size
  size=$(stat -c %s "$out/audio.raw" 2>/dev/null) || size=0
  now=$(( size / 192 - offset_ms ))
}
running() { kill -0 "$pid" 2>/dev/null; }
# The pauses and captures run in the background, waited for: a signal to the
# whole group (Ctrl-C) ends a wait at once, and bash says "Terminated" for a
# process SIGTERM ends in the foreground only. A capture ignores the signal:
# a stop waits for it (0.1 s at most), as one ended midway is no picture.
pause() { sleep 0.02 & wait $!; }
wait_show() { while running && clock && [ "$now" -lt "$1" ]; do pause; done; }

# Captures are raw (xwd, about 0.1 s) and become PNG files after the show;
# each is named by the show's clock as it was taken.
captures="$out/captures"
mkdir -p "$captures"
capture() { env --ignore-signal=INT,TERM xwd -root -silent -out "$captures/$1-$now.xwd" & wait $!; }
shot_name() { awk -v a="$1" -v n="$2" 'BEGIN { printf "%04.1fs-%s", a / 1000, n }'; }

# The shots taken become PNG files and the raw sound audio.wav: at the end of
# the show, or where a signal stopped it.
finish() {
  # The window's part of the screen, where the title pictures are drawn.
  geometry() { sed -n "s/^ *$1: *\(-\?[0-9]*\).*/\1/p" <<< "$2"; }
  win_x=$(geometry "Absolute upper-left X" "${window:-}") win_y=$(geometry "Absolute upper-left Y" "${window:-}")
  win_w=$(geometry Width "${window:-}") win_h=$(geometry Height "${window:-}")
  win_x=${win_x:-0} win_y=${win_y:-0} win_w=${win_w:-1280} win_h=${win_h:-720}
  screen_w=$(geometry Width "${screen:-}") screen_h=$(geometry Height "${screen:-}")
  seen_w=$(( win_w < ${screen_w:-1280} - win_x ? win_w : ${screen_w:-1280} - win_x ))
  seen_h=$(( win_h < ${screen_h:-720} - win_y ? win_h : ${screen_h:-720} - win_y ))
  source scripts/headless_shots.sh
  for n in 1 2; do
    title_reference "$n" "$win_w" "$win_h" "$captures/title-$n.png"
    convert "$captures/title-$n.png" -crop "${seen_w}x${seen_h}+0+0" +repage "$captures/title-$n.png"
  done

  for shot in "${shots[@]}"; do
    read -r at name from _ <<< "$shot"
    stem=$(shot_name "$at" "$name")
    files=("$captures/$stem"-*.xwd)
    [ -e "${files[0]}" ] || continue
    if [ -z "${from:-}" ]; then
      convert "xwd:${files[0]}" "$out/$stem.png"
      continue
    fi
    for file in "${files[@]}"; do
      convert "xwd:$file" -crop "${seen_w}x${seen_h}+$win_x+$win_y" +repage "${file%.xwd}.png"
    done
    picked=$(pick_title "${name#title-}" "$at" "$captures" "${files[@]/%.xwd/.png}")
    if [ -n "$picked" ]; then
      convert "xwd:${picked%.png}.xwd" "$out/$stem.png"
    else
      echo "no capture showed title picture ${name#title-} (its frames came too late on this machine): no $stem.png"
    fi
  done
  rm -r "$captures"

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
}

# A SIGINT or SIGTERM ends the show: what ran is kept, and the script ends
# by the signal, which reaches its caller as such. A second signal while the
# files are made is ignored, by them too.
stopped() {
  trap '' INT TERM
  set +e
  stop
  # The program, and the capture or pause last started, are waited for by
  # polling: in a SIGINT trap, bash 5.2 can wait forever for a child that
  # SIGINT ended.
  while running || kill -0 $! 2>/dev/null; do sleep 0.05; done
  if [ -e "$out/audio.raw" ]; then
    clock
    finish
    kept=$(find "$out" -maxdepth 1 -name '*.png' | wc -l)
    # Before the show (the calibration screen), its time is 0.
    echo "the show was stopped by SIG$1 at $(awk -v t="$now" 'BEGIN { printf "%.1f", (t < 0 ? 0 : t) / 1000 }') s; $kept of the ${#shots[@]} screenshots, audio.wav (the sound so far) and log.txt are kept in $out/"
  else
    rm -r "$captures"
    echo "the show was stopped by SIG$1 before it started; its output is in $out/log.txt"
  fi
  trap - "$1"
  kill -s "$1" $$
}

build/release/tesmira "$@" > >(tee "$out/log.txt") 2>&1 &
pid=$!
trap 'stopped INT' INT
trap 'stopped TERM' TERM

for shot in "${shots[@]}"; do
  read -r at name from until <<< "$shot"
  stem=$(shot_name "$at" "$name")
  if [ -z "${from:-}" ]; then
    wait_show "$at"
    running && capture "$stem"
  else
    # Back to back: the first title stands for under a second, and one
    # capture takes about 100 ms.
    wait_show "$from"
    while running && clock && [ "$now" -lt "$until" ]; do
      capture "$stem"
    done
  fi
  running || break
  # Where the window is, for the title pictures: asked between shots. Two
  # commands: bash 5.2 fails to parse a trap's command that comes between
  # two command substitutions of one.
  if [ -z "${window:-}" ]; then
    window=$(xwininfo -name tesmira 2>/dev/null || true)
    screen=$(xwininfo -root)
  fi
done

stop
status=0; wait "$pid" || status=$?
# The show has ended: a signal no longer stops it.
trap '' INT TERM
if [ ! -e "$out/audio.raw" ]; then
  echo "the program ended before the show started (exit status $status); its output is in $out/log.txt"
  exit 1
fi
finish

echo "the show ran headless (exit status $status); screenshots, audio.wav and log.txt are in $out/"
exit "$status"
