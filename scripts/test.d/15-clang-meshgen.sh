# The mesh generator built with clang must write the committed mesh data too:
# the data may depend on nothing the two compilers do differently (such as
# the order in which a call's arguments are evaluated). Only meshgen is built.
(
  cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESMIRA_TOOLS=ON -DTESMIRA_TESTS=ON >/dev/null
  cmake --build build/clang -j "$jobs" --target meshgen
  ctest --test-dir build/clang -V --no-tests=error -R '^mesh_data_generated$'
)
