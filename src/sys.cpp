// The window: SDL initialisation, the OpenGL context, presenting frames, and
// the small GL state operations that every frame uses.
//
// Owns: the window options (screen_*), gfx_with_audio and
// gfx_max_texture_size. The surface and context belong to SDL.
// Depends on: the base library's log, SDL 1.2, OpenGL, the C library's heap
// tuning (mallopt, with glibc).
// Threads: main thread only; GL calls need the context made by gfx_open.
#include "sys.h"

#include "base/system.h"

#include <SDL/SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

int32_t screen_width = 1280;
int32_t screen_height = 720;
int32_t screen_fsaa = 0;
int32_t screen_fullscreen = 0;
int32_t screen_vsync = 0;
int32_t gfx_with_audio = 1;
int32_t gfx_max_texture_size = 0;

gfx_mode_request gfx_choose_mode(int32_t fullscreen, int32_t fsaa, int32_t vsync, bool blit_hw)
{
    gfx_mode_request mode;
    mode.video_flags = SDL_OPENGL | SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_HWPALETTE;
    if (blit_hw)
        mode.video_flags |= SDL_HWACCEL;
    if (fullscreen != 0)
        mode.video_flags |= SDL_FULLSCREEN;
    mode.multisample_buffers = fsaa != 0 ? 1 : 0;
    mode.multisample_samples = fsaa;
    mode.swap_control = vsync != 0;
    return mode;
}

// Mesa's software renderer mallocs and frees tens of megabytes in blocks of
// under 128 KiB for every frame it bins. By default the C library hands the
// freed top of the heap back to the kernel each time, and the next frame pays
// page faults to get it again: at 1280 x 720 with the note balls in view that
// tripled the frame time. Keep up to 64 MiB of freed heap instead.
//
// Start-up's large blocks (decoded pictures and their mipmap levels, the
// music) come from that heap too rather than each from a mapping of its own
// that is faulted in and handed back, so one picture's freed memory serves
// the next: half the pictures' page faults.
static void gfx_keep_freed_heap()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

// SDL 1.2's SDL_EventState empties the whole event queue, and with it the
// quit that SDL's SIGTERM/SIGINT handler queues: a stop signal that came
// while the window opened would be lost and the show would play on. The quit
// is put back. One that comes after the peek, inside SDL_EventState's own
// flush of the queue, is still lost.
static void gfx_mouse_motion_state(int state)
{
    SDL_Event quit;
    bool stop_pending = SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
    SDL_EventState(SDL_MOUSEMOTION, state);
    if (stop_pending)
        SDL_PushEvent(&quit);
}

// Without an X display SDL 1.2 falls back to a text-mode driver that has no
// OpenGL: it switches the terminal to its other screen, where the failure is
// printed and then wiped at exit. Asking for X11 keeps the reason in sight.
void gfx_choose_video_driver()
{
    setenv("SDL_VIDEODRIVER", "x11", 0);
}

int32_t gfx_init(int32_t width, int32_t height, int32_t fullscreen, int32_t fsaa, int32_t vsync)
{
    gfx_keep_freed_heap();
    gfx_choose_video_driver();
    if (SDL_Init(SDL_INIT_VIDEO | (gfx_with_audio ? SDL_INIT_AUDIO : 0)) < 0) {
        log_printf("gfx", "unable to init SDL: %s", SDL_GetError());
        return GFX_INIT_FAILED;
    }
    atexit(SDL_Quit);

    // The capabilities must be read before any video mode is set.
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    gfx_mouse_motion_state(SDL_IGNORE);

    gfx_mode_request mode = gfx_choose_mode(fullscreen, fsaa, vsync, info && info->blit_hw);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, mode.multisample_buffers);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, mode.multisample_samples);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (mode.swap_control)
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
    SDL_WM_SetCaption("tesmira", "tesmira");

    if (!SDL_SetVideoMode(width, height, 0, mode.video_flags)) {
        log_printf("gfx", "unable to set video mode: %s", SDL_GetError());
        return GFX_MODE_FAILED;
    }
    gfx_mouse_motion_state(SDL_ENABLE);
    return GFX_OK;
}

bool gfx_size_fits(int32_t width, int32_t height, int32_t max_texture_size,
                   int32_t max_viewport_width, int32_t max_viewport_height)
{
    return width <= max_texture_size && height <= max_texture_size &&
           width <= max_viewport_width && height <= max_viewport_height;
}

int32_t gfx_open()
{
    int32_t result = gfx_init(screen_width, screen_height, screen_fullscreen, screen_fsaa,
                              screen_vsync);
    if (result != GFX_OK)
        return result;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gfx_max_texture_size);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The post-process copies the whole window into textures of its size.
    if (!gfx_size_fits(screen_width, screen_height, gfx_max_texture_size, viewport[0], viewport[1])) {
        log_printf("gfx", "window size %d x %d is past this GL's limits: textures up to %d, "
                   "viewports up to %d x %d", screen_width, screen_height, gfx_max_texture_size,
                   viewport[0], viewport[1]);
        return GFX_MODE_FAILED;
    }
    gfx_reset_state();
    glDisable(GL_CULL_FACE);  // nothing turns it on again
    gfx_standard_2d();
    return GFX_OK;
}

void gfx_ortho_2d(double width, double height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, 1.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glDisable(GL_DEPTH_TEST);
}

void gfx_standard_2d() { gfx_ortho_2d(screen_width, screen_height); }

void gfx_reset_state()
{
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gfx_texture_off();
    glUseProgram(0);
}

void gfx_texture_off() { glDisable(GL_TEXTURE_2D); }

void gfx_bind_texture(int texture)
{
    glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
    glEnable(GL_TEXTURE_2D);
}

int32_t gfx_swap()
{
    SDL_GL_SwapBuffers();
    glFlush();
    glFinish();
    return 0;
}
