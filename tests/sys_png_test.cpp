// Decoding PNG pictures: what is taken, what is refused and how. Nothing
// here needs a window: refused pictures never reach GL.
#include "support/png_fixture.h"
#include "support/support.h"

#include "base/system.h"
#include "sys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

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

// The rows of a 4 x 4 RGBA picture as the image data holds them: filter
// byte 1 (sub) before each.
std::string raw_rows(uint32_t rows = 4) { return std::string(rows * 17, '\x01'); }

std::string rgba_header(uint32_t width = 4, uint32_t height = 4)
{
    return png_signature() + png_chunk("IHDR", png_header_data(width, height, 8, PNG_FIXTURE_RGBA, 0));
}

// A 4 x 4 RGBA file whose image data chunks hold these bytes, in order.
std::string file_with_data(const std::vector<std::string> &chunks)
{
    std::string file = rgba_header();
    for (const std::string &data : chunks)
        file += png_chunk("IDAT", data);
    return file + png_chunk("IEND", "");
}

// An image data chunk whose deflate stream holds a bad block type.
std::string corrupt_data_file()
{
    std::string data = png_zlib(raw_rows());
    data[2] = '\xff';
    return file_with_data({data});
}

// A zlib stream that needs a preset dictionary to inflate.
std::string zlib_with_dictionary(const std::string &raw)
{
    z_stream zs = {};
    std::string out(compressBound((uLong)raw.size()) + 16, '\0');
    deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>("\x01\x01\x01\x01"), 4);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.data()));
    zs.avail_in = (uInt)raw.size();
    zs.next_out = reinterpret_cast<Bytef *>(&out[0]);
    zs.avail_out = (uInt)out.size();
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A chunk with these raw length field and data bytes and a right CRC.
std::string chunk_claiming(uint32_t length, const char *type, const std::string &data)
{
    std::string chunk = png_chunk(type, data);
    for (int i = 0; i < 4; i++)
        chunk[i] = char(length >> (24 - 8 * i));
    return chunk;
}

std::string with_byte(std::string bytes, size_t at, char value)
{
    bytes[at] = value;
    return bytes;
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
        // It would print a stray line for these: a header chunk of another
        // length ("14"), a file that ends after the signature (a number
        // never read), a damaged zlib header.
        {"header_length.png",
         png_signature() + png_chunk("IHDR", png_header_data(4, 4, 8, PNG_FIXTURE_RGBA, 0) + "x") +
             whole.substr(33),
         OPEN},
        {"signature_only.png", png_signature(), OPEN},
        {"header_crc.png", with_byte(whole, 29, whole[29] ^ 1), OPEN},
        {"zlib_header.png", file_with_data({with_byte(png_zlib(raw_rows()), 0, 0x77)}), DECODE},
        // It would take these for whole pictures, missing rows as zeros.
        {"no_data.png", png_encode_header_only(4, 4, 8, PNG_FIXTURE_RGBA), DECODE},
        {"rows_missing.png", file_with_data({png_zlib(raw_rows(3))}), DECODE},
        {"stream_unfinished.png", file_with_data({png_zlib(raw_rows()).substr(0, 10)}), DECODE},
        // Damage it would not notice, or that makes it allocate by what a
        // length field claims.
        {"rows_too_many.png", file_with_data({png_zlib(raw_rows(5))}), DECODE},
        {"bad_filter.png", file_with_data({png_zlib(with_byte(raw_rows(), 17, 5))}), DECODE},
        {"data_crc.png", with_byte(whole, whole.size() - 16, whole[whole.size() - 16] ^ 1), DECODE},
        {"bytes_after_stream.png", file_with_data({png_zlib(raw_rows()) + "xy"}), DECODE},
        {"chunk_after_stream.png", file_with_data({png_zlib(raw_rows()), png_zlib("")}), DECODE},
        {"two_data_runs.png",
         rgba_header() + png_chunk("IDAT", png_zlib(raw_rows()).substr(0, 6)) +
             png_chunk("tEXt", "a\0b") + png_chunk("IDAT", png_zlib(raw_rows()).substr(6)) +
             png_chunk("IEND", ""),
         DECODE},
        {"length_past_end.png", rgba_header() + chunk_claiming(0x7FFFFFF0, "IDAT", "abc"), DECODE},
        {"length_too_big.png",
         rgba_header() + chunk_claiming(0xFFFFFFF0, "tEXt", "abc") + png_chunk("IEND", ""), DECODE},
        {"end_before_data.png",
         rgba_header() + png_chunk("IEND", "") + png_chunk("IDAT", png_zlib(raw_rows())), DECODE},
        {"fifo.png", "", OPEN},
        {"directory.png", "", OPEN},
        // The decoder would crash on these: a zero-length image data chunk
        // before the stream's end, a stream that asks for a preset dictionary.
        {"empty_first_chunk.png", file_with_data({"", png_zlib(raw_rows())}), DECODE},
        {"empty_middle_chunk.png",
         file_with_data({png_zlib(raw_rows()).substr(0, 5), "", png_zlib(raw_rows()).substr(5)}),
         DECODE},
        {"dictionary.png", file_with_data({zlib_with_dictionary(raw_rows())}), DECODE},
    };
    log_capture_install();
    for (const refused_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name, path = scratch_dir() + "/" + c.name;
        if (name == "fifo.png")
            mkfifo(path.c_str(), 0600);
        else if (name == "directory.png")
            mkdir(path.c_str(), 0700);
        else if (name != "missing.png")
            write_file(path, c.bytes);
        int live_blocks = alloc_stats_get()->live_blocks;
        int files = open_file_count();
        log_capture_clear();
        gfx_image image = {7, 7, 7, nullptr};
        bool loaded = true;

        std::string printed = stdout_of([&] { loaded = gfx_load_png(&image, path.c_str()); });

        EXPECT_FALSE(loaded);
        if (loaded)
            tracked_free(image.pixels);
        EXPECT_EQ(printed, "") << "nothing but the log line";
        EXPECT_EQ(log_messages(), std::vector<std::string>{std::string("[game/png]: ") + c.message +
                                                           ". filename='" + path + "'"});
        EXPECT_EQ(alloc_stats_get()->live_blocks, live_blocks);
        EXPECT_EQ(open_file_count(), files) << "the file is closed";
        EXPECT_EQ(image.width, 7u) << "the image is left as it was";
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST(GfxLoadPng, WholeFilesLoadHoweverTheirDataIsSplit)
{
    // Image data split into chunks anywhere, even inside the zlib header, an
    // empty chunk after the stream's end, a stream whose output fills the
    // check's window exactly, other chunks before the data and bytes after
    // the end chunk.
    std::string stream = png_zlib(raw_rows());
    const uint32_t wide = 4096;  // four rows overfill the 64 KiB window by 4 bytes
    std::string wide_rows;
    for (int row = 0; row < 4; row++)
        wide_rows += std::string(1, '\0') + std::string(wide * 4, char(row));
    const struct {
        const char *name;
        std::string bytes;
        uint32_t width;
    } cases[] = {
        {"one_chunk.png", file_with_data({stream}), 4},
        {"empty_chunk_after_stream.png", file_with_data({stream, ""}), 4},
        {"byte_chunks.png", file_with_data({stream.substr(0, 1), stream.substr(1, 1),
                                            stream.substr(2, 7), stream.substr(9)}), 4},
        {"ancillary_first.png",
         rgba_header() + png_chunk("tEXt", "Comment\0made at test time") +
             png_chunk("IDAT", stream) + png_chunk("IEND", "") + "trailing bytes",
         4},
        {"wide.png",
         rgba_header(wide, 4) + png_chunk("IDAT", png_zlib(wide_rows)) + png_chunk("IEND", ""),
         wide},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = write_scratch(c.name, c.bytes);
        gfx_image image = {};
        std::string printed;
        printed = stdout_of([&] { ASSERT_TRUE(gfx_load_png(&image, path.c_str())); });
        EXPECT_EQ(printed, "");
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, 4u);
        if (c.width == 4) {
            // Sub filter over bytes of 1: each pixel one more than the last.
            for (uint32_t i = 0; i < 16; i++)
                EXPECT_EQ(image.pixels[i], (uint8_t)(i / 4 + 1)) << i;
        } else {
            EXPECT_EQ(image.pixels[(size_t)wide * 4 * 3 + 5], 3);
        }
        tracked_free(image.pixels);
    }
}

