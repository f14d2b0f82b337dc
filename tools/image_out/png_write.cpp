// The tools' PNG writer (see png_write.h).
#include "png_write.h"

#include "file_out.h"

#include <pnglite.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include <vector>

namespace {

// pnglite's output, gathered in memory: the file is written in one piece.
unsigned append_bytes(void *input, size_t size, size_t count, void *user_pointer)
{
    auto *file = static_cast<std::vector<unsigned char> *>(user_pointer);
    const unsigned char *bytes = static_cast<const unsigned char *>(input);
    // Appends size*count bytes to the vector; returning count tells pnglite that every item was
    // taken, as fwrite's return would.
    file->insert(file->end(), bytes, bytes + size * count);
    return (unsigned)count;
}

}  // namespace

bool png_write_rows(const char *tool, const std::string &path, const unsigned char *rows, int width, int height,
                    int channels)
{
    png_init(nullptr, nullptr);
    std::vector<unsigned char> file;
    png_t png;
    // The encoded PNG builds up in `file` through append_bytes, so nothing at `path` is touched
    // until the whole image is in memory.
    int status = png_open_write(&png, append_bytes, &file);
    // Any channel count other than 4 is encoded as RGB, 3 bytes a pixel.
    int colour = channels == 4 ? PNG_TRUECOLOR_ALPHA : PNG_TRUECOLOR;
    // pnglite takes the rows as writable but only reads them.
    if (status == PNG_NO_ERROR)
        status = png_set_data(&png, unsigned(width), unsigned(height), 8, colour,
                              const_cast<unsigned char *>(rows));
    // A failure to start the stream or to encode the rows is reported with pnglite's own message,
    // and the file at `path` stays as it was.
    if (status != PNG_NO_ERROR) {
        file_out_failed(tool, path, png_error_string(status));
        return false;
    }
    return file_out_replace(tool, path, file.data(), file.size());
}

// Most significant byte first, as PNG stores its integers: 258 goes out as 00 00 01 02.
static void put_be32(std::string *out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(char(value >> shift));
}

// A chunk is its data's length, the four-byte type, the data, then a CRC-32 over type and data but
// not the length.
static void put_chunk(std::string *out, const char *type, const std::string &data)
{
    put_be32(out, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    *out += body;
    put_be32(out, (uint32_t)crc32(0L, reinterpret_cast<const Bytef *>(body.data()), (uInt)body.size()));
}

// The whole file: signature, header, one image data chunk of stored deflate
// blocks over the rows (each after filter byte 0), end chunk.
static std::string stored_png(const unsigned char *rows, int width, int height, int channels)
{
    size_t stride = (size_t)width * channels;
    std::string raw;
    // Each row is a filter byte plus its pixels: 3 RGB pixels make 9 + 1 = 10 bytes a row.
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; y++) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char *>(rows) + stride * y, stride);
    }
    // Level 0 has zlib put the rows in stored blocks inside a zlib stream, which is the form IDAT
    // holds; compressBound leaves room for the block and stream headers.
    uLongf size = compressBound((uLong)raw.size());
    std::string data(size, '\0');
    if (compress2(reinterpret_cast<Bytef *>(&data[0]), &size,
                  reinterpret_cast<const Bytef *>(raw.data()), (uLong)raw.size(), 0) != Z_OK)
        return "";
    data.resize(size);

    std::string header;
    put_be32(&header, (uint32_t)width);
    put_be32(&header, (uint32_t)height);
    // Bit depth 8, the colour type, then compression, filter and interlace methods, all 0.
    header += std::string{8, char(channels == 4 ? PNG_TRUECOLOR_ALPHA : PNG_TRUECOLOR), 0, 0, 0};
    std::string file = "\x89PNG\r\n\x1a\n";
    put_chunk(&file, "IHDR", header);
    put_chunk(&file, "IDAT", data);
    put_chunk(&file, "IEND", "");
    return file;
}

bool png_write_rows_stored(const char *tool, const std::string &path, const unsigned char *rows, int width,
                           int height, int channels)
{
    std::string file = stored_png(rows, width, height, channels);
    if (file.empty()) {
        file_out_failed(tool, path, "encoding failed");
        return false;
    }
    return file_out_replace(tool, path, file.data(), file.size());
}
