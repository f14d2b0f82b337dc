// Checks of a PNG file before the decoder (pnglite) reads it. The decoder
// trusts what a file claims: it crashes on some damaged image data, prints
// stray lines for others, reports success for missing rows and allocates by
// whatever a chunk's length field says. Only files that pass both checks
// reach it.
//
// Owns: nothing between calls.
// Depends on: zlib (CRC-32, inflate), stdio.
// Threads: any; each call works on its own stream.
#pragma once

#include <cstdint>
#include <cstdio>

// The picture budget, far above the show's own pictures (1024 x 1024 at
// most): sides of at most 4096 pixels, and at most as many pixels with the
// mipmap chain (every halving down to 1 x 1) as a 2048 x 2048 picture and
// its chain, about 5.6 million. Within it any one picture decodes and
// uploads in well under a second and a hundred megabytes.
enum { PNG_MAX_SIDE = 4096, PNG_BUDGET_SIDE = 2048 };

enum png_header_check {
    PNG_HEADER_DAMAGED,      // no PNG signature or no whole header chunk
    PNG_HEADER_OVER_BUDGET,  // a whole header whose sides leave the budget
    PNG_HEADER_VALID,
};

// The 8-byte signature and a whole header chunk (length 13, type IHDR, CRC
// right) at the start of the file, with sides within the budget, read from
// the header before anything is decoded or allocated. The position is left
// at the start.
png_header_check png_check_header(FILE *file);

// Everything after the header chunk: every chunk whole with its CRC right,
// one run of image data chunks (none empty before the stream's end) followed
// directly by the end chunk (the decoder fails on any other chunk after the
// image data, so such a file could never load),
// and in those chunks one zlib stream that inflates without error (no preset
// dictionary) to exactly `height` rows of a filter byte (0 to 4) and
// `row_bytes` bytes, ending with the last chunk's last byte. Work and memory
// are bounded by the file's length and the rows expected, whatever the chunks
// claim. The position is left where it was.
bool png_check_data(FILE *file, uint32_t height, uint32_t row_bytes);
