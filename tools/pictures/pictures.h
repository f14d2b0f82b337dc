// The picture generator: draws the show's five pictures with cairo and a
// DejaVu font, and writes them as plain 8-bit RGBA PNG files with pnglite.
//
// Owns: the drawing of each picture and the file writing.
// Depends on: cairo (with its FreeType font backend), FreeType, pnglite.
// Threads: a single-threaded build-time tool. Everything it draws is a pure
// function of its code and the font files: no clock, no libc random numbers.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

// A cairo drawing surface of 32-bit premultiplied ARGB.
struct canvas {
    cairo_surface_t *surface;
    cairo_t *cr;
    int width;
    int height;
};

canvas canvas_create(int width, int height);
void canvas_destroy(canvas *c);

struct rgb {
    double r, g, b;  // 0..1
};

// An 8-bit colour given as 0..255 components.
inline rgb rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// Writes the canvas as straight-alpha 8-bit RGBA, non-interlaced, and reads
// the file back to make sure the loader takes it. Pixels of alpha 0 get the
// matte colour, so that filtering towards them does not fringe. Stored: the
// image data uncompressed (png_write_rows_stored). False (with a message on
// standard error) on failure.
bool canvas_write_png(const canvas *c, const std::string &path, rgb matte, bool stored = false);

// The DejaVu faces the pictures use, loaded from their files (never through a
// font-matching service, so the choice cannot drift between machines).
enum font_id { FONT_SANS, FONT_SERIF, FONT_MONO_BOLD, FONT_COUNT };

bool fonts_load(const std::string &directory);
void fonts_release();
// Selects the face at the given size; smooth is unhinted outlines for large
// type, otherwise slight hinting keeps small type crisp.
void font_use(cairo_t *cr, font_id font, double size, bool smooth);

// Width of a text drawn with text_draw_tracked (advances plus tracking).
double text_width_tracked(cairo_t *cr, const char *text, double tracking);
// Draws text with extra space between letters, centred on x, baseline at y.
void text_draw_centred(cairo_t *cr, const char *text, double x, double y, double tracking);

// Deterministic random numbers (splitmix64).
struct prng {
    uint64_t state;
};
double prng_unit(prng *r);                         // [0, 1)
double prng_range(prng *r, double low, double high);  // [low, high)

// A colour from a hue in [0, 1) at the given saturation and value.
rgb hsv(double hue, double saturation, double value);
void set_colour(cairo_t *cr, rgb colour, double alpha = 1.0);

// The five pictures.
bool draw_debug_font(const std::string &path);
bool draw_title_card(const std::string &path);
bool draw_end_card(const std::string &path);
bool draw_paper(const std::string &path);
bool draw_overlay(const std::string &path);
