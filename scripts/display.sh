# Sourced: where DISPLAY is unset or empty, starts Xvfb with GLX on a free
# display number, exports DISPLAY for it and stops it when the calling script
# exits; where that Xvfb does not come up, it says why in one line and returns
# 1, which ends a calling script that stops on errors. A DISPLAY already set
# is left as it is, whether a server answers there or not.
# Without DISPLAY no window opens: the program and the tools ask SDL 1.2 for
# its X11 driver (unless SDL_VIDEODRIVER names one), which then says so. Left
# to choose, SDL would fall back to its text-mode driver (libcaca), which
# writes escape codes to standard output and has no OpenGL.
# +bs lets a window ask the server to keep its contents while other windows
# cover it: GL tests running side by side read back what they presented.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  # Xvfb writes the number to descriptor 3 once it takes connections. A
  # server this script cannot see may hold the number (another container's,
  # sharing the sockets): this Xvfb then ends, and clients would reach that
  # server instead.
  tesmira_xvfb_log=$(mktemp)
  Xvfb ":$n" -displayfd 3 -screen 0 1280x720x24 -noreset +extension GLX +bs \
    3>"$tesmira_xvfb_log.ready" >"$tesmira_xvfb_log" 2>&1 &
  TESMIRA_XVFB_PID=$!
  trap 'kill $TESMIRA_XVFB_PID 2>/dev/null || true' EXIT
  for _ in $(seq 200); do
    [ -s "$tesmira_xvfb_log.ready" ] || ! kill -0 "$TESMIRA_XVFB_PID" 2>/dev/null && break
    sleep 0.05
  done
  if [ -s "$tesmira_xvfb_log.ready" ] && kill -0 "$TESMIRA_XVFB_PID" 2>/dev/null; then
    export DISPLAY=":$n"
    rm -f "$tesmira_xvfb_log" "$tesmira_xvfb_log.ready"
  else
    kill "$TESMIRA_XVFB_PID" 2>/dev/null || true
    # Its fatal error: the line after "Fatal server error:", in "(EE)" marks.
    tesmira_xvfb_reason=$(sed -n '/^Fatal server error:/{n;s/^(EE) //;s/(EE) *$//;p;q}' "$tesmira_xvfb_log")
    echo "no virtual display: Xvfb on :$n: ${tesmira_xvfb_reason:-took no connections within 10 s}" >&2
    rm -f "$tesmira_xvfb_log" "$tesmira_xvfb_log.ready"
    return 1
  fi
fi
