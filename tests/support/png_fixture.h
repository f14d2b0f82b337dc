// PNG files for tests, written at test time (nothing binary is committed).
// Any colour type, bit depth 8 or 16, and Adam7 interlacing can be written,
// so that both the pictures the loader takes and those it refuses exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum {
    PNG_FIXTURE_GREY = 0,
    PNG_FIXTURE_RGB = 2,
    PNG_FIXTURE_PALETTE = 3,
    PNG_FIXTURE_GREY_ALPHA = 4,
    PNG_FIXTURE_RGBA = 6,
};

// The 8-byte signature, and one chunk: length, type, data, CRC-32.
std::string png_signature();
std::string png_chunk(const char *type, const std::string &data);
// The IHDR chunk's 13 data bytes.
std::string png_header_data(uint32_t width, uint32_t height, int depth, int color_type,
                            int interlace);

// Raw bytes as one zlib stream, as image data chunks hold them.
std::string png_zlib(const std::string &raw);

// A whole PNG file. `samples` holds the rows top to bottom, each packed
// (width x channels x depth / 8 bytes, 16-bit samples big-endian); depth must
// be 8 or 16. Palette pictures get a 256-entry grey palette.
std::string png_encode(uint32_t width, uint32_t height, int depth, int color_type,
                       const std::vector<uint8_t> &samples, bool interlaced = false);
// A file with only a signature, a header and an end chunk: no image data.
std::string png_encode_header_only(uint32_t width, uint32_t height, int depth, int color_type);

// Writes bytes under scratch_dir() and returns the path.
std::string write_scratch(const std::string &name, const std::string &bytes);
