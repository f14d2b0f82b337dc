// Checks of a PNG file before the decoder reads it (see sys_png_check.h).
//
// Owns: nothing between calls.
// Depends on: zlib (CRC-32, inflate), stdio.
// Threads: any; each call works on its own stream.
#include "sys_png_check.h"

#include <zlib.h>

#include <cstring>

static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
enum { HEADER_DATA_BYTES = 13, HEADER_END = 8 + 8 + HEADER_DATA_BYTES + 4 };
// The format bounds every chunk length to 2^31 - 1.
static const uint32_t CHUNK_MAX_BYTES = 0x7FFFFFFF;
enum { PIECE_BYTES = 1 << 16, FILTER_MAX = 4 };

static uint32_t be32(const unsigned char *bytes)
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

static bool read_bytes(FILE *file, unsigned char *buffer, size_t count)
{
    return fread(buffer, 1, count, file) == count;
}

// The pixels of a width x height picture and its mipmap chain.
static uint64_t chain_pixels(uint32_t width, uint32_t height)
{
    uint64_t pixels = (uint64_t)width * height;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        pixels += (uint64_t)width * height;
    }
    return pixels;
}

static bool within_budget(uint32_t width, uint32_t height)
{
    return width <= PNG_MAX_SIDE && height <= PNG_MAX_SIDE &&
           chain_pixels(width, height) <= chain_pixels(PNG_BUDGET_SIDE, PNG_BUDGET_SIDE);
}

png_header_check png_check_header(FILE *file)
{
    unsigned char head[HEADER_END];
    bool whole = read_bytes(file, head, sizeof head);
    rewind(file);
    if (!whole || memcmp(head, PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0)
        return PNG_HEADER_DAMAGED;
    if (be32(head + 8) != HEADER_DATA_BYTES || memcmp(head + 12, "IHDR", 4) != 0)
        return PNG_HEADER_DAMAGED;
    uint32_t crc = (uint32_t)crc32(0L, head + 12, 4 + HEADER_DATA_BYTES);
    if (crc != be32(head + HEADER_END - 4))
        return PNG_HEADER_DAMAGED;
    // Width and height open the header chunk's data.
    return within_budget(be32(head + 16), be32(head + 20)) ? PNG_HEADER_VALID
                                                           : PNG_HEADER_OVER_BUDGET;
}

// The image data's zlib stream, inflated piece by piece into a scratch
// window: only its length and its filter bytes are kept.
struct data_stream {
    z_stream zs;
    uint64_t expected;    // height x (1 + row_bytes)
    uint64_t produced;
    uint64_t row_stride;  // 1 + row_bytes
    uint64_t next_filter; // offset of the next row's filter byte
    bool ended;
    unsigned char window[PIECE_BYTES];
};

static bool filters_valid(data_stream *s, const unsigned char *out, size_t count)
{
    uint64_t end = s->produced + count;
    if (end > s->expected)
        return false;
    for (; s->next_filter < end; s->next_filter += s->row_stride)
        if (out[s->next_filter - s->produced] > FILTER_MAX)
            return false;
    s->produced = end;
    return true;
}

static bool inflate_piece(data_stream *s, unsigned char *data, uint32_t size)
{
    s->zs.next_in = data;
    s->zs.avail_in = size;
    // A full window may leave output pending inside zlib after the last input
    // byte: the loop goes on until it has all come out.
    bool window_full = false;
    while (s->zs.avail_in > 0 || window_full) {
        if (s->ended)
            return s->zs.avail_in == 0;  // no bytes after the stream's end
        s->zs.next_out = s->window;
        s->zs.avail_out = sizeof s->window;
        int result = inflate(&s->zs, Z_NO_FLUSH);
        window_full = s->zs.avail_out == 0;
        if (!filters_valid(s, s->window, sizeof s->window - s->zs.avail_out))
            return false;
        // A preset dictionary (Z_NEED_DICT) counts as damage like any other.
        if (result == Z_STREAM_END)
            s->ended = true;
        else if (result == Z_BUF_ERROR && s->zs.avail_in == 0)
            break;  // nothing was pending after all
        else if (result != Z_OK)
            return false;
    }
    return true;
}

// One chunk's data and CRC, the data fed to the stream when there is one.
static bool read_chunk_body(FILE *file, const unsigned char *type, uint32_t length,
                            data_stream *stream)
{
    unsigned char piece[PIECE_BYTES];
    uLong crc = crc32(0L, type, 4);
    for (uint32_t left = length; left > 0;) {
        uint32_t count = left < sizeof piece ? left : (uint32_t)sizeof piece;
        if (!read_bytes(file, piece, count))
            return false;
        crc = crc32(crc, piece, count);
        if (stream && !inflate_piece(stream, piece, count))
            return false;
        left -= count;
    }
    unsigned char stored[4];
    return read_bytes(file, stored, sizeof stored) && (uint32_t)crc == be32(stored);
}

// The chunks after the header, up to the end chunk that must follow the one
// run of image data chunks: the decoder itself fails on any other chunk
// after the image data, so nothing may stand between them.
static bool walk_chunks(FILE *file, data_stream *stream)
{
    bool in_data = false;
    for (;;) {
        unsigned char head[8];
        if (!read_bytes(file, head, sizeof head))
            return false;
        uint32_t length = be32(head);
        const unsigned char *type = head + 4;
        bool data_chunk = memcmp(type, "IDAT", 4) == 0;
        bool end_chunk = memcmp(type, "IEND", 4) == 0;
        // The decoder crashes on an empty data chunk before the stream's end.
        if (length > CHUNK_MAX_BYTES || (data_chunk && length == 0 && !stream->ended))
            return false;
        if (in_data && !data_chunk)
            return end_chunk && read_chunk_body(file, type, length, nullptr) && stream->ended &&
                   stream->produced == stream->expected;
        if (end_chunk)
            return false;  // no image data
        in_data = data_chunk;
        if (!read_chunk_body(file, type, length, data_chunk ? stream : nullptr))
            return false;
    }
}

bool png_check_data(FILE *file, uint32_t height, uint32_t row_bytes)
{
    long position = ftell(file);
    data_stream *stream = new data_stream();
    stream->row_stride = (uint64_t)row_bytes + 1;
    stream->expected = stream->row_stride * height;
    bool valid = inflateInit(&stream->zs) == Z_OK;
    if (valid) {
        valid = fseek(file, HEADER_END, SEEK_SET) == 0 && walk_chunks(file, stream);
        inflateEnd(&stream->zs);
    }
    delete stream;
    clearerr(file);
    fseek(file, position, SEEK_SET);
    return valid;
}
