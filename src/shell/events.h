// What a frame makes of the demo clock and of each input event: the pure
// decisions of the frame loop, kept apart from SDL's queue and the sound.
//
// Owns: nothing.
// Depends on: SDL's event record and key symbols.
// Threads: main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

// The demo time a frame takes: the clock when it is ahead, or when it is more
// than 3 s away in either direction; else the current demo time (a NaN clock
// is never taken).
float clock_take_over(float demo_time_now, float clock);

enum event_action_kind {
    EVENT_NOTHING,
    EVENT_QUIT,          // Esc or window close: end the loop after this frame
    EVENT_SEEK,          // keys 1..9, 0: seek_seconds
    EVENT_CAMERA_TOGGLE, // c
    EVENT_CAMERA_LOG,    // p
    EVENT_TOOL_LOG,      // o
    EVENT_GRAB_ON,       // left button pressed
    EVENT_GRAB_OFF,      // left button released
    EVENT_MOUSE_LOOK,    // motion while grabbed: xrel, yrel
};

struct event_action {
    event_action_kind kind;
    float seek_seconds;
    int16_t xrel, yrel;
};

// One event of the frame loop's table. grabbed is SDL's grab state, asked
// only for mouse-motion events.
event_action event_decide(const SDL_Event *event, bool grabbed);
