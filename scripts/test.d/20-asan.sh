# The same tests (but the end-to-end ones) with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run. The GL test window keeps
# the driver loaded to the end, so leaks inside Mesa, X11 and SDL keep their
# library names and scripts/lsan.supp can name them. Mesa's software renderer
# runs without worker threads here: LeakSanitizer's stop-the-world tracer can
# fault on threads that are ending while it looks at exit.
(
  export LP_NUM_THREADS=0
  export ASAN_OPTIONS=detect_leaks=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTESMIRA_SANITIZE=ON -DTESMIRA_TOOLS=OFF -DTESMIRA_TESTS=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  ctest --test-dir build/asan -V -j "$jobs" -LE e2e
)
