# The audio callback against the main thread's start, seek and clock reads,
# with ThreadSanitizer: only the test that runs the two threads is built.
(
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTESMIRA_TSAN=ON -DTESMIRA_TOOLS=OFF -DTESMIRA_TESTS=ON >/dev/null
  cmake --build build/tsan -j "$jobs" --target snd_device_test
  ctest --test-dir build/tsan -V --no-tests=error -R '^snd_device_test$'
)
