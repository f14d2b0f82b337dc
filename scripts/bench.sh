#!/usr/bin/env bash
# Times start-up and then plays the show once, on a virtual display at
# 1280 x 720. Start-up (tools/bench_startup): each step's time and page
# faults up to the end of the first frame, that time with a warm and a cold
# shader cache against a floor of the same round (an empty window's first
# frame plus wvunpack on the same music file), and the music's decode against
# wvunpack's whole run; a step no start-up entered, or a run that failed,
# stops the script with an error. The show (tools/bench_show): each
# section's frame times beside a bare reference renderer. Options are passed
# on to the program in the show's run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMIRA_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target bench_startup bench_show assets
unset DISPLAY  # always headless, on a display of its own
source scripts/display.sh
export SDL_AUDIODRIVER=dummy
build/release/tools/bench_startup/bench_startup
build/release/tools/bench_show/bench_show "$@"
