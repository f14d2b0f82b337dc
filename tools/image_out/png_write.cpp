// The tools' PNG writer (see png_write.h).
#include "png_write.h"

#include <pnglite.h>

int png_write_rows(const char *path, const unsigned char *rows, int width, int height, int channels)
{
    png_init(nullptr, nullptr);
    png_t png;
    int status = png_open_file_write(&png, path);
    if (status != PNG_NO_ERROR)
        return status;
    int colour = channels == 4 ? PNG_TRUECOLOR_ALPHA : PNG_TRUECOLOR;
    // pnglite takes the rows as writable but only reads them.
    status = png_set_data(&png, unsigned(width), unsigned(height), 8, colour,
                          const_cast<unsigned char *>(rows));
    png_close_file(&png);
    return status;
}
