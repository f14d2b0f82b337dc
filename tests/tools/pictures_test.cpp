// The generated pictures: files the loader takes, the shapes the passes and
// the text drawer rely on, and a generator that draws the same bytes each run.
#include "support/support.h"

#include <gtest/gtest.h>
#include <pnglite.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pixels are stored row by row with four bytes (R, G, B, A) each; at() returns a pointer to the
// pixel at column x and row y, so x must be below width and y below height.
struct picture {
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *at(unsigned x, unsigned y) const { return &rgba[((size_t)y * width + x) * 4]; }
};

// Reads a PNG into a picture. When the file does not open, the failure is recorded and an empty
// picture of width and height 0 is returned. The format checks only record failures, so loading
// goes on even when the file is not 8-bit RGBA.
picture load(const std::string &path)
{
    // The static flag makes png_init run once, on the first call only.
    static bool ready = false;
    if (!ready)
        png_init(0, 0);
    ready = true;
    picture p;
    png_t png;
    if (png_open_file_read(&png, path.c_str()) != PNG_NO_ERROR) {
        ADD_FAILURE() << path << " does not open";
        return p;
    }
    EXPECT_EQ(png.depth, 8) << path;
    EXPECT_EQ(png.color_type, PNG_TRUECOLOR_ALPHA) << path;
    EXPECT_EQ(png.interlace_method, 0) << path;
    p.width = png.width;
    p.height = png.height;
    // The buffer is zeroed and sized before png_get_data fills it; for example, 256 x 256 pixels
    // take 262144 bytes.
    p.rgba.assign((size_t)p.width * p.height * 4, 0);
    EXPECT_EQ(png_get_data(&png, p.rgba.data()), PNG_NO_ERROR) << path;
    png_close_file(&png);
    return p;
}

