// Audio output: the beep table, the audio device, the callback that plays the
// beep loop and then the music, and the music start.
//
// Owns: snd_beep_tone, snd_play_position, snd_last_callback_us,
// snd_music_playing, snd_device_open.
// Depends on: the decoded music (snd_decode.cpp), the sound clock, SDL audio,
// the base library's log.
// Threads: snd_mix runs on SDL's audio thread; snd_init, snd_start and
// snd_shutdown on the main thread. The main thread's stores to the position
// are made under SDL's audio lock, so a callback in progress cannot overwrite
// them with the position it read before.
#include "snd.h"

#include "base/system.h"

#include <SDL/SDL.h>

#include <cmath>
#include <cstring>

int16_t snd_beep_tone[SND_BEEP_LENGTH];
std::atomic<int64_t> snd_play_position{0};
std::atomic<int64_t> snd_last_callback_us{0};
std::atomic<uint8_t> snd_music_playing{0};
bool snd_device_open = false;

static_assert(std::atomic<int64_t>::is_always_lock_free, "the callback never waits on the position");
// Frames are written as native int16 into a little-endian device format.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "AUDIO_S16LSB is the native order");

// A 1400 Hz tone (8800 radians a second) falling linearly from 9600 to 0 over
// the first 0.1 s. Every step is float32 in this order: the table is exact.
static int16_t beep_value(int index)
{
    float x = (float)index / 48000.0f;
    if (!(x < 0.1f))
        return 0;
    float phase = 440.0f * x * 20.0f;
    float whole = (float)(int32_t)(sinf(phase) * 32000.0f);
    float envelope = 1.0f - x / 0.1f;
    return (int16_t)(whole * envelope * 0.3f);
}

static void fill_beep_tone()
{
    for (int i = 0; i < SND_BEEP_LENGTH; i++)
        snd_beep_tone[i] = beep_value(i);
}

int snd_init()
{
    fill_beep_tone();

    SDL_AudioSpec wanted;
    memset(&wanted, 0, sizeof wanted);
    wanted.freq = SND_OUTPUT_RATE;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = SND_BUFFER_FRAMES;
    wanted.callback = snd_mix;
    wanted.userdata = nullptr;
    if (SDL_OpenAudio(&wanted, nullptr) < 0) {
        log_printf("snd", "cannot open the audio device (%s): the show plays silent", SDL_GetError());
        return -1;
    }
    snd_device_open = true;

    // The stamp precedes every callback.
    snd_last_callback_us.store(snd_clock());
    SDL_PauseAudio(0);
    return 0;
}

static void write_frame(int16_t *out, int16_t left, int16_t right)
{
    out[0] = left;
    out[1] = right;
}

// The table over and over: frame n of the loop plays entry n mod 48000.
static void mix_beep(int16_t *out, int frames, int64_t position)
{
    int64_t index = position / 2 % SND_BEEP_LENGTH;
    if (index < 0)
        index += SND_BEEP_LENGTH;
    for (int k = 0; k < frames; k++) {
        int16_t value = snd_beep_tone[index];
        write_frame(out + 2 * k, value, value);
        if (++index == SND_BEEP_LENGTH)
            index = 0;
    }
}

// A buffer that lies wholly within the music is copied; one that reaches
// before its start or past its end is silent as a whole.
static void mix_music(int16_t *out, int frames, int64_t position)
{
    int64_t first = position / 2;
    if (first < 0 || first + frames > snd_sample_count) {
        memset(out, 0, (size_t)frames * 4);
        return;
    }
    memcpy(out, snd_music_samples + position, (size_t)frames * 4);
}

void snd_mix(void *, uint8_t *stream, int len)
{
    int frames = len / 4;
    bool music = snd_music_playing.load() != 0;
    if (frames > 0) {
        int64_t position = snd_play_position.load();
        int16_t *out = reinterpret_cast<int16_t *>(stream);
        if (music)
            mix_music(out, frames, position);
        else
            mix_beep(out, frames, position);
        snd_play_position.store(position + 2 * (int64_t)frames);
    }
    // After the position: a clock reading that sees this stamp sees this position.
    snd_last_callback_us.store(snd_clock());
}

void snd_start()
{
    SDL_LockAudio();
    snd_music_playing.store(1);
    snd_play_position.store(0);
    snd_last_callback_us.store(snd_clock());
    SDL_UnlockAudio();
}

int snd_shutdown() { return 0; }
