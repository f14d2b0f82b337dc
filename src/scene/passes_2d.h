// Helpers of the full-screen 2D passes (the passes themselves are declared
// with the timeline state in scene/scene.h).
//
// Owns: nothing.
// Depends on: sys (window size), GL 2.0 fixed function.
// Threads: main thread only, with the GL context current.
#pragma once

// One GL_QUADS quad with its corners (x0, y0), (x1, y0), (x1, y1), (x0, y1)
// in that order and texture coordinates (0, 0), (1, 0), (1, 1), (0, 1), so
// t = 0 (a picture's top row) lies at y0. The colour is set inside the pair.
void draw_textured_rect(float x0, float y0, float x1, float y1, const float colour[4]);
// The same over the whole window in the standard 2D state.
void draw_window_quad(const float colour[4]);

// The fade-in's black veil at a demo time: opaque until 0.25 s, then falling
// linearly to 0 at 0.5 s.
float fade_in_alpha(float time);