// The chunk types of a PNG file in file order.
std::vector<std::string> chunk_types(const std::string &bytes)
{
    std::vector<std::string> types;
    // Skips the 8-byte PNG signature that comes before the first chunk.
    size_t at = 8;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12
    // bytes plus its length. The loop stops once fewer than 12 bytes are left.
    while (at + 12 <= bytes.size()) {
        const uint8_t *b = (const uint8_t *)bytes.data() + at;
        // The length is stored big-endian.
        uint32_t length = (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
        types.emplace_back(bytes.data() + at + 4, 4);
        at += 12 + (size_t)length;
    }
    // Trailing bytes, or a length that runs past the end of the file, leave at unequal to the file
    // size.
    EXPECT_EQ(at, bytes.size()) << "the last chunk does not end the file";
    return types;
}

// v & (v - 1) clears the lowest set bit, so only one set bit gives zero. For example, 64 & 63 is
// 0, which is true, while 48 & 47 is 32, which is false. The v && check keeps 0 out.
bool power_of_two(unsigned v) { return v && !(v & (v - 1)); }

const char *const picture_names[] = {"debug_font.png", "tesmira-2012_1.png", "tesmira-2012_2.png",
                                     "paper_overlay.png", "overlay.png"};

TEST(Pictures, AreThePlainRgbaFilesTheLoaderTakes)
{
    for (const char *name : picture_names) {
        std::string path = std::string("data/") + name;
        std::string bytes = read_file(path);
        ASSERT_GT(bytes.size(), 8u) << path << " is missing: build the assets target";
        ASSERT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << path;
        // IHDR, the image data, IEND: no chunk after the image data.
        std::vector<std::string> types = chunk_types(bytes);
        ASSERT_GE(types.size(), 3u) << path;
        EXPECT_EQ(types.front(), "IHDR") << path;
        EXPECT_EQ(types.back(), "IEND") << path;
        // Every chunk between the first one and the last one must be IDAT.
        for (size_t i = 1; i + 1 < types.size(); i++)
            EXPECT_EQ(types[i], "IDAT") << path << " chunk " << i;
        picture p = load(path);
        EXPECT_TRUE(power_of_two(p.width) && power_of_two(p.height)) << path << " " << p.width << "x" << p.height;
    }
}

TEST(Pictures, FontHasEveryPrintableGlyphWhiteInTheLeftHalfOfItsCell)
{
    picture font = load("data/debug_font.png");
    ASSERT_EQ(font.width, font.height);
    ASSERT_EQ(font.width % 16, 0u);
    // The font is a 16 x 16 grid of square cells, one for each code from 0 to 255. Code 65, for
    // example, is in column 1 of row 4.
    unsigned cell = font.width / 16;
    for (int code = 0; code < 256; code++) {
        unsigned x0 = (code % 16) * cell, y0 = (code / 16) * cell;
        int ink = 0, right_half = 0, not_white = 0;
        for (unsigned y = y0; y < y0 + cell; y++)
            for (unsigned x = x0; x < x0 + cell; x++) {
                const uint8_t *p = font.at(x, y);
                not_white += p[0] != 255 || p[1] != 255 || p[2] != 255;
                if (p[3]) {
                    ink++;
                    // With a 16-pixel cell, an inked pixel counts here once its x offset in the
                    // cell is 8 or more.
                    right_half += x - x0 >= cell / 2;
                }
            }
        EXPECT_EQ(not_white, 0) << "code " << code << ": colour must be white, coverage in alpha";
        EXPECT_EQ(right_half, 0) << "code " << code << " inks the right half of its cell";
        // Space (32) and 127 fall outside this range, so they must stay blank like the control
        // codes and the codes above 127.
        bool printable = code > 32 && code < 127;
        if (printable)
            EXPECT_GT(ink, 8) << "code " << code << " ('" << (char)code << "') is not drawn";
        else
            EXPECT_EQ(ink, 0) << "code " << code << " should stay empty";
    }
}

TEST(Pictures, TitleCardsKeepTheirContentInTheBandA16By9WindowShows)
{
    for (const char *name : {"data/tesmira-2012_1.png", "data/tesmira-2012_2.png"}) {
        picture card = load(name);
        ASSERT_EQ(card.width, card.height) << name;
        // A 16:9 band covers 0.5625 of a square's height. For a 1024-pixel card, top is 1024 x
        // 0.4375 / 2 = 224 and bottom is 800.
        unsigned top = (unsigned)(card.height * (1.0 - 0.5625) / 2.0);
        unsigned bottom = card.height - top;
        const uint8_t background[4] = {30, 28, 24, 255};  // the title pass's clear colour
        int outside = 0, inside = 0;
        for (unsigned y = 0; y < card.height; y++)
            for (unsigned x = 0; x < card.width; x++) {
                // A pixel counts as content when any of its four bytes differs from the
                // background.
                bool plain = memcmp(card.at(x, y), background, 4) == 0;
                if (y < top || y >= bottom)
                    outside += !plain;
                else
                    inside += !plain;
            }
        EXPECT_EQ(outside, 0) << name << ": content outside the middle 56.25 %";
        EXPECT_GT(inside, 20000) << name << " shows almost nothing";
    }
    picture one = load("data/tesmira-2012_1.png"), two = load("data/tesmira-2012_2.png");
    EXPECT_NE(one.rgba, two.rgba) << "the title and the end card are the same picture";
}

// The two bounds the paper must meet: the paper pass takes 0.1 x the texel
// off each channel, which must dim the frame by no more than 9.4 % on
// average, and the grain must show.
TEST(Pictures, PaperDimsAtMost9Point4PercentWithVisibleGrain)
{
    picture paper = load("data/paper_overlay.png");
    double sum = 0, squares = 0;
    for (size_t i = 0; i < paper.rgba.size(); i += 4) {
        // The grey level is the integer mean of R, G and B; alpha is not used.
        int grey = (paper.rgba[i] + paper.rgba[i + 1] + paper.rgba[i + 2]) / 3;
        sum += grey;
        squares += (double)grey * grey;
    }
    double count = paper.rgba.size() / 4;
    double mean = sum / count;
    // This is the standard deviation, taken as the mean of the squares less the square of the
    // mean.
    double spread = std::sqrt(squares / count - mean * mean);
    // 0.1 x mean / 255 is the average share of the frame taken off. A mean of 230 gives 0.090,
    // which passes; a mean above about 239.7 fails.
    EXPECT_LE(0.1 * mean / 255.0, 0.094);
    EXPECT_GT(spread, 10.0) << "no grain to see";
}

TEST(Pictures, OverlayIsSmall)
{
    picture overlay = load("data/overlay.png");
    EXPECT_LE(overlay.width * overlay.height, 64u * 64u);
}

// The paper's image data is stored, so start-up inflates nothing of it: the
// file is larger than its filtered rows.
TEST(Pictures, PaperIsStoredUncompressed)
{
    picture paper = load("data/paper_overlay.png");
    // Each filtered row is one filter byte plus 4 bytes per pixel. For 256 x 256 pixels that is
    // 262400 bytes, which the file must exceed.
    EXPECT_GT(read_file("data/paper_overlay.png").size(),
              (size_t)paper.width * paper.height * 4 + paper.height);
}

TEST(Pictures, GeneratorDrawsTheSameBytesEveryRun)
{
    std::string tool = tool_binary("pictures", "pictures");
    // tool_binary returns an empty path when the generator was not built, and the test is then
    // skipped.
    if (tool.empty())
        GTEST_SKIP() << "built without the asset tools";
    std::string out = scratch_dir() + "/pictures";
    // Runs the generator into a scratch directory with its standard output discarded. Each file it
    // writes is then compared byte for byte with the copy in data/.
    std::string command = "mkdir -p " + out + " && " + tool + " " + out + " > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    for (const char *name : picture_names)
        EXPECT_TRUE(read_file(out + "/" + name) == read_file(std::string("data/") + name)) << name;
}

}  // namespace
