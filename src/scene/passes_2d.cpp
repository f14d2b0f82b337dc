// The full-screen 2D passes that finish a frame: the hand-over to the
// ambient-occlusion post-process, the paper overlay, the fade-in from black
// and the title pictures.
//
// Owns: nothing; the passes read the timeline state.
// Depends on: the timeline state (demo_time, aspect_ratio, texture slots),
// sys (window size, GL state helpers), ssao, GL 2.0 fixed function.
// Threads: main thread only, called by the shell's time-window runner.
#include "scene/passes_2d.h"

#include "scene/scene.h"
#include "ssao.h"
#include "sys.h"

#include <GL/gl.h>

void draw_textured_rect(float x0, float y0, float x1, float y1, const float colour[4])
{
    glBegin(GL_QUADS);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x0, y1);
    glEnd();
}

void draw_window_quad(const float colour[4])
{
    draw_textured_rect(0.0f, 0.0f, (float)screen_width, (float)screen_height, colour);
}

void pass_ssao() { ssao_render(); }

void pass_paper()
{
    gfx_standard_2d();
    // Each channel of the frame times 1 - 0.1 x the paper's texel.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    gfx_bind_texture(paper_texture);
    const float tint[4] = {0.1f, 0.1f, 0.1f, 0.2f};
    draw_window_quad(tint);
    gfx_texture_off();
}

float fade_in_alpha(float time) { return time < 0.25f ? 1.0f : 1.0f - (time - 0.25f) * 4.0f; }

void pass_fade_in()
{
    if (!(demo_time < 0.5f))
        return;
    gfx_standard_2d();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drawn with texturing as the paper pass left it: off.
    const float black[4] = {0.0f, 0.0f, 0.0f, fade_in_alpha(demo_time)};
    draw_window_quad(black);
    gfx_texture_off();
}

void pass_title()
{
    gfx_reset_state();
    glClearColor(0.1171875f, 0.109375f, 0.09375f, 1.0f);  // (30, 28, 24) / 256
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One unit is the window's width on both axes; y grows downwards.
    float inv = 1.0f / aspect_ratio;
    gfx_ortho_2d(1.0, inv);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gfx_bind_texture(title_texture);
    // A square as wide as the window, centred vertically.
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    draw_textured_rect(0.0f, inv * 0.5f - 0.5f, 1.0f, 0.5f + inv * 0.5f, white);
    gfx_texture_off();
}
