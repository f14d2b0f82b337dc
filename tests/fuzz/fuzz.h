// What the libFuzzer targets share: a check that traps (libFuzzer keeps the
// input that made it), and the scratch file a loader reads each input from.
#pragma once

#include "unlink_on_signal.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define REQUIRE(condition)             \
    do {                               \
        if (!(condition))              \
            __builtin_trap();          \
    } while (0)

inline std::string fuzz_scratch_path;

// A new empty file in TMPDIR (else /tmp), named after the target and removed
// when the run ends, so that runs side by side never share one. libFuzzer
// ends an interrupted run with _Exit, past atexit: an interrupt removes it
// too (see fuzz_write_scratch).
inline const std::string &fuzz_make_scratch(const char *target)
{
    const char *directory = getenv("TMPDIR");
    std::string pattern = std::string(directory && *directory ? directory : "/tmp") + "/" +
                          target + "-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    REQUIRE(fd >= 0);
    close(fd);
    fuzz_scratch_path = pattern;
    atexit([] { unlink(fuzz_scratch_path.c_str()); });
    return fuzz_scratch_path;
}

inline void fuzz_write_scratch(const uint8_t *data, size_t size)
{
    // Armed at the first input, once libFuzzer has its own SIGINT and SIGTERM
    // handlers: the file goes first, then libFuzzer ends the run its way.
    static const bool armed = (unlink_on_signal_arm(fuzz_scratch_path.c_str()), true);
    (void)armed;
    FILE *file = fopen(fuzz_scratch_path.c_str(), "wb");
    REQUIRE(file && fwrite(data, 1, size, file) == size && fclose(file) == 0);
}
