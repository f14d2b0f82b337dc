#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with "test", those the
# tests need too, llvm among them for the symbolizer that names functions
# and lines in sanitizer and fuzzer reports; with "headless", what
# scripts/headless.sh captures the screen, finds the window and picks the
# shots with; with "bench", the WavPack tool scripts/bench.sh times the
# decode against; with "profile", valgrind for the README's instruction
# counts).
# Idempotent: installs only what is missing, and runs apt-get only then. Must
# run as root on Debian 12.
set -euo pipefail

build=(g++ cmake ninja-build pkg-config
       libsdl1.2-dev libpnglite-dev libwavpack-dev libglu1-mesa-dev zlib1g-dev
       libgl1-mesa-dri
       libfluidsynth-dev fluid-soundfont-gm musescore-general-soundfont libebur128-dev
       libcairo2-dev fonts-dejavu-core
       xvfb xauth)
test=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev llvm
      xdotool imagemagick x11-apps wavpack)
headless=(imagemagick x11-apps x11-utils)
bench=(wavpack)
profile=(valgrind)

wanted=("${build[@]}")
[ "${1:-}" = test ] && wanted+=("${test[@]}")
[ "${1:-}" = headless ] && wanted+=("${headless[@]}")
[ "${1:-}" = bench ] && wanted+=("${bench[@]}")
[ "${1:-}" = profile ] && wanted+=("${profile[@]}")

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
