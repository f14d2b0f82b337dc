# The normal build, with the asset generators, and all its tests.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMIRA_TESTS=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -V -j "$jobs" --no-tests=error
