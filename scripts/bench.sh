#!/usr/bin/env bash
# Plays the show once on a virtual display at 1280 x 720 and prints the time
# from start to the first frame and each section's frame times beside a bare
# reference renderer (tools/bench_show). Options are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target bench_show assets
unset DISPLAY  # always headless, on a display of its own
source scripts/display.sh
export SDL_AUDIODRIVER=dummy
build/release/tools/bench_show/bench_show "$@"
