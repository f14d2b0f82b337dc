// The clock take-over and the frame loop's event table.
//
// Owns: nothing.
// Depends on: SDL's event record and key symbols.
// Threads: main thread only.
#include "shell/events.h"

#include <cmath>

float clock_take_over(float demo_time_now, float clock)
{
    // Small steps back of the audio clock never reach the passes.
    if (clock > demo_time_now || fabsf(clock - demo_time_now) > 3.0f)
        return clock;
    return demo_time_now;
}

// Every action starts with no seek time and no mouse motion; callers fill in only the fields their
// kind uses.
static event_action action_of(event_action_kind kind)
{
    event_action action = {kind, 0.0f, 0, 0};
    return action;
}

static event_action key_action(SDLKey key)
{
    // Digit keys 1 to 9 seek to (key - SDLK_1) * 10 seconds: key 1 gives 0 s and key 9 gives 80 s.
    if (key >= SDLK_1 && key <= SDLK_9) {
        event_action action = action_of(EVENT_SEEK);
        action.seek_seconds = (float)((key - SDLK_1) * 10);
        return action;
    }
    switch (key) {
    case SDLK_ESCAPE: return action_of(EVENT_QUIT);
    // Key 0 continues the ten-second steps after 9, so it seeks to 90 s.
    case SDLK_0: {
        event_action action = action_of(EVENT_SEEK);
        action.seek_seconds = 90.0f;
        return action;
    }
    case SDLK_c: return action_of(EVENT_CAMERA_TOGGLE);
    case SDLK_p: return action_of(EVENT_CAMERA_LOG);
    case SDLK_o: return action_of(EVENT_TOOL_LOG);
    default: return action_of(EVENT_NOTHING);
    }
}

event_action event_decide(const SDL_Event *event, bool grabbed)
{
    switch (event->type) {
    case SDL_KEYDOWN: return key_action(event->key.keysym.sym);
    case SDL_MOUSEMOTION: {
        // Mouse motion turns the camera only while the mouse is grabbed, and its relative motion
        // is passed on.
        if (!grabbed)
            return action_of(EVENT_NOTHING);
        event_action action = action_of(EVENT_MOUSE_LOOK);
        action.xrel = event->motion.xrel;
        action.yrel = event->motion.yrel;
        return action;
    }
    // Pressing and releasing the left button grab and release the mouse; other buttons give
    // nothing.
    case SDL_MOUSEBUTTONDOWN:
        return action_of(event->button.button == SDL_BUTTON_LEFT ? EVENT_GRAB_ON : EVENT_NOTHING);
    case SDL_MOUSEBUTTONUP:
        return action_of(event->button.button == SDL_BUTTON_LEFT ? EVENT_GRAB_OFF : EVENT_NOTHING);
    case SDL_QUIT: return action_of(EVENT_QUIT);
    default: return action_of(EVENT_NOTHING);
    }
}
