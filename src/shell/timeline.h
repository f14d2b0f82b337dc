// The time-window pass runner: runs a pass only while demo_time lies in its
// window, and records where in the window the demo time stands.
//
// Owns: timeline_window.
// Depends on: demo_time (scene state).
// Threads: main thread only.
#pragma once

#include "scene/scene.h"

// Where demo_time stands in the window of the pass that runs (or ran last).
struct timeline_window_record {
    float remaining;  // end - t
    float length;     // end - start
    float fraction;   // elapsed / length
    float elapsed;    // t - start
};

extern timeline_window_record timeline_window;

// Calls pass once when start <= demo_time <= end (float32; a NaN never skips),
// after filling timeline_window. Otherwise does nothing at all.
void timeline_run(pass_fn pass, float start, float end);
// Fills timeline_window as timeline_run would, without the window test.
void timeline_set_window(float start, float end);
