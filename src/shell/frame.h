// The frame loop: from the music start until Esc or closing the window, each
// frame takes the demo time from the demo clock, handles the input, moves the
// free camera, runs the pass sequence, presents and measures itself.
//
// Owns: frame_dt.
// Depends on: the sound module (clock, seeking), the window module (swap),
// SDL events and key state, the free camera, the pass sequence, the base clock.
// Threads: main thread, with the GL context current.
#pragma once

#include "shell/events.h"

#include <cstdint>

// Seconds the last complete frame took; 0 during the first frame.
extern float frame_dt;

// Carries out one decided event; clears *running on quit.
void event_apply(const event_action *action, bool *running);
// One frame: clock take-over, event drain, held keys, passes, present,
// duration. Returns false when the user asked to quit during it.
bool frame_step(int32_t scene_only_mode);
// Frames until the user quits.
void frame_loop(int32_t scene_only_mode);
