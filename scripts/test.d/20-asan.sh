# The same tests (but the end-to-end ones) with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the real program once; any report fails
# the run. The GL test window keeps
# the driver loaded to the end, so leaks inside Mesa, X11 and SDL keep their
# library names and scripts/lsan.supp can name them. Mesa's software renderer
# runs without worker threads here: LeakSanitizer's stop-the-world tracer can
# fault on threads that are ending while it looks at exit. The leak
# checker does not follow dynamic TLS blocks either
# (intercept_tls_get_addr=0): this libasan takes a block that its heap
# puts 16 bytes into a page for one with an old glibc header before it,
# reads a nonsense range from the bytes there, and its tracer faults
# scanning that at exit ("Tracer caught signal 11", about one run in ten
# on two busy cores). Leaving them out adds no leak report here.
(
  export LP_NUM_THREADS=0
  export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTESMIRA_SANITIZE=ON -DTESMIRA_TOOLS=OFF -DTESMIRA_TESTS=ON >/dev/null
  cmake --build build/asan -j "$jobs"
  ctest --test-dir build/asan -V -j "$jobs" --no-tests=error -LE e2e
  # The real program once end to end: a short part of the show with a seek,
  # the camera lines and Esc. Its GL driver is preloaded, so that it stays
  # loaded to the end and its leaks keep their library names; the program's
  # suppressions name only those and Xlib (every leak allocated through
  # libX11: one of its two leaks has no function name to match).
  multiarch=$(gcc -print-multiarch)
  TESMIRA_PROGRAM_PRELOAD="$(gcc -print-file-name=libasan.so) \
/usr/lib/$multiarch/libGLX_mesa.so.0 /usr/lib/$multiarch/dri/swrast_dri.so" \
  LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-program.supp:print_suppressions=0 \
  GTEST_FILTER=ShellE2e.ShowLoadsPlaysSeeksLogsAndQuits \
    ctest --test-dir build/asan -V --no-tests=error -R '^shell_e2e_test$'
)
