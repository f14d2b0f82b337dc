// Drawing routines of the scene module that the shell's fixed pass sequence
// does not schedule: they stand ready for a pass sequence that uses them.
//
// Owns: nothing.
// Depends on: sys (window size, GL state helpers), the shell's timeline window.
// Threads: main thread only, with the GL context current.
#pragma once

struct vec2 {
    float x, y;
};

// The corners of a quad laid over the segment from..to, half_width to each
// side, in drawing order: from + p, from - p, to - p, to + p, p being the
// segment's unit direction turned a quarter turn ((x, y) to (y, -x)) and
// scaled by half_width. A segment of no length has no direction: p is then
// (0, 0) and the quad has no area, but every corner stays finite.
void segment_quad_corners(vec2 from, vec2 to, float half_width, vec2 corners[4]);
// Emits those four corners as 2D vertices, each after its texture coordinate
// (0, 0), (0, 1), (1, 1), (1, 0): s runs along the segment. Call it between
// the caller's glBegin(GL_QUADS) and glEnd.
void draw_segment_quad(vec2 from, vec2 to, float half_width);

// A grey square grid of 42 lines on y = 0, from -10 to 10 on x and z, under
// the caller's matrices; turns texturing off and alpha blending on.
void draw_grid();

// The white veil of pass_white_fade at a window fraction: 1 - fraction, and
// 0 (nothing visible) for a fraction that is not a number or infinite.
float white_fade_alpha(float fraction);
// A timeline pass: white over the whole window, opaque at the start of its
// time window and gone at its end.
void pass_white_fade();

// Clears colour to opaque white, and depth.
void clear_white();
