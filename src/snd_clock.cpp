// The demo clock, seeking and the A/V delay.
//
// Owns: snd_avsync_ms and the clock seam snd_clock.
// Depends on: the play position, callback stamp and device flag of the audio
// output, the music's rate, the base library's clock and log, SDL's audio lock.
// Threads: main thread only. The clock reads the stamp before the position
// (the callback stores them the other way round), so a reading can run one
// buffer ahead but never combines a newer stamp with an older position.
#include "snd.h"

#include "base/system.h"

#include <SDL/SDL.h>

#include <cmath>

int32_t snd_avsync_ms = 0;
snd_clock_fn snd_clock = clock_now_us;

float snd_time()
{
    int64_t now = snd_clock();
    float elapsed = (float)(now - snd_last_callback_us.load());
    float unit = (float)clock_ticks_per_second();
    float rate = (float)snd_sample_rate;
    float frame = (float)(snd_play_position.load() / 2);
    float seconds = frame / rate + elapsed / unit;
    return seconds + (float)snd_avsync_ms / 1000.0f;
}

// The frame index of a time, truncated toward zero. Targets beyond any real
// run (or not numbers at all) are held to a range whose doubled index fits.
static int64_t frame_at(float seconds)
{
    const float limit = 0x1p61f;
    float frames = seconds * 48000.0f;
    if (std::isnan(frames))
        return 0;
    if (frames >= limit)
        return (int64_t)limit;
    if (frames <= -limit)
        return -(int64_t)limit;
    return (int64_t)frames;
}

void snd_seek(float seconds)
{
    int64_t position = 2 * frame_at(seconds);
    SDL_LockAudio();
    snd_play_position.store(position);
    if (!snd_device_open)
        snd_last_callback_us.store(snd_clock());
    SDL_UnlockAudio();
}

int32_t snd_get_avsync() { return snd_avsync_ms; }

void snd_set_avsync(int32_t ms)
{
    snd_avsync_ms = ms;
    log_printf("", "avsync set to %d", ms);
}
