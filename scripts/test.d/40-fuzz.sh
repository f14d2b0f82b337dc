# Fuzzes the base library's UTF-8, address and text routines, the picture
# loader (its file checks and the decoder behind them, no window) and the music
# loader, for a short while each with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang); a crash, a failed check or any sanitizer
# report fails the run. The corpora grow in build/fuzz/corpus from run to run;
# the picture and music corpora are seeded with small valid files made here.
# After the picture run, one pass over its corpus prints the share of it that
# reaches the decoder behind the file checks.
# A longer run of one target, by hand after this stage (the README suggests
# the same), for example:
#   build/fuzz/tests/fuzz/png_fuzz -max_total_time=600 -dict=tests/fuzz/png.dict \
#     -artifact_prefix=build/fuzz/ build/fuzz/corpus/png
#   build/fuzz/tests/fuzz/music_fuzz -max_total_time=600 -max_len=16384 \
#     -rss_limit_mb=512 build/fuzz/corpus/music build/fuzz/seeds/music
(
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESMIRA_FUZZ=ON -DTESMIRA_TOOLS=OFF -DTESMIRA_TESTS=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs" --target base_fuzz png_fuzz music_fuzz
  mkdir -p build/fuzz/corpus/base build/fuzz/corpus/png
  build/fuzz/tests/fuzz/base_fuzz -max_total_time=25 -print_final_stats=1 \
    -dict=tests/fuzz/base.dict -artifact_prefix=build/fuzz/ build/fuzz/corpus/base

  # Picture seeds: RGBA and RGB pictures.
  convert -size 4x4 gradient:red-blue -strip PNG32:build/fuzz/corpus/png/seed_rgba.png
  convert -size 3x5 gradient:green-white -strip PNG24:build/fuzz/corpus/png/seed_rgb.png
  convert -size 40x30 -seed 1 plasma:fractal -strip PNG32:build/fuzz/corpus/png/seed_plasma.png
  build/fuzz/tests/fuzz/png_fuzz -max_total_time=25 -print_final_stats=1 \
    -dict=tests/fuzz/png.dict -artifact_prefix=build/fuzz/ build/fuzz/corpus/png
  build/fuzz/tests/fuzz/png_fuzz -runs=0 build/fuzz/corpus/png 2>&1 | grep '^png_fuzz: '

  # Music seeds: small valid music files of every shape the loader meets, encoded
  # by the wavpack tool from a few KiB of digits taken as raw samples.
  seeds=build/fuzz/seeds/music
  mkdir -p "$seeds" build/fuzz/corpus/music
  printf "%05d\n" $(seq 1000) >"$seeds/pcm.raw"  # 6000 bytes
  for shape in "16_stereo:48000,16,2:" "16_mono:44100,16,1:" "24_stereo:48000,24,2:" \
               "8_stereo:48000,8u,2:" "float:48000,32f,2:" "32_three:48000,32,3:" \
               "fast_blocks:48000,16,2:-f --blocksize=300" "high:48000,16,2:-h"; do
    IFS=: read -r name format options <<<"$shape"
    # shellcheck disable=SC2086
    wavpack -q -y --raw-pcm="$format" $options "$seeds/pcm.raw" -o "$seeds/$name.wv"
  done
  rm "$seeds/pcm.raw"
  build/fuzz/tests/fuzz/music_fuzz -max_total_time=20 -max_len=16384 -rss_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix=build/fuzz/ build/fuzz/corpus/music "$seeds"
)
