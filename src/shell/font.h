// Bitmap-font text: one line in 32 x 32 pixel glyphs at a 16-pixel advance,
// from the 16 x 16 cells of the debug font picture.
//
// Owns: nothing; keeps nothing between calls.
// Depends on: font_texture (scene state), screen_width and screen_height and
// the standard 2D state (window module), OpenGL.
// Threads: main thread, with the GL context current.
#pragma once

// The texture coordinates of a byte's cell: column = low four bits, row =
// high four bits, each 1/16 of the picture; row 0 is the picture's top row.
struct font_cell_origin {
    float u, v;
};

inline font_cell_origin font_cell(unsigned char code)
{
    return {(float)(code % 16) * 0.0625f, (float)(code / 16) * 0.0625f};
}

// Draws text with its first glyph's top-left corner at (x, y) window pixels.
// Sets the pixel projection, alpha blending, the font texture and white
// itself; leaves texturing off. A null text draws nothing, like "".
void font_draw_text(const char *text, float x, float y);
