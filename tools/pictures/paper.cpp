// "data/paper_overlay.png", the paper the frame is seen through, and the small
// "data/overlay.png", which the show loads but never draws.
//
// The paper pass multiplies each colour channel of the frame by 1 - 0.1 x the
// paper's texel: a white texel takes 10 % off, a black one nothing. The paper
// is a light grey of about 0.84, so that it takes about 8.4 % off on average
// and its grain can show both ways: pale fibres (dark texels) let up to 2.5 %
// more of the frame through and show as light threads, dense ones (white
// texels) take up to 1.6 % more and show as darker threads, a few levels of
// the frame's 255 either way, over soft clouds of thicker and thinner pulp.
//
// Depends on: the shared canvas, colour and random helpers.
#include "pictures.h"

#include <cmath>

static const int paper_width = 1024;
static const int paper_height = 512;  // the power-of-two shape nearest 16:9

// The pulp's tone, a little warm: the frame comes out a shade warmer.
static rgb paper_tone() { return rgb8(216, 213, 205); }

// Large soft blotches: the uneven thickness of the pulp.
static void draw_clouds(cairo_t *cr, prng *r)
{
    for (int i = 0; i < 90; i++) {
        double x = prng_range(r, -50, paper_width + 50);
        double y = prng_range(r, -50, paper_height + 50);
        double radius = prng_range(r, 30, 160);
        double alpha = prng_range(r, 0.15, 0.4);
        rgb tone = prng_unit(r) < 0.5 ? rgb8(238, 236, 230) : rgb8(180, 176, 168);
        cairo_pattern_t *blot = cairo_pattern_create_radial(x, y, 0, x, y, radius);
        cairo_pattern_add_color_stop_rgba(blot, 0.0, tone.r, tone.g, tone.b, alpha);
        cairo_pattern_add_color_stop_rgba(blot, 1.0, tone.r, tone.g, tone.b, 0.0);
        cairo_set_source(cr, blot);
        cairo_paint(cr);
        cairo_pattern_destroy(blot);
    }
}

// One fibre: a gently bent stroke, wide enough to survive the stretch of the
// picture over the window.
static void draw_fibre(cairo_t *cr, prng *r, rgb colour, double alpha, double max_length)
{
    double x = prng_range(r, 0, paper_width), y = prng_range(r, 0, paper_height);
    double angle = prng_range(r, 0, 2 * M_PI);
    double length = prng_range(r, 6, max_length);
    double bend = prng_range(r, -0.35, 0.35);
    double dx = cos(angle) * length, dy = sin(angle) * length;
    double mx = x + dx / 2 - dy * bend / 2, my = y + dy / 2 + dx * bend / 2;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, mx, my, mx, my, x + dx, y + dy);
    cairo_set_line_width(cr, prng_range(r, 0.8, 1.8));
    set_colour(cr, colour, alpha);
    cairo_stroke(cr);
}

bool draw_paper(const std::string &path)
{
    canvas c = canvas_create(paper_width, paper_height);
    cairo_t *cr = c.cr;
    prng r = {0x7E5A1A2012ull};
    set_colour(cr, paper_tone());
    cairo_paint(cr);
    draw_clouds(cr, &r);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Pale fibres, the light threads, and dense ones, the darker threads.
    for (int i = 0; i < 4000; i++)
        draw_fibre(cr, &r, rgb8(112, 108, 100), prng_range(&r, 0.25, 0.6), 28);
    for (int i = 0; i < 3000; i++)
        draw_fibre(cr, &r, rgb8(255, 255, 255), prng_range(&r, 0.5, 1.0), 24);
    // A few coloured threads, as in laid writing paper.
    for (int i = 0; i < 28; i++) {
        rgb thread = prng_unit(&r) < 0.5 ? rgb8(150, 170, 215) : rgb8(215, 150, 150);
        draw_fibre(cr, &r, thread, 0.6, 60);
    }
    // Stored: the loader's data check and the decoder each inflate a picture,
    // and this one's 2 MB cost about 20 ms of start-up that way.
    bool ok = canvas_write_png(&c, path, {1, 1, 1}, true);
    canvas_destroy(&c);
    return ok;
}

// A small vignette: clear in the middle, shaded towards the corners.
bool draw_overlay(const std::string &path)
{
    const int size = 32;
    canvas c = canvas_create(size, size);
    cairo_pattern_t *shade = cairo_pattern_create_radial(size / 2.0, size / 2.0, size * 0.2,
                                                         size / 2.0, size / 2.0, size * 0.72);
    cairo_pattern_add_color_stop_rgba(shade, 0.0, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(shade, 1.0, 0, 0, 0, 0.6);
    cairo_set_source(c.cr, shade);
    cairo_paint(c.cr);
    cairo_pattern_destroy(shade);
    bool ok = canvas_write_png(&c, path, {0, 0, 0});
    canvas_destroy(&c);
    return ok;
}
