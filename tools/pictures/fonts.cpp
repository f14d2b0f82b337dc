// The DejaVu faces, loaded straight from their files through FreeType, and
// the text helpers the pictures share.
//
// Depends on: cairo's FreeType backend, FreeType.
// Threads: single-threaded tool.
#include "pictures.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

// Entry i is the file loaded for font id i, which font_use indexes by.
static const char *const font_files[FONT_COUNT] = {
    "DejaVuSans.ttf",
    "DejaVuSerif.ttf",
    "DejaVuSansMono-Bold.ttf",
};

// These file-scope pointers start as null, which lets fonts_release skip anything never loaded.
static FT_Library library;
static FT_Face faces[FONT_COUNT];
static cairo_font_face_t *cairo_faces[FONT_COUNT];

bool fonts_load(const std::string &directory)
{
    if (FT_Init_FreeType(&library) != 0) {
        fprintf(stderr, "pictures: FreeType does not start\n");
        return false;
    }
    for (int i = 0; i < FONT_COUNT; i++) {
        std::string path = directory + "/" + font_files[i];
        // Returns at the first missing face, leaving earlier ones loaded; main calls fonts_release
        // even then.
        if (FT_New_Face(library, path.c_str(), 0, &faces[i]) != 0) {
            fprintf(stderr, "pictures: cannot load the font %s (install fonts-dejavu-core)\n",
                    path.c_str());
            return false;
        }
        // The cairo face does not own the FreeType face, which must outlive it; hence the order of
        // release below.
        cairo_faces[i] = cairo_ft_font_face_create_for_ft_face(faces[i], 0);
    }
    return true;
}

void fonts_release()
{
    // Works after a partial load, and the reset pointers make a second call do nothing.
    for (int i = 0; i < FONT_COUNT; i++) {
        if (cairo_faces[i])
            cairo_font_face_destroy(cairo_faces[i]);
        if (faces[i])
            FT_Done_Face(faces[i]);
        cairo_faces[i] = nullptr;
        faces[i] = nullptr;
    }
    if (library)
        FT_Done_FreeType(library);
    library = nullptr;
}

void font_use(cairo_t *cr, font_id font, double size, bool smooth)
{
    cairo_set_font_face(cr, cairo_faces[font]);
    cairo_set_font_size(cr, size);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Unsmoothed text gets slight hinting and hinted metrics, snapping glyphs and advances to
    // pixels. Smooth text drops both, so positions stay fractional. Grey antialiasing is used
    // either way.
    cairo_font_options_set_hint_style(options, smooth ? CAIRO_HINT_STYLE_NONE : CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, smooth ? CAIRO_HINT_METRICS_OFF : CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Calls each(letter, x) for every letter of text, x its pen position.
template <typename Each>
static double walk_tracked(cairo_t *cr, const char *text, double tracking, Each each)
{
    // Sums each letter's own advance plus the tracking between letters, none after the last, and
    // ignores kerning. "AB" with advances 10 and 12 and tracking 2 puts B at 12 and returns 24.
    double x = 0.0;
    char letter[2] = {0, 0};
    for (const char *p = text; *p; p++) {
        letter[0] = *p;
        cairo_text_extents_t extents;
        cairo_text_extents(cr, letter, &extents);
        each(letter, x);
        x += extents.x_advance;
        if (p[1])
            x += tracking;
    }
    return x;
}

double text_width_tracked(cairo_t *cr, const char *text, double tracking)
{
    return walk_tracked(cr, text, tracking, [](const char *, double) {});
}

void text_draw_centred(cairo_t *cr, const char *text, double x, double y, double tracking)
{
    // y is the baseline, and the text is centred on x by half its tracked width.
    double left = x - text_width_tracked(cr, text, tracking) / 2.0;
    walk_tracked(cr, text, tracking, [&](const char *letter, double pen) {
        cairo_move_to(cr, left + pen, y);
        cairo_show_text(cr, letter);
    });
}
