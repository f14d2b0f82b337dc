// Music decoding: the WavPack music file, read strictly forward through our
// own byte reader and decoded whole into 16-bit stereo frames.
//
// Owns: snd_music_file, snd_sample_count, snd_music_samples, snd_sample_rate.
// Depends on: the tracked heap, WavPack, standard I/O streams.
// Threads: main thread only, before the audio device opens.
#include "snd.h"

#include "base/system.h"

#include <wavpack/wavpack.h>

#include <cstring>

FILE *snd_music_file = nullptr;
int64_t snd_sample_count = 0;
int16_t *snd_music_samples = nullptr;
int32_t snd_sample_rate = SND_OUTPUT_RATE;

// What WavpackGetNumSamples reports when the header states no total.
static const uint32_t NO_TOTAL = 0xFFFFFFFFu;

int32_t snd_read_bytes(void *buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    return (int32_t)fread(buffer, 1, (size_t)count, snd_music_file);
}

// The reader the decoder sees: forward only, no position, no length. The
// stream id is not used (the stream is snd_music_file) but must not be null.
static int32_t reader_read(void *, void *data, int32_t count) { return snd_read_bytes(data, count); }
static uint32_t reader_get_pos(void *) { return (uint32_t)-1; }
static int reader_set_pos_abs(void *, uint32_t) { return -1; }
static int reader_set_pos_rel(void *, int32_t, int) { return -1; }
static int reader_push_back_byte(void *, int c) { return ungetc(c, snd_music_file); }
static uint32_t reader_get_length(void *) { return 0; }
static int reader_can_seek(void *) { return 0; }
static int32_t reader_write(void *, void *, int32_t) { return 0; }

static WavpackStreamReader music_reader = {
    reader_read,        reader_get_pos,    reader_set_pos_abs, reader_set_pos_rel,
    reader_push_back_byte, reader_get_length, reader_can_seek,  reader_write,
};

// Both blocks must fit the tracked heap's signed 32-bit sizes. The staging
// block (every channel as int32) is the larger: the sample block holds two
// channels as int16.
static bool fits_the_blocks(uint32_t count, int channels)
{
    if (count == NO_TOTAL || channels < 1)
        return false;
    return (int64_t)count * channels * 4 <= INT32_MAX;
}

// Low 16 bits of each value (a wider sample wraps). A mono file plays on both
// channels; a file of more channels plays its first two.
static void narrow_to_stereo(const int32_t *staged, int channels, int64_t frames, int16_t *out)
{
    int right = channels > 1 ? 1 : 0;
    for (int64_t frame = 0; frame < frames; frame++) {
        const int32_t *values = staged + frame * channels;
        out[2 * frame] = (int16_t)(uint16_t)values[0];
        out[2 * frame + 1] = (int16_t)(uint16_t)values[right];
    }
}

static void decode(WavpackContext *decoder, const char *path)
{
    uint32_t count = WavpackGetNumSamples(decoder);
    uint32_t rate = WavpackGetSampleRate(decoder);
    int channels = WavpackGetNumChannels(decoder);
    if (!fits_the_blocks(count, channels)) {
        printf("wavpack failure %s\n", path);
        return;
    }
    snd_sample_count = count;
    snd_sample_rate = (int32_t)rate;

    uint32_t staging_bytes = count * 4u * (uint32_t)channels;
    int32_t *staged = static_cast<int32_t *>(tracked_alloc("src/snd", 148, staging_bytes, 1));
    memset(staged, 0, staging_bytes);
    // Whatever the data does not deliver (a truncated file) stays silent.
    WavpackUnpackSamples(decoder, staged, count);

    snd_music_samples = static_cast<int16_t *>(tracked_alloc("src/snd", 153, count * 4u, 1));
    narrow_to_stereo(staged, channels, count, snd_music_samples);
    tracked_free(staged);
    printf("wavpack done, %d samples\n", (int)count);
}

int32_t snd_load(const char *path)
{
    snd_music_file = fopen(path, "rb");
    if (!snd_music_file) {
        printf("failed to open %s\n", path);
        fflush(stdout);
        return -1;
    }

    char reason[80];
    WavpackContext *decoder =
        WavpackOpenFileInputEx(&music_reader, snd_music_file, nullptr, reason, 0, 0);
    if (decoder) {
        decode(decoder, path);
        WavpackCloseFile(decoder);
    } else {
        printf("wavpack failure %s\n", path);
    }
    fflush(stdout);

    fclose(snd_music_file);
    snd_music_file = nullptr;
    return 0;
}
