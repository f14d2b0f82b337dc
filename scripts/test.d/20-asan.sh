# The same tests (but the end-to-end ones) with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run. Leak checking stays on
# for the tests without a window; in the GL tests Mesa's software renderer
# leaks from its generated code, which LeakSanitizer cannot attribute to a
# library (so no suppression can name it), and leak checking is off there.
(
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTESMIRA_SANITIZE=ON -DTESMIRA_TOOLS=OFF -DTESMIRA_TESTS=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan -V -j "$jobs" -LE "e2e|gl"
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build/asan -V -j "$jobs" -L gl
)
