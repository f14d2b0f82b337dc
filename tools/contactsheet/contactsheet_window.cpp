// The contact sheet's own window (see contactsheet_window.h).
#include "contactsheet_window.h"

#include "sys.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>

int contactsheet_window_open(int width, int height)
{
    // The video driver is chosen before SDL_Init starts the video subsystem.
    gfx_choose_video_driver();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "contactsheet: %s\n", SDL_GetError());
        return -1;
    }
    // SDL_Quit is registered only after SDL_Init succeeds, so it also runs at exit when the video
    // mode later fails.
    atexit(SDL_Quit);
    // These attributes must be set before SDL_SetVideoMode, which creates the OpenGL context. A
    // bits-per-pixel value of 0 takes the display's current depth.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (!SDL_SetVideoMode(width, height, 0, SDL_OPENGL)) {
        fprintf(stderr, "contactsheet: %s\n", SDL_GetError());
        return -1;
    }
    return 0;
}
