// Drawing surfaces, colours, random numbers and PNG output for the picture
// generator.
//
// Depends on: cairo, the tools' PNG writer, pnglite (for the read-back; the
// writer has initialised it by then).
// Threads: single-threaded tool.
#include "pictures.h"

#include "png_write.h"

#include <pnglite.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Makes an ARGB32 image surface and a context drawing on it. Cairo starts the surface fully
// transparent. Each canvas made here needs a matching canvas_destroy.
canvas canvas_create(int width, int height)
{
    canvas c;
    c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    c.cr = cairo_create(c.surface);
    c.width = width;
    c.height = height;
    return c;
}

void canvas_destroy(canvas *c)
{
    // The context is destroyed before the surface it draws on, and both pointers are cleared
    // afterwards.
    cairo_destroy(c->cr);
    cairo_surface_destroy(c->surface);
    c->cr = nullptr;
    c->surface = nullptr;
}

// Clamps a 0..1 channel to a byte, rounding to nearest: 0.5 gives lround(127.5) = 128. NaN fails
// the `v > 0.0` test and gives 0, like negatives.
static uint8_t channel8(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    return (uint8_t)std::lround(v * 255.0);
}

// Cairo keeps premultiplied native-endian ARGB words; the file wants straight
// R, G, B, A bytes.
static std::vector<uint8_t> straight_rgba(const canvas *c, rgb matte)
{
    // Flushing first makes any drawing cairo still holds reach the memory read below.
    cairo_surface_flush(c->surface);
    const uint8_t *data = cairo_image_surface_get_data(c->surface);
    // A row can be longer than width x 4 bytes, so rows are found by the stride.
    int stride = cairo_image_surface_get_stride(c->surface);
    std::vector<uint8_t> out((size_t)c->width * c->height * 4);
    uint8_t *o = out.data();
    for (int y = 0; y < c->height; y++) {
        // Reading whole native-endian words puts alpha in the top byte on any byte order.
        const uint32_t *row = (const uint32_t *)(data + (size_t)y * stride);
        for (int x = 0; x < c->width; x++, o += 4) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            // A fully transparent pixel carries no colour, so it gets the matte's colour at alpha
            // 0 instead of black.
            if (a == 0) {
                o[0] = channel8(matte.r);
                o[1] = channel8(matte.g);
                o[2] = channel8(matte.b);
                o[3] = 0;
                continue;
            }
            for (int i = 0; i < 3; i++) {
                // i = 0, 1, 2 pick red (bits 16-23), green (8-15) and blue (0-7).
                uint32_t premultiplied = (p >> (16 - 8 * i)) & 0xff;
                // Undoes the premultiplication, rounding to nearest: premultiplied 64 at alpha 128
                // gives (16320 + 64) / 128 = 128. A channel above its alpha is clamped to 255.
                uint32_t v = (premultiplied * 255 + a / 2) / a;
                o[i] = (uint8_t)(v > 255 ? 255 : v);
            }
            o[3] = (uint8_t)a;
        }
    }
    return out;
}

// Reopens the written file and accepts it only at the expected size, as 8-bit non-interlaced RGBA,
// with byte-identical pixels. A file that will not open gives false.
static bool read_back_matches(const std::string &path, const std::vector<uint8_t> &pixels,
                              int width, int height)
{
    png_t png;
    if (png_open_file_read(&png, path.c_str()) != PNG_NO_ERROR)
        return false;
    bool same = false;
    if ((int)png.width == width && (int)png.height == height && png.depth == 8 &&
        png.color_type == PNG_TRUECOLOR_ALPHA && png.interlace_method == 0) {
        std::vector<uint8_t> back(pixels.size(), 0);
        same = png_get_data(&png, back.data()) == PNG_NO_ERROR && back == pixels;
    }
    png_close_file(&png);
    return same;
}

bool canvas_write_png(const canvas *c, const std::string &path, rgb matte, bool stored)
{
    std::vector<uint8_t> pixels = straight_rgba(c, matte);
    // `stored` chooses the stored writer over the compressing one. A failed write returns false
    // with no message printed here.
    if (!(stored ? png_write_rows_stored : png_write_rows)("pictures", path, pixels.data(), c->width,
                                                           c->height, 4))
        return false;
    // A mismatch leaves the file on disk and reports false.
    if (!read_back_matches(path, pixels, c->width, c->height)) {
        fprintf(stderr, "pictures: %s does not read back as written\n", path.c_str());
        return false;
    }
    return true;
}

static uint64_t splitmix64(uint64_t *state)
{
    // Each call advances the state by a fixed odd constant, then mixes the result, so the same
    // seed always gives the same sequence.
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits times 2^-53 give a uniform value in [0, 1) that never reaches 1.
double prng_unit(prng *r) { return (double)(splitmix64(&r->state) >> 11) * 0x1.0p-53; }

double prng_range(prng *r, double low, double high) { return low + (high - low) * prng_unit(r); }

rgb hsv(double hue, double saturation, double value)
{
    // Only the hue's fraction counts, so 1.25 acts as 0.25. For example, hue 0.5 gives h = 3,
    // sector 3 and f = 0, which returns {p, value, value}, a cyan.
    double h = (hue - std::floor(hue)) * 6.0;
    int sector = (int)h;
    double f = h - sector;
    double p = value * (1.0 - saturation);
    double q = value * (1.0 - saturation * f);
    double t = value * (1.0 - saturation * (1.0 - f));
    switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
    }
}

void set_colour(cairo_t *cr, rgb colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}
