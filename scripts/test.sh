#!/usr/bin/env bash
# Builds and runs every test. The stages are the scripts in scripts/test.d,
# run in name order; the first that fails stops the run. GL tests run in a
# real window on Xvfb with Mesa's software renderer; audio goes to SDL's dummy
# driver. Build trees live under build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
source scripts/display.sh
export SDL_AUDIODRIVER=dummy
jobs=$(nproc)

for stage in scripts/test.d/*.sh; do
  echo "== $(basename "$stage" .sh)"
  source "$stage"
done
echo "== all tests passed"
