// Reading the GL window back (see window_read.h).
#include "window_read.h"

#include <GL/gl.h>

#include <cstring>

std::vector<unsigned char> window_read_rows(int width, int height, int channels)
{
    size_t row = size_t(width) * size_t(channels);
    std::vector<unsigned char> bottom_up(row * size_t(height));
    // Rows are packed with no padding, so a row of 3 RGB pixels is 9 bytes, matching `row`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, channels == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                 bottom_up.data());
    std::vector<unsigned char> top_down(bottom_up.size());
    // glReadPixels gives the bottom row first; copying rows in reverse puts the top row first, as
    // the PNG writer takes them.
    for (int y = 0; y < height; y++)
        memcpy(&top_down[size_t(y) * row], &bottom_up[size_t(height - 1 - y) * row], row);
    return top_down;
}
