/*
 * Checks the calibration screen's rules without a window. avsync_event maps SDL events to actions.
 * avsync_step adds a signed step to the delay in milliseconds and clamps at the int32 limits.
 * avsync_remaining turns a current and a start time in microseconds into the seconds left of a
 * ten-second countdown. avsync_bar_x and avsync_marker_fade give the bar's x and the marker's fade
 * from a clock in seconds. Each test is a table of inputs and expected results checked in a loop.
 */
#include "shell/avsync.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AvsyncRules, KeysAndWindowClose)
{
    struct key_case {
        int sym;
        avsync_key_action action;
    };
    // Only Return continues: keypad Enter, Up, Space and digit keys all give AVSYNC_NOTHING.
    const key_case cases[] = {
        {SDLK_ESCAPE, AVSYNC_QUIT},    {SDLK_RETURN, AVSYNC_CONTINUE},
        {SDLK_RIGHT, AVSYNC_LATER},    {SDLK_LEFT, AVSYNC_EARLIER},
        {SDLK_KP_ENTER, AVSYNC_NOTHING}, {SDLK_UP, AVSYNC_NOTHING},
        {SDLK_SPACE, AVSYNC_NOTHING},  {SDLK_1, AVSYNC_NOTHING},
    };
    for (const key_case &c : cases) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = (SDLKey)c.sym;
        EXPECT_EQ(avsync_event(&event), c.action) << c.sym;
        event.type = SDL_KEYUP;  // releases do nothing
        EXPECT_EQ(avsync_event(&event), AVSYNC_NOTHING) << c.sym;
    }
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    EXPECT_EQ(avsync_event(&quit), AVSYNC_QUIT);
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_EQ(avsync_event(&motion), AVSYNC_NOTHING);
}

TEST(AvsyncRules, FiveMillisecondStepsSaturateAtTheInt32Limits)
{
    struct step_case {
        int32_t ms, step, result;
    };
    // Steps away from a limit still move by the full 5. For example, INT32_MAX - 4 plus 5 would be
    // one past the maximum and is clamped to INT32_MAX.
    const step_case cases[] = {
        {0, 5, 5},
        {5, -5, 0},
        {0, -5, -5},
        {INT32_MAX - 5, 5, INT32_MAX},
        {INT32_MAX - 4, 5, INT32_MAX},
        {INT32_MAX, 5, INT32_MAX},
        {INT32_MIN + 5, -5, INT32_MIN},
        {INT32_MIN + 2, -5, INT32_MIN},
        {INT32_MIN, -5, INT32_MIN},
        {INT32_MAX, -5, INT32_MAX - 5},
        {INT32_MIN, 5, INT32_MIN + 5},
    };
    for (const step_case &c : cases)
        EXPECT_EQ(avsync_step(c.ms, c.step), c.result) << c.ms << " + " << c.step;
}

TEST(AvsyncRules, CountdownRunsTenSecondsOnTheWallClock)
{
    // The times are in microseconds, so 10000000 is the ten seconds.
    const int64_t start = 1700000000000000;
    EXPECT_EQ(avsync_remaining(start, start), 10.0f);
    // 9.999999 seconds left truncates to 9.
    EXPECT_EQ((int)avsync_remaining(start + 1, start), 9);   // shows 9 from the first microsecond
    EXPECT_EQ((int)avsync_remaining(start + 9500000, start), 0);
    EXPECT_EQ(avsync_remaining(start + 10000000, start), 0.0f);  // not yet below 0
    EXPECT_LT(avsync_remaining(start + 10000001, start), 0.0f);
    EXPECT_GT(avsync_remaining(start - 5000000, start), 10.0f);  // clock set back: longer
}

TEST(AvsyncRules, BarCrossesTheMarkerAtEveryWholeSecond)
{
    struct bar_case {
        float clock, x, fade;
    };
    // At whole seconds the bar is at 640, and 0.25 s puts it 250 pixels to the right, at 890. In
    // every row here the fade equals fmod(clock, 1), sign included.
    const bar_case cases[] = {
        {0.0f, 640.0f, 0.0f},
        {3.0f, 640.0f, 0.0f},
        {0.25f, 890.0f, 0.25f},
        {-0.5f, 140.0f, -0.5f},    // fmod keeps the sign: below -0.5 s the bar leaves the view, the marker is red
        {0.5f, 140.0f, 0.5f},      // wraps back to the left edge
        {-0.75f, -110.0f, -0.75f},  // 140 + 1000 p with p in (-1, 0]
        {-1.0f, -360.0f, -0.0f},
        {-1.25f, -610.0f, -0.25f},
    };
    for (const bar_case &c : cases) {
        EXPECT_FLOAT_EQ(avsync_bar_x(c.clock), c.x) << c.clock;
        EXPECT_FLOAT_EQ(avsync_marker_fade(c.clock), c.fade) << c.clock;
    }
    // Epoch seconds held by float32 in whole steps: the bar stands at 140.
    EXPECT_EQ(avsync_bar_x(1.7e9f), 140.0f);
    EXPECT_EQ(avsync_marker_fade(1.7e9f), 0.0f);
}
