// Bitmap-font text.
//
// Owns: nothing.
// Depends on: font_texture (scene state), the window module's standard 2D
// state, OpenGL immediate mode.
// Threads: main thread, with the GL context current.
#include "shell/font.h"

#include "scene/scene.h"
#include "sys.h"

#include <GL/gl.h>

namespace {

const float glyph_size = 32.0f;  // each quad is twice the advance wide
const float advance = 16.0f;
const float cell = 0.0625f;

}  // namespace

void font_draw_text(const char *text, float x, float y)
{
    gfx_standard_2d();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gfx_bind_texture(font_texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_CULL_FACE);  // the quads wind clockwise on the screen

    glBegin(GL_QUADS);
    float pen = x;
    // Bytes are read unsigned so that 128..255 show their own cells.
    for (const unsigned char *byte = (const unsigned char *)(text ? text : ""); *byte; byte++) {
        font_cell_origin origin = font_cell(*byte);
        glTexCoord2f(origin.u, origin.v);
        glVertex2f(pen, y);
        glTexCoord2f(origin.u + cell, origin.v);
        glVertex2f(pen + glyph_size, y);
        glTexCoord2f(origin.u + cell, origin.v + cell);
        glVertex2f(pen + glyph_size, y + glyph_size);
        glTexCoord2f(origin.u, origin.v + cell);
        glVertex2f(pen, y + glyph_size);
        pen = pen + advance;
    }
    glEnd();
    gfx_texture_off();
}
