// The two title pictures, "data/tesmira-2012_1.png" (the title card, shown as
// the scene ends) and "data/tesmira-2012_2.png" (the end card, which stays
// until the viewer leaves). The title pass stretches a picture over a square
// as wide as the window, so at 16:9 only the middle 56.25 % of its height
// shows: everything is drawn inside that band, on the title pass's own clear
// colour, so the card sits seamlessly in windows of any shape.
//
// Depends on: the shared canvas, colour and font helpers.
#include "pictures.h"

#include <cmath>

static const int side = 1024;
static const double band_top = side * (1.0 - 0.5625) / 2.0;  // 224
static const double band_bottom = side - band_top;         // 800
static const double centre = side / 2.0;

static rgb background() { return rgb8(30, 28, 24); }  // the title pass's clear colour
static rgb ink() { return rgb8(238, 230, 214); }
static rgb muted() { return rgb8(150, 141, 126); }

// The title pass's clear colour all over: the card has no edge of its own.
static void draw_background(cairo_t *cr)
{
    set_colour(cr, background());
    cairo_paint(cr);
}

// The hue of a note, like the scene's rainbow note balls.
static double note_hue(int i, int count) { return 0.02 + 0.8 * i / (count - 1); }

static void rounded_key(cairo_t *cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_close_path(cr);
}

struct keyboard {
    double left, top;
    double key_width, key_height;
    int white_keys;
};

static keyboard keyboard_centred(double top, int white_keys, double key_width, double key_height)
{
    return {centre - white_keys * key_width / 2.0, top, key_width, key_height, white_keys};
}

static double key_centre(const keyboard &k, int white) { return k.left + (white + 0.5) * k.key_width; }

// A stylised keyboard from C: pressed[i] >= 0 tints white key i with that hue.
static void draw_keyboard(cairo_t *cr, const keyboard &k, const double *pressed)
{
    const double gap = 3.0;
    for (int i = 0; i < k.white_keys; i++) {
        rgb fill = pressed && pressed[i] >= 0 ? hsv(pressed[i], 0.42, 0.97) : ink();
        set_colour(cr, fill);
        rounded_key(cr, k.left + i * k.key_width + gap / 2, k.top, k.key_width - gap, k.key_height, 4);
        cairo_fill(cr);
    }
    // Black keys follow C, D, F, G and A.
    static const bool black_after[7] = {true, true, false, true, true, true, false};
    double bw = k.key_width * 0.58, bh = k.key_height * 0.6;
    for (int i = 0; i + 1 < k.white_keys; i++) {
        if (!black_after[i % 7])
            continue;
        double x = k.left + (i + 1) * k.key_width - bw / 2;
        set_colour(cr, background());
        rounded_key(cr, x - gap / 2, k.top, bw + gap, bh + gap / 2, 3.5);
        cairo_fill(cr);
        set_colour(cr, rgb8(58, 53, 46));
        rounded_key(cr, x + 1, k.top, bw - 2, bh - 1, 3);
        cairo_fill(cr);
    }
}

// The trail of a note ball that arcs onto a key: dots along a parabola from
// (x0, y0) through a peak, landing on (x1, y1), growing towards the landing.
static void draw_ball_arc(cairo_t *cr, double x0, double y0, double x1, double y1, double height,
                          double hue, int dots)
{
    rgb colour = hsv(hue, 0.55, 0.98);
    for (int i = 0; i < dots; i++) {
        double t = (double)(i + 1) / dots;
        double x = x0 + (x1 - x0) * t;
        double y = y0 + (y1 - y0) * t - 4.0 * height * t * (1.0 - t);
        double radius = 1.6 + 5.4 * t * t;
        set_colour(cr, colour, 0.25 + 0.75 * t * t);
        cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A thin rule with a row of rainbow dots at its middle.
static void draw_rule(cairo_t *cr, double y, double half_length, int dots)
{
    double spacing = 16.0, half_dots = (dots - 1) * spacing / 2.0;
    set_colour(cr, muted(), 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, centre - half_length, y);
    cairo_line_to(cr, centre - half_dots - 18, y);
    cairo_move_to(cr, centre + half_dots + 18, y);
    cairo_line_to(cr, centre + half_length, y);
    cairo_stroke(cr);
    for (int i = 0; i < dots; i++) {
        set_colour(cr, hsv(note_hue(i, dots), 0.55, 0.98));
        cairo_arc(cr, centre - half_dots + i * spacing, y, 4.0, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// One centred line of type, its baseline y below the band's top edge.
static void draw_line(cairo_t *cr, const char *text, font_id font, double size, rgb colour,
                      double y, double tracking)
{
    font_use(cr, font, size, true);
    set_colour(cr, colour);
    text_draw_centred(cr, text, centre, band_top + y, tracking);
}

static canvas card_begin()
{
    canvas c = canvas_create(side, side);
    draw_background(c.cr);
    return c;
}

static bool card_write(canvas *c, const std::string &path)
{
    bool ok = canvas_write_png(c, path, background());
    canvas_destroy(c);
    return ok;
}

bool draw_title_card(const std::string &path)
{
    canvas c = card_begin();
    cairo_t *cr = c.cr;
    draw_line(cr, "A REAL-TIME AUDIOVISUAL DEMO", FONT_SANS, 17, muted(), 84, 6.0);
    draw_line(cr, "tesmira", FONT_SERIF, 176, ink(), 282, 2.0);

    // Notes arcing onto a keyboard, as the piano plays in the show.
    keyboard k = keyboard_centred(band_top + 452, 21, 28, 78);
    static const int struck[] = {2, 6, 9, 13, 17};
    const int count = sizeof struck / sizeof struck[0];
    double pressed[21];
    for (double &p : pressed)
        p = -1;
    for (int i = 0; i < count; i++)
        pressed[struck[i]] = note_hue(i, count);
    for (int i = 0; i < count; i++) {
        double x1 = key_centre(k, struck[i]);
        draw_ball_arc(cr, x1 - 96, k.top - 24, x1, k.top - 9, 52 + 10 * (i % 3), note_hue(i, count), 12);
    }
    draw_keyboard(cr, k, pressed);
    return card_write(&c, path);
}

bool draw_end_card(const std::string &path)
{
    canvas c = card_begin();
    cairo_t *cr = c.cr;
    draw_line(cr, "tesmira", FONT_SERIF, 60, muted(), 112, 1.0);
    draw_rule(cr, band_top + 152, 300, 7);
    draw_line(cr, "thank you", FONT_SERIF, 84, ink(), 268, 1.0);
    draw_line(cr, "for watching", FONT_SERIF, 52, ink(), 334, 1.0);
    draw_keyboard(cr, keyboard_centred(band_top + 392, 21, 28, 58), nullptr);
    draw_line(cr, "PRESS ESC TO LEAVE", FONT_SANS, 16, muted(), 506, 6.0);
    return card_write(&c, path);
}