TEST(GfxLoadPng, SidesLongerThanGlTakesAreRefusedBeforeDecoding)
{
    log_capture_install();
    gfx_max_texture_size = 4;
    for (uint32_t side : {4u, 5u}) {
        for (bool tall : {false, true}) {
            SCOPED_TRACE(std::to_string(side) + (tall ? " tall" : " wide"));
            uint32_t width = tall ? 1 : side, height = tall ? side : 1;
            std::string path = write_scratch("side.png", rgba_file(width, height));
            int allocations = alloc_stats_get()->total_allocations;
            log_capture_clear();
            gfx_image image = {};
            bool loaded = gfx_load_png(&image, path.c_str());
            EXPECT_EQ(loaded, side <= 4);
            if (loaded) {
                tracked_free(image.pixels);
            } else {
                EXPECT_EQ(alloc_stats_get()->total_allocations, allocations);
                EXPECT_EQ(log_messages(), std::vector<std::string>{
                                              "[game/png]: invalid format. filename='" + path + "'"});
            }
        }
    }
    gfx_max_texture_size = 0;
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

// The budget: sides up to 4096 pixels, and pixels with the mipmap chain up to
// a 2048 x 2048 picture's. Whole pictures just past it, and a header that
// claims 16384 x 16384 (a 1 MB file would decode to 1 GiB), are refused from
// their header, before anything is allocated.
TEST(GfxLoadPng, PicturesOverTheBudgetAreRefusedFromTheirHeader)
{
    log_capture_install();
    const struct {
        uint32_t width, height;
        bool whole, loads;
    } cases[] = {
        {4096, 1, true, true},       {1, 4096, true, true},       {2048, 2048, true, true},
        {4097, 1, true, false},      {1, 4097, true, false},      {2049, 2048, true, false},
        {2048, 2049, true, false},   {4096, 2048, false, false},  {16384, 16384, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string bytes = c.whole ? rgba_file(c.width, c.height)
                                    : png_encode_header_only(c.width, c.height, 8, PNG_FIXTURE_RGBA);
        std::string path = write_scratch("budget.png", bytes);
        int allocations = alloc_stats_get()->total_allocations;
        log_capture_clear();
        gfx_image image = {};
        bool loaded = gfx_load_png(&image, path.c_str());
        EXPECT_EQ(loaded, c.loads);
        if (loaded) {
            tracked_free(image.pixels);
            continue;
        }
        EXPECT_EQ(alloc_stats_get()->total_allocations, allocations);
        EXPECT_EQ(log_messages(),
                  std::vector<std::string>{"[game/png]: invalid format. filename='" + path + "'"});
    }
}
