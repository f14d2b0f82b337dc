// The tempo functions: bar, beat and the beat-shaped motion of the scene at
// 127 beats per minute, four beats to the bar, beat 1 of bar 1 at time 0.
//
// Owns: the two tempo constants (constant data, defined here).
// Depends on: demo_time (scene.h), read once per call by all but
// beat_to_seconds.
// Threads: main thread only.
//
// Every step is a float32 operation in the order written, and divisions stay
// divisions: the results at beat boundaries depend on it.
#pragma once

#include <cstdint>

inline constexpr float beats_per_second = 2.1166666f;  // nearest to 127 / 60
inline constexpr float seconds_per_beat = 0.47244096f;  // nearest to 60 / 127

// Bar of demo_time, counted from 1.
int32_t beat_bar();
// Beat of demo_time within its bar: 1 to 4 from time 0 on; before 0 the
// truncation runs toward zero (0, -1, -2 occur).
int32_t beat_in_bar();
// Seconds at which the given bar and beat (both counted from 1, fractions
// allowed) start. Usable in constant data: the camera keys begin on it.
constexpr float beat_to_seconds(float bar, float beat)
{
    float u = (bar - 1.0f) * 4.0f;
    u = u / beats_per_second;
    float v = (beat - 1.0f) / beats_per_second;
    return u + v;
}
// Eased position inside the current beat: p * sqrt(p) for the phase p, 0 on
// the beat and rising to 1 at its end. A negative phase counts as 0.
float beat_pulse();
// A time that stands still on every beat and catches up by the beat's end:
// the beat start plus seconds_per_beat * p^2.5. A negative phase gives the
// beat start.
float beat_warped_time();
