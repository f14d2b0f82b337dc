# Fuzzes the base library's UTF-8, address and text routines for a short
# while with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang); a crash, a failed check or any sanitizer report fails the run.
# The corpus grows in build/fuzz/corpus from run to run.
(
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESMIRA_FUZZ=ON -DTESMIRA_TOOLS=OFF -DTESMIRA_TESTS=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs" --target base_fuzz
  mkdir -p build/fuzz/corpus/base
  build/fuzz/tests/fuzz/base_fuzz -max_total_time=25 -print_final_stats=1 \
    -dict=tests/fuzz/base.dict -artifact_prefix=build/fuzz/ build/fuzz/corpus/base
)
