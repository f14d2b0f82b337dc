#!/usr/bin/env bash
# Runs a sanitized test, and runs it once more where LeakSanitizer's own
# tracer crashed while it stopped the process for the leak check at exit
# ("Tracer caught signal"): a rare fault of the checker, seen once on CI,
# that says nothing of the test or of leaks. Any other failure, or the same
# crash twice, stands.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q '^Tracer caught signal' "$out" &&
  grep -q 'LeakSanitizer has encountered a fatal error' "$out"; then
  echo "lsan_tracer_retry: LeakSanitizer's tracer crashed at exit; running once more"
  "$@"
  status=$?
fi
exit "$status"
