// Window, GL context, GL state and pictures to textures (SDL 1.2 + OpenGL).
//
// Owns: the window size and window options, set from the command line (the
// shell's, or a drawing tool's) before gfx_open and never changed
// afterwards; gfx_with_audio, which the tools that only draw clear first;
// GL's largest texture side, read by gfx_open.
// Depends on: the base library (log, tracked heap), SDL, GL, GLU, pnglite.
// Threads: main thread only, with the context current (after gfx_open).
#pragma once

#include <cstdint>

extern int32_t screen_width;       // 1280 unless -w
extern int32_t screen_height;      // 720 unless -h
extern int32_t screen_fsaa;        // -fsaa: multisample count, 0 = off
extern int32_t screen_fullscreen;  // -fs sets 1, -win sets 0
extern int32_t screen_vsync;       // -v: non-zero asks for swap control
// Non-zero: gfx_init starts SDL's audio with its video, for the show's
// device. The tools that only draw set 0: probing for a sound card they
// never play prints the sound library's errors where there is none.
extern int32_t gfx_with_audio;
// GL_MAX_TEXTURE_SIZE once gfx_open has made the context; 0 (no limit known)
// before. Pictures with a longer side are refused before they are decoded.
extern int32_t gfx_max_texture_size;

// Results of gfx_init and gfx_open.
enum {
    GFX_OK = 0,
    GFX_INIT_FAILED = -46,   // SDL_Init refused video (or audio)
    GFX_MODE_FAILED = -99,   // SDL_SetVideoMode gave no surface, or its GL is too small
};

// What gfx_init asks of SDL for a set of window options: the video-mode flags
// and the GL attributes. A pure function of its inputs.
struct gfx_mode_request {
    uint32_t video_flags;
    int32_t multisample_buffers;  // always set, 0 when fsaa is 0
    int32_t multisample_samples;
    bool swap_control;            // set SDL_GL_SWAP_CONTROL to 1; else leave it
};
gfx_mode_request gfx_choose_mode(int32_t fullscreen, int32_t fsaa, int32_t vsync, bool blit_hw);

// Unless SDL_VIDEODRIVER names a driver, asks SDL for its X11 one, the only
// one here with OpenGL. Call it before SDL starts.
void gfx_choose_video_driver();
// Sets the C library to keep freed heap for the GL driver's per-frame
// buffers, chooses the video driver, initialises SDL video (and audio, with
// gfx_with_audio; SDL_Quit runs at exit once this got that far) and opens the
// window with its GL context. GFX_OK, or a failure code after one "gfx" log
// line.
int32_t gfx_init(int32_t width, int32_t height, int32_t fullscreen, int32_t fsaa, int32_t vsync);
// gfx_init from the window options, then the default and the standard 2D
// state with face culling off. A failure code of gfx_init is handed on before
// any GL call; a window larger than the context's largest texture or viewport
// gives GFX_MODE_FAILED after one "gfx" line, before anything is drawn.
int32_t gfx_open();
// Whether a GL with these limits holds textures and a viewport of the
// window's size.
bool gfx_size_fits(int32_t width, int32_t height, int32_t max_texture_size,
                   int32_t max_viewport_width, int32_t max_viewport_height);
// White colour, alpha blending, texturing off, no program. Nothing else.
void gfx_reset_state();
// Disables GL_TEXTURE_2D on the active texture unit.
void gfx_texture_off();
// Binds the texture to GL_TEXTURE_2D of the active unit and enables texturing.
void gfx_bind_texture(int texture);
// A 2D state of the given extent: orthographic 0..width by height..0, near
// 1, far 10; modelview translated by -5 on z and left current; depth test off.
void gfx_ortho_2d(double width, double height);
// The standard 2D state: gfx_ortho_2d over the window's size in pixels.
void gfx_standard_2d();
// Swap buffers, flush, finish. Always 0.
int32_t gfx_swap();

// A decoded picture: rows top to bottom, bytes_per_pixel 3 (RGB) or 4 (RGBA).
struct gfx_image {
    uint32_t width;
    uint32_t height;
    uint32_t bytes_per_pixel;
    unsigned char *pixels;  // tracked block, released by the caller
};

// Decodes an 8-bit, non-interlaced RGB or RGBA PNG into a tracked block.
// False (with one "game/png" line) for anything else, for a picture over the
// budget ("invalid format", refused from its header) or wider or taller than
// gfx_max_texture_size, and for a file that is not whole (see
// sys_png_check.h); the image is then left untouched.
bool gfx_load_png(gfx_image *image, const char *path);
// A mipmapped texture from gfx_load_png's picture, left bound to
// GL_TEXTURE_2D (texturing not enabled); t = 0 is the picture's top row.
// 0 when the picture failed to load.
int gfx_load_texture(const char *path);
