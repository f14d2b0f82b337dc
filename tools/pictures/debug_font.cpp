// "data/debug_font.png": 16 x 16 cells of 32 x 32 pixels, the cell in column k
// of row r holding the character of code 16r + k. The text drawer puts a
// 32-pixel quad down every 16 pixels, so each glyph keeps to the left half of
// its cell (the right half lies under the next character). White glyphs,
// coverage in alpha; control codes and codes above 126 stay empty.
//
// Depends on: the shared canvas and font helpers.
#include "pictures.h"

#include <algorithm>

static const int cell = 32;
static const int ink_width = 16;  // the left half of a cell
static const double glyph_size = 23.0;
static const double baseline = 24.0;
static const double margin = 0.75;  // keeps filtering from reaching a neighbour

static void draw_glyph(cairo_t *cr, int code)
{
    char text[2] = {(char)code, 0};
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    if (e.width <= 0.0)
        return;  // the space
    // Centre the advance box in the left half, then pull back any ink that
    // would cross its edges; squeeze the rare glyph that is wider than it.
    double scale = std::min(1.0, (ink_width - 2 * margin) / e.width);
    double x = (ink_width - e.x_advance * scale) / 2.0;
    double left = x + e.x_bearing * scale;
    double right = left + e.width * scale;
    if (left < margin)
        x += margin - left;
    else if (right > ink_width - margin)
        x -= right - (ink_width - margin);
    int column = code % 16, row = code / 16;
    cairo_save(cr);
    cairo_translate(cr, column * cell + x, row * cell + baseline);
    cairo_scale(cr, scale, 1.0);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

bool draw_debug_font(const std::string &path)
{
    canvas c = canvas_create(16 * cell, 16 * cell);
    font_use(c.cr, FONT_MONO_BOLD, glyph_size, false);
    set_colour(c.cr, {1, 1, 1});
    for (int code = 32; code < 127; code++)
        draw_glyph(c.cr, code);
    bool ok = canvas_write_png(&c, path, {1, 1, 1});
    canvas_destroy(&c);
    return ok;
}
