#!/usr/bin/env bash
# Builds the demo with its generated data and plays it from the repository
# root, where it finds data/. Options are passed on to the program (see
# README). Without a display it plays the show once on a virtual display and
# leaves screenshots and the audio in a folder under out/ (scripts/headless.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ]; then scripts/deps.sh; else scripts/deps.sh headless; fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMIRA_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
echo "built build/release/tesmira"

if [ -n "${DISPLAY:-}" ]; then
  exec build/release/tesmira "$@"
fi
exec scripts/headless.sh "$@"
