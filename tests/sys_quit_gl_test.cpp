// A stop signal that comes while the window opens: SDL's handler queues a
// quit, and the window opening must leave it in the queue. The signal is
// raised from inside SDL's calls, which this binary wraps at link time
// (--wrap, see tests/CMakeLists.txt), so where it lands is certain.
#include "support/child.h"

#include "sys.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// The SDL call that raises the signal before it returns, if any.
const char *raise_in = "";

void raise_if(const char *call, int signal)
{
    if (strcmp(raise_in, call) == 0)
        raise(signal);
}

}  // namespace

extern "C" {
const SDL_VideoInfo *__real_SDL_GetVideoInfo();
SDL_Surface *__real_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags);

const SDL_VideoInfo *__wrap_SDL_GetVideoInfo()
{
    const SDL_VideoInfo *info = __real_SDL_GetVideoInfo();
    raise_if("SDL_GetVideoInfo", SIGTERM);
    return info;
}

SDL_Surface *__wrap_SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    SDL_Surface *surface = __real_SDL_SetVideoMode(width, height, bpp, flags);
    raise_if("SDL_SetVideoMode", SIGINT);
    return surface;
}
}

TEST(WindowOpening, KeepsTheQuitOfAStopSignalThatCameMeanwhile)
{
    // Before the mouse motion is switched off, and after the mode is set,
    // just before it is switched on again.
    for (const char *call : {"SDL_GetVideoInfo", "SDL_SetVideoMode"}) {
        child_result child = run_in_child([&]() {
            raise_in = call;
            if (gfx_open() != GFX_OK)
                return std::string("no window");
            SDL_Event event;
            int quits = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUITMASK);
            int motion = SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY);
            return "quits=" + std::to_string(quits) + " motion=" + std::to_string(motion);
        });
        EXPECT_EQ(child.output, "quits=1 motion=1") << call;
    }
}
