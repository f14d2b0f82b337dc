// Decoding PNG pictures: what is taken, what is refused and how. Nothing
// here needs a window: refused pictures never reach GL.
#include "support/png_fixture.h"
#include "support/support.h"

#include "base/system.h"
#include "sys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

int open_file_count()
{
    int count = 0;
    for (auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        count++;
    }
    return count;
}

std::string rgba_file(uint32_t width, uint32_t height)
{
    return png_encode(width, height, 8, PNG_FIXTURE_RGBA,
                      std::vector<uint8_t>((size_t)width * height * 4, 200));
}

// An image data chunk whose deflate stream holds a bad block type.
std::string corrupt_data_file()
{
    std::string header = png_chunk("IHDR", png_header_data(4, 4, 8, PNG_FIXTURE_RGBA, 0));
    std::string data = png_zlib(std::string(4 * 17, '\x01'));
    data[2] = '\xff';
    return png_signature() + header + png_chunk("IDAT", data) + png_chunk("IEND", "");
}

} // namespace

TEST(GfxLoadPng, RefusedPicturesGiveOneLineAndNothingElse)
{
    const char *const OPEN = "failed to open file";
    const char *const FORMAT = "invalid format";
    const char *const DECODE = "failed to decode file";
    std::string whole = rgba_file(4, 4);
    struct refused_case {
        const char *name;
        std::string bytes;
        const char *message;
    };
    const refused_case cases[] = {
        {"missing.png", "", OPEN},  // never written
        {"empty.png", "", OPEN},
        {"text.png", "this is a plain text file, not a picture\n", OPEN},
        {"palette.png", png_encode(2, 2, 8, PNG_FIXTURE_PALETTE, {0, 1, 2, 3}), OPEN},
        {"interlaced.png",
         png_encode(4, 4, 8, PNG_FIXTURE_RGBA, std::vector<uint8_t>(64, 9), true), OPEN},
        {"cut_in_header.png", whole.substr(0, 20), OPEN},
        {"grey.png", png_encode(2, 2, 8, PNG_FIXTURE_GREY, {0, 1, 2, 3}), FORMAT},
        {"grey_alpha.png", png_encode(1, 2, 8, PNG_FIXTURE_GREY_ALPHA, {0, 1, 2, 3}), FORMAT},
        {"rgba16.png", png_encode(1, 1, 16, PNG_FIXTURE_RGBA, std::vector<uint8_t>(8, 7)),
         FORMAT},
        {"rgb16.png", png_encode(1, 1, 16, PNG_FIXTURE_RGB, std::vector<uint8_t>(6, 7)), FORMAT},
        // Too large to hold: 19.6e9 bytes, 2^32 bytes (0 when cut to 32
        // bits), and 2^31 bytes, one more than a block can have.
        {"huge.png", png_encode_header_only(70000, 70000, 8, PNG_FIXTURE_RGBA), FORMAT},
        {"wraps.png", png_encode_header_only(65536, 16384, 8, PNG_FIXTURE_RGBA), FORMAT},
        {"just_too_big.png", png_encode_header_only(32768, 16384, 8, PNG_FIXTURE_RGBA), FORMAT},
        {"cut_in_data.png", whole.substr(0, whole.size() / 2), DECODE},
        {"cut_before_end.png", whole.substr(0, whole.size() - 12), DECODE},
        {"corrupt_data.png", corrupt_data_file(), DECODE},
    };
    log_capture_install();
    for (const refused_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = scratch_dir() + "/" + c.name;
        if (std::string(c.name) != "missing.png")
            write_file(path, c.bytes);
        int live_blocks = alloc_stats_get()->live_blocks;
        int files = open_file_count();
        log_capture_clear();
        gfx_image image = {7, 7, 7, nullptr};

        EXPECT_FALSE(gfx_load_png(&image, path.c_str()));

        ASSERT_EQ(log_capture_lines().size(), 1u);
        EXPECT_EQ(log_without_time(log_capture_lines()[0]),
                  std::string("[game/png]: ") + c.message + ". filename='" + path + "'");
        EXPECT_EQ(alloc_stats_get()->live_blocks, live_blocks);
        EXPECT_EQ(open_file_count(), files) << "the file is closed";
        EXPECT_EQ(image.width, 7u) << "the image is left as it was";
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(GfxLoadPng, RowsMissingFromTheFileDecodeAsZeros)
{
    // The decoder reports success for a file without image data, or with
    // fewer rows than its header gives; those rows must not carry whatever
    // the heap held before.
    const uint32_t width = 8, height = 8;
    std::string first_row = std::string(1, '\0') + std::string(width * 4, '\x55');
    std::string header = png_chunk("IHDR", png_header_data(width, height, 8, PNG_FIXTURE_RGBA, 0));
    const struct {
        const char *name;
        std::string bytes;
        int rows_present;
    } cases[] = {
        {"no_data.png", png_encode_header_only(width, height, 8, PNG_FIXTURE_RGBA), 0},
        {"one_row.png",
         png_signature() + header + png_chunk("IDAT", png_zlib(first_row)) +
             png_chunk("IEND", ""),
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write_scratch(c.name, c.bytes);
        void *dirty = tracked_alloc("test", 1, width * height * 4, 1);
        memset(dirty, 0xAB, width * height * 4);
        tracked_free(dirty);
        void *decoder_sized = malloc(height * (width * 4 + 1));
        memset(decoder_sized, 0xAB, height * (width * 4 + 1));
        free(decoder_sized);

        gfx_image image = {};
        ASSERT_TRUE(gfx_load_png(&image, path.c_str()));

        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.bytes_per_pixel, 4u);
        std::vector<uint8_t> expected(width * height * 4, 0);
        std::fill(expected.begin(), expected.begin() + c.rows_present * width * 4, 0x55);
        EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + width * height * 4),
                  expected);
        tracked_free(image.pixels);
    }
}

TEST(GfxLoadPng, RgbPictureDecodesToThreeBytesAPixel)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::string path = write_scratch("rgb3.png", png_encode(3, 1, 8, PNG_FIXTURE_RGB, bytes));
    gfx_image image = {};
    ASSERT_TRUE(gfx_load_png(&image, path.c_str()));
    EXPECT_EQ(image.bytes_per_pixel, 3u);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 9), bytes);
    EXPECT_EQ(tracked_block_list->file, std::string("src/sys"));
    EXPECT_EQ(tracked_block_list->line, 142);
    tracked_free(image.pixels);
}
