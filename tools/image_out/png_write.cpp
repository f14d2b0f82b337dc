// The tools' PNG writer (see png_write.h).
#include "png_write.h"

#include "file_out.h"

#include <pnglite.h>

#include <vector>

namespace {

// pnglite's output, gathered in memory: the file is written in one piece.
unsigned append_bytes(void *input, size_t size, size_t count, void *user_pointer)
{
    auto *file = static_cast<std::vector<unsigned char> *>(user_pointer);
    const unsigned char *bytes = static_cast<const unsigned char *>(input);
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
    int status = png_open_write(&png, append_bytes, &file);
    int colour = channels == 4 ? PNG_TRUECOLOR_ALPHA : PNG_TRUECOLOR;
    // pnglite takes the rows as writable but only reads them.
    if (status == PNG_NO_ERROR)
        status = png_set_data(&png, unsigned(width), unsigned(height), 8, colour,
                              const_cast<unsigned char *>(rows));
    if (status != PNG_NO_ERROR) {
        file_out_failed(tool, path, png_error_string(status));
        return false;
    }
    return file_out_replace(tool, path, file.data(), file.size());
}
