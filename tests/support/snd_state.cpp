// The sound module's start state and the tests' hand-set clock (see snd_state.h).
#include "support/snd_state.h"

#include "base/system.h"
#include "snd.h"

int64_t snd_test_now = 0;

static int64_t test_clock() { return snd_test_now; }

void snd_use_test_clock(int64_t now)
{
    snd_test_now = now;
    snd_clock = test_clock;
}

void snd_reset_state()
{
    snd_music_file = nullptr;
    snd_sample_count = 0;
    snd_music_samples = nullptr;
    snd_sample_rate = 48000;
    snd_play_position.store(0);
    snd_last_callback_us.store(0);
    snd_music_playing.store(0);
    snd_avsync_ms = 0;
    snd_device_open = false;
    snd_clock = clock_now_us;
}
