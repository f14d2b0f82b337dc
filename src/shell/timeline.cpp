// The time-window pass runner.
//
// Owns: timeline_window, all zero until the first pass runs.
// Depends on: demo_time (scene state).
// Threads: main thread only.
#include "shell/timeline.h"

timeline_window_record timeline_window = {};

static void window_fill(float t, float start, float end)
{
    // Each value is one subtraction of the inputs, never derived from another.
    timeline_window.length = end - start;
    timeline_window.elapsed = t - start;
    timeline_window.remaining = end - t;
    timeline_window.fraction = timeline_window.elapsed / timeline_window.length;
}

void timeline_run(pass_fn pass, float start, float end)
{
    float t = demo_time;
    if (start > t || t > end)
        return;
    window_fill(t, start, end);
    pass();
}

void timeline_set_window(float start, float end) { window_fill(demo_time, start, end); }
