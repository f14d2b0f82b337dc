#!/usr/bin/env bash
# Builds and runs every test: the normal build (with the asset generators),
# then the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# GL tests run in a real window on Xvfb with Mesa's software renderer; audio
# goes to SDL's dummy driver. Build trees: build/release and build/asan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
source scripts/display.sh
export SDL_AUDIODRIVER=dummy
jobs=$(nproc)

echo "== release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMIRA_TESTS=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -V -j "$jobs"

echo "== sanitizer build (address, undefined)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTESMIRA_SANITIZE=ON -DTESMIRA_TOOLS=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan -V -j "$jobs" -LE e2e

echo "== all tests passed"
