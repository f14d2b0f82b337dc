// Pictures to textures: 8-bit RGB and RGBA PNG files decoded by pnglite into
// a tracked block, then uploaded with a full mipmap chain by GLU. The file
// checks in front of pnglite keep every damaged file, and every picture over
// the budget, away from it.
//
// Owns: nothing between calls; each load holds one decoded picture at most.
// Depends on: the base library (log, tracked heap, the regular-file open), the
// file checks (sys_png_check), pnglite, GL, GLU.
// Threads: main thread only, with the window's GL context current.
#include "sys.h"

#include "base/system.h"
#include "sys_png_check.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <pnglite.h>

#include <cstdio>
#include <cstring>

static bool refuse(const char *reason, const char *path)
{
    log_printf("game/png", "%s. filename='%s'", reason, path);
    return false;
}

static uint32_t bytes_per_pixel(const png_t &png)
{
    return png.color_type == PNG_TRUECOLOR_ALPHA ? 4 : 3;
}

// The header check's budget keeps this far below a tracked block's limit.
static uint32_t picture_bytes(const png_t &png)
{
    return png.width * png.height * bytes_per_pixel(png);
}

// A side longer than GL takes could never become a texture.
static bool fits_texture(const png_t &png)
{
    if (gfx_max_texture_size <= 0)
        return true;
    uint32_t max_side = (uint32_t)gfx_max_texture_size;
    return png.width <= max_side && png.height <= max_side;
}

static bool format_supported(const png_t &png)
{
    if (png.depth != 8)
        return false;
    if (png.color_type != PNG_TRUECOLOR_ALPHA && png.color_type != PNG_TRUECOLOR)
        return false;
    return fits_texture(png);
}

// Decodes the opened, checked picture. The data check found exactly the rows
// the header promises, so the decoder writes every byte of the block.
static unsigned char *decode_pixels(png_t *png)
{
    uint32_t size = picture_bytes(*png);
    unsigned char *pixels = static_cast<unsigned char *>(tracked_alloc("src/sys", 142, size, 1));
    if (png_get_data(png, pixels) != PNG_NO_ERROR) {
        tracked_free(pixels);
        return nullptr;
    }
    return pixels;
}

// The file is opened here rather than by the library, so that it is closed
// on every path, also when the library refuses the signature or header. Null
// when it is no regular file, cannot be read, its header is damaged or over
// the budget (*over_budget), or the library refuses it.
static FILE *open_picture(const char *path, png_t *png, bool *over_budget)
{
    FILE *file = file_open_regular(path);
    if (!file)
        return nullptr;
    png_header_check header = png_check_header(file);
    *over_budget = header == PNG_HEADER_OVER_BUDGET;
    if (header != PNG_HEADER_VALID || png_open_read(png, nullptr, file) != PNG_NO_ERROR) {
        fclose(file);
        return nullptr;
    }
    return file;
}

bool gfx_load_png(gfx_image *image, const char *path)
{
    png_init(nullptr, nullptr);
    png_t png;
    memset(&png, 0, sizeof png);
    bool over_budget = false;
    FILE *file = open_picture(path, &png, &over_budget);
    if (!file)
        return refuse(over_budget ? "invalid format" : "failed to open file", path);
    if (!format_supported(png)) {
        fclose(file);
        return refuse("invalid format", path);
    }
    unsigned char *pixels = nullptr;
    if (png_check_data(file, png.height, png.width * bytes_per_pixel(png)))
        pixels = decode_pixels(&png);
    fclose(file);
    if (!pixels)
        return refuse("failed to decode file", path);

    image->width = png.width;
    image->height = png.height;
    image->bytes_per_pixel = bytes_per_pixel(png);
    image->pixels = pixels;
    return true;
}

int gfx_load_texture(const char *path)
{
    gfx_image image;
    if (!gfx_load_png(&image, path))
        return 0;

    GLuint name = (GLuint)-1;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    // RGB rows are 3 bytes a pixel and packed without padding.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = image.bytes_per_pixel == 4 ? GL_RGBA : GL_RGB;
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, (GLint)image.width, (GLint)image.height, format,
                      GL_UNSIGNED_BYTE, image.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    tracked_free(image.pixels);
    return (int)name;
}
