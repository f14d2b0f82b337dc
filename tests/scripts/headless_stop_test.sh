#!/usr/bin/env bash
# scripts/headless.sh stopped by SIGINT or SIGTERM, sent to the script or to
# its whole process group (as Ctrl-C is): it ends by that signal with one line
# of its own, giving the show time it stopped at, keeps the shot taken, the
# sound so far as audio.wav and log.txt, and leaves no raw sound, no captures
# and nothing of its own running. A stand-in plays the program: it writes
# the sound as SDL's disk driver does, its first 5.5 s at once, so that the
# first shot is taken at once. Run from the repository root with the
# pictures built (data/).
set -euo pipefail

root=$PWD
dir=$(mktemp -d)
trap 'rm -r "$dir"' EXIT
mkdir -p "$dir/scripts" "$dir/data" "$dir/build/release"
ln -s "$root"/scripts/{headless,display,headless_shots}.sh "$dir/scripts/"
ln -s "$root"/data/tesmira-2012_{1,2}.png "$dir/data/"
cat >"$dir/build/release/tesmira" <<'EOF'
#!/usr/bin/env bash
# SIGTERM is a window close: it ends as after Esc.
trap 'echo "stand-in: closed"; exit 0' TERM
echo "stand-in: playing"
head -c $((5500 * 192)) /dev/zero >"$SDL_DISKAUDIOFILE"
while :; do
  head -c 1920 /dev/zero >>"$SDL_DISKAUDIOFILE"
  sleep 0.01
done
EOF
chmod +x "$dir/build/release/tesmira"

source tests/scripts/expect.sh

# The run in a session of its own, without DISPLAY and with SIGINT as a
# terminal leaves it, signalled once its first capture is there; then what
# it printed (but the stand-in's lines), its status, its folder and what is
# still running in its session 10 s after it ended (zombies aside) or once
# nothing is.
stopped_run() {
  local signal=$1 target=$2 session status deadline left folder
  rm -rf "$dir/out"
  (cd "$dir" && exec setsid env --default-signal=INT -u DISPLAY \
    bash -c 'echo $$ >out.pid; exec scripts/headless.sh' >"$dir/output" 2>&1) &
  until compgen -G "$dir/out/run-*/captures/05.0s-scene-*.xwd" >/dev/null || ! kill -0 $! 2>/dev/null; do
    sleep 0.05
  done
  session=$(cat "$dir/out.pid")
  if [ "$target" = group ]; then kill -s "$signal" -- "-$session"; else kill -s "$signal" "$session"; fi
  # A run that has not ended within a minute hangs: its session is ended.
  deadline=$((SECONDS + 60))
  while kill -0 $! 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  if kill -0 $! 2>/dev/null; then
    echo "still running after 60 s"
    ps -o pid= -s "$session" | xargs -r kill -KILL
  fi
  wait $! && status=0 || status=$?
  deadline=$((SECONDS + 10))
  while left=$(ps -o stat=,args= -s "$session" | grep -v '^Z' || true); [ -n "$left" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.05
  done
  folder=$(echo "$dir"/out/run-*)
  grep -v '^stand-in: ' "$dir/output" | sed "s|${folder#$dir/}|FOLDER|"
  echo "status $status"
  (cd "$folder" && echo $(ls -A) && grep -c '^stand-in: playing' log.txt)
  echo "running: ${left:-nothing}"
}

# The lengths audio.wav's header gives, RIFF's and the data's, and the
# file's own length less the header's 8 and 44 bytes before them.
wav_lengths() {
  local wav=$1
  [ -e "$wav" ] || { echo "no audio.wav"; return; }
  echo $(od -An -tu4 -j4 -N4 "$wav") $(od -An -tu4 -j40 -N4 "$wav") \
    $(($(stat -c %s "$wav") - 8)) $(($(stat -c %s "$wav") - 44))
}

for row in "TERM script 143" "INT group 130" "TERM group 143"; do
  read -r signal target status <<<"$row"
  got=$(stopped_run "$signal" "$target")
  read -r riff data riff_wanted data_wanted <<<"$(wav_lengths "$(echo "$dir"/out/run-*/audio.wav)")"
  expect "SIG$signal to the $target: audio.wav's header gives its length" \
    "$riff_wanted $data_wanted" "$riff $data"
  # The time it gives is the sound's length, in whole milliseconds.
  time=$(awk -v b="${data:-0}" 'BEGIN { printf "%.1f", int(b / 192) / 1000 }')
  expect "SIG$signal to the $target: stopped, what ran kept, nothing left" \
    "the show was stopped by SIG$signal at $time s; 1 of the 7 screenshots, audio.wav (the sound so far) and log.txt are kept in FOLDER/
status $status
05.0s-scene.png audio.wav log.txt
1
running: nothing" "$got"
done
exit $((failures > 0))
