// The tools' PNG writer: 8-bit RGB or RGBA rows as a plain, non-interlaced
// PNG file, encoded by pnglite (or with the image data stored uncompressed)
// and written whole or not at all.
//
// Owns: nothing; it sets pnglite to the C library's allocator on every call.
// Depends on: pnglite, zlib, the tools' file writer.
// Threads: single-threaded tools (pnglite's allocator is process-wide).
#pragma once

#include <string>

// Writes height rows of width pixels, top row first, each pixel `channels`
// bytes: 3 (RGB) or 4 (RGBA). On failure, encoding or writing, prints
// "TOOL: cannot write PATH: REASON" on standard error and returns false; the
// file at `path` is then as it was.
bool png_write_rows(const char *tool, const std::string &path, const unsigned char *rows, int width, int height,
                    int channels);

// As png_write_rows, with the image data stored rather than compressed: a
// larger file that the loader reads without inflating anything (encoded here
// with zlib, not by pnglite).
bool png_write_rows_stored(const char *tool, const std::string &path, const unsigned char *rows, int width,
                           int height, int channels);
