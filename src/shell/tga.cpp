// The TGA picture writer.
//
// Owns: nothing.
// Depends on: the C library's standard I/O.
// Threads: any; each call has its own stream.
#include "shell/tga.h"

#include <cstdio>

static const int32_t tga_max_side = 65535;  // the header holds 16 bits of each

int tga_write(const char *path, int32_t width, int32_t height, const void *pixels)
{
    if (width < 0 || width > tga_max_side || height < 0 || height > tga_max_side)
        return TGA_BAD_SIZE;
    // Up to 65535 x 65535 x 3 bytes: beyond 32 bits.
    uint64_t bytes = (uint64_t)width * (uint64_t)height * 3u;
    if (bytes > 0 && !pixels)
        return TGA_NO_PIXELS;

    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = (unsigned char)(width & 0xff);
    header[13] = (unsigned char)(width >> 8);
    header[14] = (unsigned char)(height & 0xff);
    header[15] = (unsigned char)(height >> 8);
    header[16] = 24;

    FILE *file = fopen(path, "wb");
    if (!file)
        return TGA_OPEN_FAILED;
    bool written = fwrite(header, 1, sizeof header, file) == sizeof header &&
                   (bytes == 0 || fwrite(pixels, 1, (size_t)bytes, file) == bytes);
    bool closed = fclose(file) == 0;
    return written && closed ? TGA_OK : TGA_WRITE_FAILED;
}
