// Window, GL context, GL state and pictures to textures (SDL 1.2 + OpenGL).
//
// Owns: the window size and window options, set by the shell from the
// command line before gfx_open and never changed afterwards.
// Depends on: the base library (log, tracked heap), SDL, GL, GLU, pnglite.
// Threads: main thread only, with the context current (after gfx_open).
#pragma once

#include <cstdint>

extern int32_t screen_width;       // 1280 unless -w
extern int32_t screen_height;      // 720 unless -h
extern int32_t screen_fsaa;        // -fsaa: multisample count, 0 = off
extern int32_t screen_fullscreen;  // -fs sets 1, -win sets 0
extern int32_t screen_vsync;       // -v: non-zero asks for swap control

// Initialises SDL audio and video, opens the window with its GL context and
// sets the default GL state. 0 on success, non-zero (logged under "gfx") if not.
int gfx_open();
// White colour, alpha blending, texturing off, no program.
void gfx_reset_state();
void gfx_texture_off();
void gfx_bind_texture(int texture);
// The standard 2D state: orthographic 0..width by height..0, near 1, far 10;
// modelview translated by -5 on z; depth test off.
void gfx_standard_2d();
// Swap buffers, flush, finish. Always 0.
int gfx_swap();
// A mipmapped texture from an 8-bit RGB or RGBA PNG, or 0 (logged under "game/png").
int gfx_load_texture(const char *path);
