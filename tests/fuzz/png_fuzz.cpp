// libFuzzer target for the picture loader: everything gfx_load_png does
// before a picture would reach GL, that is the file checks and the decoder
// behind them. No window is needed. Each input is written to a file and
// loaded; the checks below hold for every input and trap when one does not:
// a loaded picture is as large as it says and within GL's limit, nothing is
// left allocated, and nothing is printed (the decoder's stray lines go to
// standard output, which here is a pipe looked at after every input).
//
// A mutant almost never keeps its chunks' CRCs and its zlib stream's check
// value right, and the file checks refuse it before inflate, the row checks
// and the decoder. So for 7 inputs in 8 (chosen by the input's own CRC-32,
// the same every time it is run) both are made right before the file is
// written; the rest go in as they are, which keeps those refusals covered. At
// exit the target prints to standard error how many inputs the decoder read
// and decoded: run over a corpus with -runs=0, that is the corpus's share
// that reaches it (one more input than the corpus holds: libFuzzer's empty
// one).
//
// Linked with --wrap=png_open_read --wrap=png_get_data (CMakeLists.txt), so
// that the two counts come from the decoder's own entry points.
#include "base/system.h"
#include "fuzz.h"
#include "sys.h"

#include <pnglite.h>
#include <poll.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The software renderer's limit, as gfx_open would read it.
static const int32_t MAX_TEXTURE_SIZE = 16384;

static std::string picture_path;
static int printed_fd = -1;

struct input_counts {
    long inputs, checks_made_right, header_read, data_decoded, loaded;
    uint32_t written_crc;              // of the file as written for this input
    std::set<uint32_t> decoded_files;  // by that CRC: mutants, not the seeds again
    unsigned filter_types;             // of this input's image data rows, one bit each
};
static input_counts counts;

// The decoder is not instrumented, so a mutant that reaches it shows the
// fuzzer nothing new and would not be kept. These counters, which libFuzzer
// takes as coverage, tell it which row filter types (a bit each, bit 5 for
// any other) and which colour type the image data handed to the decoder had.
__attribute__((used, section("__libfuzzer_extra_counters"))) static uint8_t decoded_kinds[128];

extern "C" {
int __real_png_open_read(png_t *png, png_read_callback_t read, void *user);
int __real_png_get_data(png_t *png, unsigned char *data);

int __wrap_png_open_read(png_t *png, png_read_callback_t read, void *user)
{
    counts.header_read++;
    return __real_png_open_read(png, read, user);
}

int __wrap_png_get_data(png_t *png, unsigned char *data)
{
    counts.data_decoded++;
    counts.decoded_files.insert(counts.written_crc);
    decoded_kinds[(counts.filter_types & 63) | (png->color_type == PNG_TRUECOLOR_ALPHA) << 6] = 1;
    return __real_png_get_data(png, data);
}
}

static void print_counts()
{
    fprintf(stderr,
            "png_fuzz: %ld inputs, %ld with their checks made right; the decoder read the header "
            "of %ld and the image data of %ld (%.1f%%, %zu different files); %ld loaded\n",
            counts.inputs, counts.checks_made_right, counts.header_read, counts.data_decoded,
            counts.inputs ? 100.0 * counts.data_decoded / counts.inputs : 0.0,
            counts.decoded_files.size(), counts.loaded);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    picture_path = fuzz_make_scratch("png_fuzz");
    int ends[2];
    if (pipe(ends) != 0)
        abort();
    dup2(ends[1], 1);
    close(ends[1]);
    printed_fd = ends[0];
    gfx_max_texture_size = MAX_TEXTURE_SIZE;
    atexit(print_counts);
    return 0;
}

static uint32_t be32(const uint8_t *bytes)
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

static void put_be32(uint8_t *bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[i] = (uint8_t)(value >> (24 - 8 * i));
}

// The whole chunks after the signature, as (offset, data length); a chunk
// that runs past the end ends the list.
static std::vector<std::pair<size_t, uint32_t>> whole_chunks(const std::vector<uint8_t> &bytes)
{
    std::vector<std::pair<size_t, uint32_t>> chunks;
    size_t size = bytes.size();
    for (size_t at = 8; at + 12 <= size && be32(&bytes[at]) <= size - at - 12;) {
        chunks.push_back({at, be32(&bytes[at])});
        at += 12 + (size_t)chunks.back().second;
    }
    return chunks;
}

