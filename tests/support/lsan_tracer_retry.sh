#!/usr/bin/env bash
# Runs a sanitized test, and runs it once more where its tests all passed
# (GoogleTest's "[  PASSED  ]" line and no "[  FAILED  ]" line) and
# LeakSanitizer's own tracer then crashed in the leak check at exit
# ("Tracer caught signal" and "LeakSanitizer has encountered a fatal
# error"), as sys_gl_test's did twice on CI before scripts/test.d/20-asan.sh
# turned off the checker's tracking of dynamic TLS, which caused those.
# Any other failure, or the same crash twice, stands.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out" &&
  grep -q '^Tracer caught signal' "$out" &&
  grep -q 'LeakSanitizer has encountered a fatal error' "$out"; then
  echo "lsan_tracer_retry: LeakSanitizer's tracer crashed at exit; running once more"
  "$@"
  status=$?
fi
exit "$status"
