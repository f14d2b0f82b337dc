// Drawing routines of the scene module that no pass of the shell's fixed
// sequence calls: a textured quad along a segment, a floor grid, a white
// fade pass and a white clear.
//
// Owns: nothing.
// Depends on: sys (window size, GL state helpers), the passes' window quad,
// the shell's timeline window (for the fade's fraction), GL 2.0 fixed function.
// Threads: main thread only, with the GL context current.
#include "scene/unscheduled.h"

#include "scene/passes_2d.h"
#include "shell/timeline.h"
#include "sys.h"

#include <GL/gl.h>

#include <cmath>

void segment_quad_corners(vec2 from, vec2 to, float half_width, vec2 corners[4])
{
    vec2 d = {to.x - from.x, to.y - from.y};
    float length = sqrtf(d.x * d.x + d.y * d.y);
    float r = 1.0f / length;
    vec2 p = {0.0f, 0.0f};
    if (std::isfinite(r)) {
        vec2 u = {d.x * r, d.y * r};
        p = {u.y * half_width, -u.x * half_width};
    }
    corners[0] = {from.x + p.x, from.y + p.y};
    corners[1] = {from.x - p.x, from.y - p.y};
    corners[2] = {to.x - p.x, to.y - p.y};
    corners[3] = {to.x + p.x, to.y + p.y};
}

void draw_segment_quad(vec2 from, vec2 to, float half_width)
{
    static const float texture[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    vec2 corners[4];
    segment_quad_corners(from, to, half_width, corners);
    for (int i = 0; i < 4; i++) {
        glTexCoord2f(texture[i][0], texture[i][1]);
        glVertex2f(corners[i].x, corners[i].y);
    }
}

void draw_grid()
{
    gfx_texture_off();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_LINES);
    glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
    for (int i = -10; i <= 10; i++) {
        glVertex3f(-10.0f, 0.0f, (float)i);
        glVertex3f(10.0f, 0.0f, (float)i);
    }
    for (int i = -10; i <= 10; i++) {
        glVertex3f((float)i, 0.0f, -10.0f);
        glVertex3f((float)i, 0.0f, 10.0f);
    }
    glEnd();
}

float white_fade_alpha(float fraction)
{
    return std::isfinite(fraction) ? 1.0f - fraction : 0.0f;
}

void pass_white_fade()
{
    gfx_reset_state();
    gfx_standard_2d();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float white[4] = {1.0f, 1.0f, 1.0f, white_fade_alpha(timeline_window.fraction)};
    draw_window_quad(white);
    glDisable(GL_TEXTURE_2D);
}

void clear_white()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