// Where each byte of the image data chunks' joined data lies in the file.
static std::vector<size_t> image_data_offsets(const std::vector<uint8_t> &bytes)
{
    std::vector<size_t> offsets;
    for (auto [at, length] : whole_chunks(bytes))
        if (memcmp(&bytes[at + 4], "IDAT", 4) == 0)
            for (uint32_t i = 0; i < length; i++)
                offsets.push_back(at + 8 + i);
    return offsets;
}

// The rows' filter types in a piece of inflated image data, given the
// header's row length; next_row is the offset of the next row's filter byte.
static void note_filter_types(const std::vector<uint8_t> &bytes, uint64_t produced,
                              const uint8_t *piece, size_t count, uint64_t *next_row)
{
    if (bytes.size() < 29 || memcmp(&bytes[12], "IHDR", 4) != 0)
        return;
    uint64_t row_bytes = 1 + (uint64_t)be32(&bytes[16]) * (bytes[25] == 6 ? 4 : 3);
    for (; *next_row < produced + count; *next_row += row_bytes)
        counts.filter_types |= 1u << std::min<unsigned>(piece[*next_row - produced], 5);
}

// Mutated image data almost always fails the zlib stream's own check value
// (the Adler-32 of what it inflates to). When the joined image data holds a
// stream that inflates to its end without that check, the check is made
// right where the stream stores it.
static void make_stream_check_right(std::vector<uint8_t> *bytes)
{
    std::vector<size_t> offsets = image_data_offsets(*bytes);
    std::vector<uint8_t> joined;
    for (size_t at : offsets)
        joined.push_back((*bytes)[at]);
    z_stream zs = {};
    if (joined.empty() || inflateInit(&zs) != Z_OK)
        return;
    inflateValidate(&zs, 0);
    zs.next_in = joined.data();
    zs.avail_in = (uInt)joined.size();
    uLong check = adler32(0L, nullptr, 0);
    int result = Z_OK;
    uint64_t next_row = 0;
    // The fuzzer's inputs are small; so is the work, even for a zlib bomb.
    static uint8_t window[1 << 16];
    for (int pieces = 0; result == Z_OK && pieces < 1024; pieces++) {
        zs.next_out = window;
        zs.avail_out = sizeof window;
        uint64_t produced = zs.total_out;
        result = inflate(&zs, Z_NO_FLUSH);
        size_t count = sizeof window - zs.avail_out;
        check = adler32(check, window, (uInt)count);
        note_filter_types(*bytes, produced, window, count, &next_row);
    }
    if (result == Z_STREAM_END && zs.total_in >= 4) {
        uint8_t stored[4];
        put_be32(stored, (uint32_t)check);
        for (int i = 0; i < 4; i++)
            (*bytes)[offsets[zs.total_in - 4 + i]] = stored[i];
    }
    inflateEnd(&zs);
}

// The input with its image data's check value and every whole chunk's CRC
// (over its type and data) made right.
static std::vector<uint8_t> with_checks_made_right(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    make_stream_check_right(&bytes);
    for (auto [at, length] : whole_chunks(bytes))
        put_be32(&bytes[at + 8 + length], (uint32_t)crc32(0L, &bytes[at + 4], 4 + length));
    return bytes;
}

static void write_input(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    counts.filter_types = 0;
    if ((crc32(0L, data, (uInt)size) & 7) != 0) {
        counts.checks_made_right++;
        bytes = with_checks_made_right(data, size);
    }
    counts.written_crc = (uint32_t)crc32(0L, bytes.data(), (uInt)bytes.size());
    fuzz_write_scratch(bytes.data(), bytes.size());
}

static bool nothing_printed()
{
    fflush(stdout);
    pollfd printed = {printed_fd, POLLIN, 0};
    return poll(&printed, 1, 0) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    counts.inputs++;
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
        counts.loaded++;
    } else {
        REQUIRE(image.pixels == nullptr);
    }
    REQUIRE(alloc_stats_get()->live_blocks == live_blocks);
    REQUIRE(nothing_printed());
    return 0;
}
