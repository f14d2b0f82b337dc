// Music decoding (WavPack), audio output through SDL at 48000 Hz with the
// beep loop, the demo clock, seeking and the A/V delay.
//
// Owns: the sample buffers, the rate, the play position, the callback stamp,
// the music flag, the delay and whether the device opened.
// Depends on: the base library (log, tracked heap, clock), SDL audio, WavPack.
// Threads: snd_mix runs on SDL's audio thread; everything else on the main thread.
// The audio thread shares three values with the main thread: the play
// position, the callback stamp and the music flag, each an atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

// ---- state ----------------------------------------------------------------

enum { SND_OUTPUT_RATE = 48000, SND_BUFFER_FRAMES = 512, SND_BEEP_LENGTH = 48000 };

// The music file's stream while snd_load runs, null otherwise.
extern FILE *snd_music_file;
// Frames of decoded music: what the file held, up to its header's total; 0
// until music is decoded.
extern int64_t snd_sample_count;
// The decoded music as 16-bit stereo frames, left then right, whatever the
// file's channel count; null until music is decoded. Never released.
extern int16_t *snd_music_samples;
// The music file's rate in Hz (48000 until a file is decoded); read by the clock only.
extern int32_t snd_sample_rate;
// One second of calibration sound: a decaying tone over its first 0.1 s.
extern int16_t snd_beep_tone[SND_BEEP_LENGTH];

// Sound handed to SDL, counted in 16-bit values, two per frame (always even).
// 64 bits wide, so no run is long enough to overflow it.
extern std::atomic<int64_t> snd_play_position;
// The clock's time at the end of the last callback (or the device start or music start).
extern std::atomic<int64_t> snd_last_callback_us;
// 0 while the beep loop plays, 1 once the music has started.
extern std::atomic<uint8_t> snd_music_playing;
// A/V delay in milliseconds, added to every clock reading. Main thread only.
extern int32_t snd_avsync_ms;
// Whether snd_init opened the audio device. Main thread only.
extern bool snd_device_open;

// The clock every stamp and reading comes from: clock_now_us unless a test
// puts its own here. Set it only while no device is open.
typedef int64_t (*snd_clock_fn)();
extern snd_clock_fn snd_clock;

// ---- decoding --------------------------------------------------------------

// Decodes a WavPack file whole into snd_music_samples, in pieces, into a
// block that grows as frames arrive. Integer samples of any width play at
// their true level (the top 16 bits of wider ones). Prints one plain line
// (two for a damaged file):
// "wavpack done, %d samples\n" with the frames decoded (followed by
// "wavpack damaged %s: %d blocks failed their check\n" when blocks failed
// their check; they play as the decoder left them), "wavpack failure %s\n"
// (the file is refused, nothing changes: among others every float file) or
// "failed to open %s\n" (result -1; also for what is no regular file, a FIFO
// above all, which is refused at once). Otherwise 0.
int32_t snd_load(const char *path);
// The decoder's byte source: up to count bytes of snd_music_file, the number read.
int32_t snd_read_bytes(void *buffer, int32_t count);

// ---- output ----------------------------------------------------------------

// Fills the beep table and opens the audio device (SDL already initialised),
// which starts the beep loop. 0, or -1 when SDL refuses the device, after a
// log line with SDL's reason under "snd": the show then plays silent.
int snd_init();
// Switches from the beep loop to the music at its first frame.
void snd_start();
// The shutdown hook: does nothing (SDL closes the device at exit). Always 0.
int snd_shutdown();
// The audio callback: fills len / 4 whole 16-bit stereo frames.
void snd_mix(void *userdata, uint8_t *stream, int len);

// ---- clock -----------------------------------------------------------------

// The demo clock in seconds: play position + time since the last callback + delay.
float snd_time();
// Moves the play position to the frame at seconds, counted at 48000 frames a
// second. Without a device it also stamps the time, which no callback does
// there, so that the clock counts on from the target.
void snd_seek(float seconds);
int32_t snd_get_avsync();
// Stores the delay and logs "avsync set to %d" under the empty tag.
void snd_set_avsync(int32_t ms);
