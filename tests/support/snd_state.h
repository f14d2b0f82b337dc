// Puts the sound module back into its state at program start, for tests that
// run several loads or mixes in one process, and gives it a clock the test
// sets by hand.
#pragma once

#include <cstdint>

// Does not release sample blocks; the clock goes back to clock_now_us.
void snd_reset_state();

// The time the test clock reads, in microseconds.
extern int64_t snd_test_now;
// Sets snd_test_now and makes the test clock the sound module's clock.
void snd_use_test_clock(int64_t now);
