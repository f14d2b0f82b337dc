// Music decoding (WavPack), audio output through SDL at 48000 Hz with the
// beep loop, the demo clock, seeking and the A/V delay.
//
// Owns: the sample buffers, the rate, the play position, the callback stamp,
// the music flag and the delay.
// Depends on: the base library (log, tracked heap, clock), SDL audio, WavPack.
// Threads: snd_mix runs on SDL's audio thread; everything else on the main thread.
#pragma once

#include <cstdint>

// Decodes a WavPack file whole. Plain lines "wavpack done, %d samples\n",
// "wavpack failure %s\n" or "failed to open %s\n"; a failure leaves silence.
void snd_load(const char *path);
// Opens the audio device (SDL already initialised by gfx_open); starts the beep loop.
void snd_init();
// Switches from the beep loop to the music at position 0.
void snd_start();
void snd_shutdown();
// The audio callback: fills len bytes of 16-bit stereo.
void snd_mix(void *userdata, uint8_t *stream, int len);

// The demo clock in seconds: position + time since the last callback + delay.
float snd_time();
void snd_seek(float seconds);
int32_t snd_get_avsync();
// Stores the delay and logs "avsync set to %d" under the empty tag.
void snd_set_avsync(int32_t ms);
