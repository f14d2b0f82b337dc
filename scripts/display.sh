# Sourced: where DISPLAY is unset or empty, starts Xvfb with GLX on a free
# display number and exports DISPLAY for it; where that Xvfb does not come up,
# it says why in one line and returns 1, which ends a calling script that
# stops on errors. A DISPLAY already set is left as it is, whether a server
# answers there or not.
# The Xvfb is stopped once the calling shell has ended, and every program
# started from it since: they hold the write end of a pipe that a watcher
# reads (bash cannot keep it from them), so a program still on the display
# keeps it up. The caller's variables and traps are left as they were.
# Without DISPLAY no window opens: the program and the tools ask SDL 1.2 for
# its X11 driver (unless SDL_VIDEODRIVER names one), which then says so. Left
# to choose, SDL would fall back to its text-mode driver (libcaca), which
# writes escape codes to standard output and has no OpenGL.
# +bs lets a window ask the server to keep its contents while other windows
# cover it: GL tests running side by side read back what they presented.
tesmira_start_xvfb() {
  local n log monitor pid watch deadline reason status
  for n in {90..140}; do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  if ! command -v Xvfb >/dev/null; then
    echo "no virtual display: Xvfb: command not found" >&2
    return 1
  fi
  # mktemp's own line says why where TMPDIR is missing or read-only.
  if ! log=$(mktemp 2>&1); then
    echo "no virtual display: $log" >&2
    return 1
  fi
  # Xvfb writes the number to descriptor 3 once it takes connections. A
  # server this script cannot see may hold the number (another container's,
  # sharing the sockets): this Xvfb then ends, and clients would reach that
  # server instead.
  # In a process group of its own, as a job of an interactive shell is: a
  # Ctrl-C to a calling script's group would end it while its clients still
  # draw or capture. The watcher stops it once they are gone.
  [[ $- == *m* ]] && monitor=-m || monitor=+m
  set -m
  Xvfb ":$n" -displayfd 3 -screen 0 1280x720x24 -noreset +extension GLX +bs \
    3>"$log.ready" >"$log" 2>&1 &
  pid=$!
  set "$monitor"
  # Opened after the Xvfb started, so that it does not hold the pipe. The
  # watcher is in the calling shell's process group, which the terminal's
  # signals and a group's SIGTERM reach: it ends with the pipe alone.
  exec {watch}> >(
    exec >/dev/null 2>&1
    trap '' INT QUIT HUP TERM
    while read -r _; do :; done
    kill "$pid"
  )
  # Ten seconds by the clock: a count of sleeps runs long on a busy machine.
  deadline=$((${EPOCHREALTIME/[.,]/} + 10000000))
  until [ -s "$log.ready" ] || ! kill -0 "$pid" 2>/dev/null || ((${EPOCHREALTIME/[.,]/} > deadline)); do
    sleep 0.05
  done
  if [ -s "$log.ready" ] && kill -0 "$pid" 2>/dev/null; then
    export DISPLAY=":$n"
    rm -f "$log" "$log.ready"
    return
  fi
  if kill -0 "$pid" 2>/dev/null; then reason="took no connections within 10 s"; fi
  # Closing the pipe stops the Xvfb; its log is whole once it has ended.
  exec {watch}>&-
  wait "$pid" && status=0 || status=$?
  # Its fatal error (the line after "Fatal server error:", in "(EE)" marks),
  # or else its last line.
  reason=${reason:-$(sed -n '/^Fatal server error:/{n;s/^(EE) //;s/(EE) *$//;p;q}' "$log")}
  reason=${reason:-$(sed -n '$p' "$log")}
  echo "no virtual display: Xvfb on :$n: ${reason:-ended with status $status and no output}" >&2
  rm -f "$log" "$log.ready"
  return 1
}
if [ -z "${DISPLAY:-}" ]; then
  tesmira_start_xvfb || { unset -f tesmira_start_xvfb; return 1; }
fi
unset -f tesmira_start_xvfb
