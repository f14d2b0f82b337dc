// A picture in memory to an uncompressed 24-bit TGA file. Nothing in the show
// calls it; it is there for grabbing frames while authoring.
//
// Owns: nothing.
// Depends on: the C library's standard I/O.
// Threads: any.
#pragma once

#include <cstdint>

enum {
    TGA_OK = 0,
    TGA_BAD_SIZE = -1,     // width or height outside 0..65535
    TGA_OPEN_FAILED = -2,
    TGA_WRITE_FAILED = -3, // a write or the close failed; the file may be short
    TGA_NO_PIXELS = -4,    // null pixels for a picture of at least one pixel
};

// Writes the 18-byte header and width x height x 3 bytes from pixels
// unchanged (blue, green, red; bottom row first). Returns TGA_OK or one of
// the negative results above.
int tga_write(const char *path, int32_t width, int32_t height, const void *pixels);
