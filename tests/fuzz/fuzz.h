// What the libFuzzer targets share: a check that traps (libFuzzer keeps the
// input that made it), and the in-memory file a loader reads each input from.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#define REQUIRE(condition)             \
    do {                               \
        if (!(condition))              \
            __builtin_trap();          \
    } while (0)

inline int fuzz_scratch_fd = -1;

// A file in memory, named after the target, that the loaders open by its
// path: it goes with the process however the run ends (an interrupt, a
// crash that libFuzzer ends with _Exit, SIGKILL), so that nothing is left in
// TMPDIR and no handler of ours sits in front of libFuzzer's.
inline std::string fuzz_make_scratch(const char *target)
{
    fuzz_scratch_fd = memfd_create(target, MFD_CLOEXEC);
    REQUIRE(fuzz_scratch_fd >= 0);
    return "/proc/self/fd/" + std::to_string(fuzz_scratch_fd);
}

inline void fuzz_write_scratch(const uint8_t *data, size_t size)
{
    REQUIRE(ftruncate(fuzz_scratch_fd, 0) == 0);
    REQUIRE(size == 0 || pwrite(fuzz_scratch_fd, data, size, 0) == (ssize_t)size);
}
