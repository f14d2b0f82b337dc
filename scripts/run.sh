#!/usr/bin/env bash
# Builds the demo with its generated data and plays it from the repository
# root. Options are passed on to the program (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMIRA_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
echo "built build/release/tesmira"
