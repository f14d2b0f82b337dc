// The tempo functions (see tempo.h).
//
// Owns: nothing; the constants live in the header.
// Depends on: demo_time.
// Threads: main thread only.
#include "scene/tempo.h"

#include "scene/scene.h"

#include <cmath>

namespace {

// float to int32 by truncation toward zero, defined for every input: NaN
// gives 0, and beyond 2^30 beats (some 16 years) the count saturates, leaving
// room for the bar's + 1, where a plain cast would be undefined.
int32_t truncate(float x)
{
    const float limit = 1073741824.0f;  // 2^30
    if (!(x == x))
        return 0;
    if (x >= limit)
        return (int32_t)limit;
    if (x <= -limit)
        return -(int32_t)limit;
    return (int32_t)x;
}

int32_t bar_of(float t)
{
    float x = beats_per_second * t;
    int32_t whole_bars = truncate(x * 0.25f);
    return whole_bars == INT32_MAX ? INT32_MAX : whole_bars + 1;  // saturated, never wrapped
}

int32_t beat_of(float t)
{
    float x = beats_per_second * t;
    return truncate(x) % 4 + 1;
}

// The current beat's start at time t, and the phase of t within that beat.
// Just below some beat starts the float32 product already counts the next
// beat, and before time 0 the truncation runs toward zero: there the phase
// is negative and has no square root, so it counts as 0, the beat's start.
struct beat_position {
    float elapsed;  // t - beat start
    float phase;    // elapsed / seconds_per_beat, never negative
};

beat_position position_at(float t)
{
    float start = beat_to_seconds((float)bar_of(t), (float)beat_of(t));
    beat_position b;
    b.elapsed = t - start;
    b.phase = b.elapsed / seconds_per_beat;
    if (!(b.phase >= 0.0f))
        b.phase = 0.0f;
    return b;
}

}  // namespace

int32_t beat_bar() { return bar_of(demo_time); }

int32_t beat_in_bar() { return beat_of(demo_time); }

float beat_pulse()
{
    beat_position b = position_at(demo_time);
    return b.phase * sqrtf(b.phase);
}

float beat_warped_time()
{
    float t = demo_time;
    beat_position b = position_at(t);
    float q = b.phase * sqrtf(b.phase);
    return (t - b.elapsed) + q * b.elapsed;
}
