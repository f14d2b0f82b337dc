# Fuzzes the base library's UTF-8, address and text routines, and the picture
# loader (its file checks and the decoder behind them, no window), for a short
# while each with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang); a crash, a failed check or any sanitizer report fails the run. The
# corpora grow in build/fuzz/corpus from run to run; the picture corpus is
# seeded with small valid files made here. A longer run of one target, for
# example ten minutes of the picture loader:
#   build/fuzz/tests/fuzz/png_fuzz -max_total_time=600 -dict=tests/fuzz/png.dict \
#     -artifact_prefix=build/fuzz/ build/fuzz/corpus/png
(
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESMIRA_FUZZ=ON -DTESMIRA_TOOLS=OFF -DTESMIRA_TESTS=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs" --target base_fuzz png_fuzz
  mkdir -p build/fuzz/corpus/base build/fuzz/corpus/png
  build/fuzz/tests/fuzz/base_fuzz -max_total_time=25 -print_final_stats=1 \
    -dict=tests/fuzz/base.dict -artifact_prefix=build/fuzz/ build/fuzz/corpus/base
  # Seeds: RGBA and RGB pictures.
  convert -size 4x4 gradient:red-blue -strip PNG32:build/fuzz/corpus/png/seed_rgba.png
  convert -size 3x5 gradient:green-white -strip PNG24:build/fuzz/corpus/png/seed_rgb.png
  convert -size 40x30 -seed 1 plasma:fractal -strip PNG32:build/fuzz/corpus/png/seed_plasma.png
  build/fuzz/tests/fuzz/png_fuzz -max_total_time=25 -print_final_stats=1 \
    -dict=tests/fuzz/png.dict -artifact_prefix=build/fuzz/ build/fuzz/corpus/png
)
