// libFuzzer target for the picture loader: everything gfx_load_png does
// before a picture would reach GL, that is the file checks and the decoder
// behind them. No window is needed. Each input is written to a file and
// loaded; the checks below hold for every input and trap when one does not:
// a loaded picture is as large as it says and within GL's limit, nothing is
// left allocated, and nothing is printed (the decoder's stray lines go to
// standard output, which here is a pipe looked at after every input).
#include "base/system.h"
#include "sys.h"

#include <poll.h>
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

// The software renderer's limit, as gfx_open would read it.
static const int32_t MAX_TEXTURE_SIZE = 16384;

static std::string picture_path;
static int printed_fd = -1;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *directory = getenv("TMPDIR");
    picture_path = std::string(directory ? directory : "/tmp") + "/png_fuzz_" +
                   std::to_string(getpid()) + ".png";
    int ends[2];
    if (pipe(ends) != 0)
        abort();
    dup2(ends[1], 1);
    close(ends[1]);
    printed_fd = ends[0];
    gfx_max_texture_size = MAX_TEXTURE_SIZE;
    return 0;
}

static void write_input(const uint8_t *data, size_t size)
{
    FILE *file = fopen(picture_path.c_str(), "wb");
    REQUIRE(file && fwrite(data, 1, size, file) == size && fclose(file) == 0);
}

static bool nothing_printed()
{
    fflush(stdout);
    pollfd printed = {printed_fd, POLLIN, 0};
    return poll(&printed, 1, 0) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    write_input(data, size);
    int32_t live_blocks = alloc_stats_get()->live_blocks;
    gfx_image image = {0, 0, 0, nullptr};

    if (gfx_load_png(&image, picture_path.c_str())) {
        REQUIRE(image.bytes_per_pixel == 3 || image.bytes_per_pixel == 4);
        REQUIRE(image.width >= 1 && image.width <= (uint32_t)MAX_TEXTURE_SIZE);
        REQUIRE(image.height >= 1 && image.height <= (uint32_t)MAX_TEXTURE_SIZE);
        // Every byte is read: AddressSanitizer sees a block shorter than that.
        size_t bytes = (size_t)image.width * image.height * image.bytes_per_pixel;
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; i++)
            sum += image.pixels[i];
        volatile unsigned sink = sum;
        (void)sink;
        tracked_free(image.pixels);
    } else {
        REQUIRE(image.pixels == nullptr);
    }
    REQUIRE(alloc_stats_get()->live_blocks == live_blocks);
    REQUIRE(nothing_printed());
    return 0;
}
