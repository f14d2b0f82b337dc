# Sourced: makes sure DISPLAY names a running X server. Without one it starts
# Xvfb with GLX on a free display and stops it when the calling script exits.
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
  Xvfb ":$n" -screen 0 1280x720x24 -noreset +extension GLX +bs >/dev/null 2>&1 &
  TESMIRA_XVFB_PID=$!
  trap 'kill $TESMIRA_XVFB_PID 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
  export DISPLAY=":$n"
fi
