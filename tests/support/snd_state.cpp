#include "support/snd_state.h"

#include "base/system.h"
#include "snd.h"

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
    snd_clock = clock_now_us;
}
