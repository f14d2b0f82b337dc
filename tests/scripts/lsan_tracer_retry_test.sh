#!/usr/bin/env bash
# The sanitized tests' launcher runs a test once more only where its tests
# all passed and LeakSanitizer's tracer then crashed at exit, and otherwise
# keeps the test's status: a leak report, a failed test, a run cut short,
# another fatal error, or the crash twice still fail.
set -uo pipefail
retry=tests/support/lsan_tracer_retry.sh

dir=$(mktemp -d)
trap 'rm -r "$dir"' EXIT
# A stand-in test: counts its runs, prints what its Nth run is told to print
# (GoogleTest's summary of tests that passed, of one that failed, or none
# for a run cut short; then the crash as the checker printed it on CI, its
# first or second line alone, or a leak report) and ends with that run's
# status.
cat > "$dir/stand_in.sh" <<'STAND_IN'
runs=$(($(cat "$COUNT" 2>/dev/null || echo 0) + 1))
echo "$runs" > "$COUNT"
read -r tests what status <<< "$(sed -n "${runs}p" "$PLAN")"
case $tests in
  passed) echo "[  PASSED  ] 3 tests." ;;
  failed) echo "[  PASSED  ] 2 tests."
          echo "[  FAILED  ] 1 test, listed below:"
          echo "[  FAILED  ] Stand.In" ;;
esac
signal_line="Tracer caught signal 11: addr=0xdc0 pc=0x7f3b02ae80f0 sp=0x7f3af15edd10"
fatal_line="==8910==LeakSanitizer has encountered a fatal error."
case $what in
  crash) echo "$signal_line" >&2; echo "$fatal_line" >&2 ;;
  signal) echo "$signal_line" >&2 ;;
  fatal) echo "$fatal_line" >&2 ;;
  leak) echo "==8910==ERROR: LeakSanitizer: detected memory leaks" >&2 ;;
esac
exit "$status"
STAND_IN

failures=0
# case: its runs' plan (the tests' summary, what each prints, its status);
# wanted status and runs
check() {
  local what=$1 plan=$2 wanted_status=$3 wanted_runs=$4
  printf '%b' "$plan" > "$dir/plan"
  rm -f "$dir/count"
  COUNT=$dir/count PLAN=$dir/plan bash "$retry" bash "$dir/stand_in.sh" > "$dir/out" 2>&1
  local status=$? runs
  runs=$(cat "$dir/count")
  if [ "$status" = "$wanted_status" ] && [ "$runs" = "$wanted_runs" ]; then echo "ok: $what"; else
    echo "FAILED: $what: status $status after $runs runs, wanted $wanted_status after $wanted_runs"
    sed 's/^/  | /' "$dir/out"
    failures=$((failures + 1))
  fi
}
check "the tracer's crash, then a pass" 'passed crash 1\npassed none 0\n' 0 2
if ! grep -q '^Tracer caught signal 11' "$dir/out"; then
  echo "FAILED: the test's own output is not passed on"; failures=$((failures + 1))
fi
check "the tracer's crash twice" 'passed crash 1\npassed crash 1\n' 1 2
check "a failed test and the tracer's crash" 'failed crash 1\npassed none 0\n' 1 1
check "a run cut short and the tracer's crash" 'none crash 1\npassed none 0\n' 1 1
check "the tracer's signal without the fatal error" 'passed signal 1\npassed none 0\n' 1 1
check "a fatal error without the tracer's signal" 'passed fatal 1\npassed none 0\n' 1 1
check "a leak report" 'passed leak 23\npassed none 0\n' 23 1
check "a failure of the test" 'failed none 1\npassed none 0\n' 1 1
check "a pass" 'passed none 0\n' 0 1
exit $((failures > 0))
