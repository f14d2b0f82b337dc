// The tools' PNG writer: 8-bit RGB or RGBA rows as a plain, non-interlaced
// PNG file, written by pnglite, or with the image data stored uncompressed.
//
// Owns: nothing; it sets pnglite to the C library's allocator on every call.
// Depends on: pnglite, zlib.
// Threads: single-threaded tools (pnglite's allocator is process-wide).
#pragma once

// Writes height rows of width pixels, top row first, each pixel `channels`
// bytes: 3 (RGB) or 4 (RGBA). pnglite's status: PNG_NO_ERROR (0), or
// PNG_FILE_ERROR when the file cannot be made, or another negative code when
// encoding fails.
int png_write_rows(const char *path, const unsigned char *rows, int width, int height, int channels);

// As png_write_rows, with the image data stored rather than compressed: a
// larger file that the loader reads without inflating anything (encoded here
// with zlib, not by pnglite). Written to path + ".part" and renamed, so a
// failed write leaves nothing under path. PNG_NO_ERROR, or PNG_FILE_ERROR.
int png_write_rows_stored(const char *path, const unsigned char *rows, int width, int height,
                          int channels);
