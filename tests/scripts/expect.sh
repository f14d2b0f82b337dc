# Sourced by the scripts' tests: expect WHAT WANTED GOT says "ok: WHAT", or
# what it got and what was wanted, and counts the failures in $failures.
failures=0
expect() {
  local what=$1 wanted=$2 got=$3
  if [ "$got" = "$wanted" ]; then echo "ok: $what"; else
    printf 'FAILED: %s:\n  got:    %s\n  wanted: %s\n' "$what" "$got" "$wanted"; failures=$((failures + 1))
  fi
}
