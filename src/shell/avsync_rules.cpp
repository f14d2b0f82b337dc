// The calibration screen's rules: keys, delay steps, countdown, bar and marker.
//
// Owns: nothing.
// Depends on: SDL's event record, the base library's clock unit.
// Threads: any.
#include "shell/avsync.h"

#include "base/system.h"

#include <cmath>

avsync_key_action avsync_event(const SDL_Event *event)
{
    if (event->type == SDL_QUIT)
        return AVSYNC_QUIT;
    if (event->type != SDL_KEYDOWN)
        return AVSYNC_NOTHING;
    switch (event->key.keysym.sym) {
    case SDLK_ESCAPE: return AVSYNC_QUIT;
    case SDLK_RETURN: return AVSYNC_CONTINUE;
    case SDLK_RIGHT: return AVSYNC_LATER;
    case SDLK_LEFT: return AVSYNC_EARLIER;
    default: return AVSYNC_NOTHING;
    }
}

int32_t avsync_step(int32_t ms, int32_t step)
{
    int64_t next = (int64_t)ms + step;
    if (next > INT32_MAX)
        return INT32_MAX;
    if (next < INT32_MIN)
        return INT32_MIN;
    return (int32_t)next;
}

float avsync_remaining(int64_t now_us, int64_t start_us)
{
    return 10.0f - (float)(now_us - start_us) / (float)clock_ticks_per_second();
}

float avsync_bar_x(float clock)
{
    double p = fmod((double)(clock + 0.5f), 1.0);
    float s = (float)(2.0 * p - 1.0);
    return 640.0f + 500.0f * s;
}

float avsync_marker_fade(float clock) { return (float)fmod((double)clock, 1.0); }
