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

// The 8-byte signature and a whole header chunk (length 13, type IHDR, CRC
// right) at the start of the file. The position is left at the start.
bool png_check_header(FILE *file);

// Everything after the header chunk: every chunk whole with its CRC right,
// one run of image data chunks (none empty before the stream's end) followed
// directly by the end chunk,
// and in those chunks one zlib stream that inflates without error (no preset
// dictionary) to exactly `height` rows of a filter byte (0 to 4) and
// `row_bytes` bytes, ending with the last chunk's last byte. Work and memory
// are bounded by the file's length and the rows expected, whatever the chunks
// claim. The position is left where it was.
bool png_check_data(FILE *file, uint32_t height, uint32_t row_bytes);
