// PNG files written at test time (see png_fixture.h).
#include "support/png_fixture.h"

#include "support/support.h"

#include <zlib.h>

#include <cstdlib>

// Four bytes, most significant first: 13 becomes 0, 0, 0, 13.
static std::string be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length 8 is given explicitly, so the string holds exactly the eight signature bytes.
std::string png_signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

std::string png_chunk(const char *type, const std::string &data)
{
    // Exactly four bytes of type are taken; the CRC covers type and data but not the length.
    std::string body = std::string(type, 4) + data;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(body.data()), (uInt)body.size());
    return be32((uint32_t)data.size()) + body + be32((uint32_t)crc);
}

std::string png_header_data(uint32_t width, uint32_t height, int depth, int color_type,
                            int interlace)
{
    // Compression method and filter method are written as 0.
    return be32(width) + be32(height) + char(depth) + char(color_type) + char(0) + char(0) +
           char(interlace);
}

static int channels(int color_type)
{
    // Grey, palette and any unlisted type are one sample per pixel.
    switch (color_type) {
    case PNG_FIXTURE_RGB: return 3;
    case PNG_FIXTURE_GREY_ALPHA: return 2;
    case PNG_FIXTURE_RGBA: return 4;
    default: return 1;
    }
}

// Filter type 0 (none) before every row of every pass.
static std::string scanlines(uint32_t width, uint32_t height, size_t pixel_bytes,
                             const std::vector<uint8_t> &samples, bool interlaced)
{
    // Each Adam7 pass is {first column, first row, column step, row step}.
    static const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // The non-interlaced case is one pass starting at 0, 0 with step 1.
    static const int whole[1][4] = {{0, 0, 1, 1}};
    const int(*passes)[4] = interlaced ? adam7 : whole;
    int pass_count = interlaced ? 7 : 1;
    std::string out;
    for (int p = 0; p < pass_count; p++) {
        const int *pass = passes[p];
        for (uint32_t y = pass[1]; y < height; y += pass[3]) {
            // A pass whose first column lies beyond the width has no pixels in any row, so it gets
            // no rows and no filter bytes; at width 1, for example, the pass starting at column 4
            // is empty.
            if ((uint32_t)pass[0] >= width)
                break;
            out += char(0);
            for (uint32_t x = pass[0]; x < width; x += pass[2]) {
                const uint8_t *pixel = &samples[((size_t)y * width + x) * pixel_bytes];
                out.append(reinterpret_cast<const char *>(pixel), pixel_bytes);
            }
        }
    }
    return out;
}

std::string png_zlib(const std::string &raw)
{
    // compressBound gives the largest possible output; the buffer is cut to the real size after
    // compress.
    uLongf size = compressBound((uLong)raw.size());
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef *>(&out[0]), &size,
                 reinterpret_cast<const Bytef *>(raw.data()), (uLong)raw.size()) != Z_OK)
        abort();
    out.resize(size);
    return out;
}

std::string png_encode(uint32_t width, uint32_t height, int depth, int color_type,
                       const std::vector<uint8_t> &samples, bool interlaced)
{
    // For example, RGBA at depth 16 gives 4 x 16 / 8 = 8 bytes per pixel.
    size_t pixel_bytes = (size_t)channels(color_type) * depth / 8;
    // A depth other than 8 or 16, or a sample count not equal to width x height x pixel_bytes,
    // aborts the test binary.
    if ((depth != 8 && depth != 16) || samples.size() != (size_t)width * height * pixel_bytes)
        abort();
    std::string file = png_signature() +
                       png_chunk("IHDR", png_header_data(width, height, depth, color_type,
                                                         interlaced ? 1 : 0));
    if (color_type == PNG_FIXTURE_PALETTE) {
        std::string palette;
        // Entry i is i, i, i, so palette indices read as grey levels.
        for (int i = 0; i < 256; i++)
            palette += std::string(3, char(i));
        file += png_chunk("PLTE", palette);
    }
    file += png_chunk("IDAT", png_zlib(scanlines(width, height, pixel_bytes, samples, interlaced)));
    return file + png_chunk("IEND", "");
}

std::string png_encode_header_only(uint32_t width, uint32_t height, int depth, int color_type)
{
    // Interlace is 0 and no IDAT chunk is written.
    return png_signature() + png_chunk("IHDR", png_header_data(width, height, depth, color_type, 0)) +
           png_chunk("IEND", "");
}

std::string write_scratch(const std::string &name, const std::string &bytes)
{
    std::string path = scratch_dir() + "/" + name;
    write_file(path, bytes);
    return path;
}
