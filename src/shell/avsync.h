// The A/V-delay calibration screen: a bar sweeps across a marker once a
// second of the demo clock while the beep loop plays; the arrow keys move the
// A/V delay by 5 ms until the crossing is seen when the beep is heard.
//
// Owns: nothing beyond one call.
// Depends on: the sound module (demo clock, delay), the window module, the
// font text, SDL events, the base library's clock.
// Threads: main thread, with the GL context current and the audio device open.
#pragma once

#include <SDL.h>

#include <cstdint>

// Runs the screen until Return or the ten-second countdown (1), or Esc or
// closing the window (0). The first arrow key stops the countdown for good.
int avsync_screen();

// ---- the screen's rules, apart from SDL and GL --------------------------

enum avsync_key_action {
    AVSYNC_NOTHING,
    AVSYNC_QUIT,      // Esc, window close
    AVSYNC_CONTINUE,  // Return
    AVSYNC_LATER,     // right arrow: +5 ms
    AVSYNC_EARLIER,   // left arrow: -5 ms
};

avsync_key_action avsync_event(const SDL_Event *event);
// The delay one step on, held at the int32 limits.
int32_t avsync_step(int32_t ms, int32_t step);
// Seconds left of the countdown started at start (microseconds); below 0 ends it.
float avsync_remaining(int64_t now_us, int64_t start_us);
// The bar's centre x in the fixed 1280 x 720 projection: 640 at every whole
// second of the clock, sweeping 1000 units a second.
float avsync_bar_x(float clock);
// The marker's green and blue: 0 (red) at a whole second, fading to white.
float avsync_marker_fade(float clock);
