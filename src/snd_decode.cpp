// Music decoding: the WavPack music file, read strictly forward through our
// own byte reader and decoded in pieces into 16-bit stereo frames.
//
// Owns: snd_music_file, snd_sample_count, snd_music_samples, snd_sample_rate.
// Depends on: the base library (tracked_alloc and tracked_free,
// file_open_regular), WavPack (WavpackOpenFileInputEx over our reader, the
// format queries, WavpackUnpackSamples, WavpackGetNumErrors,
// WavpackCloseFile), stdio (fread, ungetc, printf), fstat for the size and
// madvise for huge pages.
// Threads: main thread only, before the audio device opens.
#include "snd.h"

#include "base/system.h"

#include <wavpack/wavpack.h>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

FILE *snd_music_file = nullptr;
int64_t snd_sample_count = 0;
int16_t *snd_music_samples = nullptr;
int32_t snd_sample_rate = SND_OUTPUT_RATE;

// What WavpackGetNumSamples reports when the header states no total.
static const uint32_t NO_TOTAL = 0xFFFFFFFFu;

// Values (frames x channels) the decoder writes per call: 64 KiB of int32,
// small enough to stay in cache between the decoder and the narrowing.
static const uint32_t PIECE_VALUES = 16384;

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

// The design holds fewer than 2^29 values (count x channels) in all, which
// keeps every block within the tracked heap's signed 32-bit sizes.
static bool fits_the_design(uint32_t count, int channels)
{
    if (count == NO_TOTAL || channels < 1)
        return false;
    return (int64_t)count * channels * 4 <= INT32_MAX;
}

// Integer samples at any width play at their true level: a wider sample
// keeps its top 16 bits, a narrower one is scaled up. The decoder delivers
// each value right-justified in bytes_per_sample bytes.
static int narrowing_shift(int bytes_per_sample) { return 8 * bytes_per_sample - 16; }

static int16_t narrow(int32_t value, int shift)
{
    if (shift > 0)
        return (int16_t)(value >> shift);
    return (int16_t)((uint32_t)value << -shift);
}

// A mono file plays on both channels; a file of more channels plays its
// first two.
static void narrow_to_stereo(const int32_t *piece, int channels, uint32_t frames, int shift,
                             int16_t *out)
{
    int right = channels > 1 ? 1 : 0;
    for (uint32_t frame = 0; frame < frames; frame++) {
        const int32_t *values = piece + (size_t)frame * channels;
        out[2 * frame] = narrow(values[0], shift);
        out[2 * frame + 1] = narrow(values[right], shift);
    }
}

// The decoded frames: a tracked block that grows as samples arrive, never
// past the header's total, so that memory follows what the file really holds.
struct frame_block {
    int16_t *frames;
    uint32_t capacity;  // frames the block has room for
    uint32_t count;     // frames decoded into it
};

// Large blocks ask for huge pages: one fault per 2 MiB instead of per 4 KiB.
static void advise_huge_pages(void *start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = (uintptr_t)2 << 20;
    uintptr_t first = ((uintptr_t)start + huge - 1) & ~(huge - 1);
    uintptr_t last = ((uintptr_t)start + bytes) & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

static int16_t *new_frames(uint32_t capacity)
{
    int16_t *frames = static_cast<int16_t *>(tracked_alloc("src/snd", 153, capacity * 4u, 1));
    advise_huge_pages(frames, (size_t)capacity * 4);
    return frames;
}

// Moves the block to one of exactly capacity frames.
static void resize_block(frame_block *block, uint32_t capacity)
{
    int16_t *frames = new_frames(capacity);
    memcpy(frames, block->frames, (size_t)block->count * 4);
    tracked_free(block->frames);
    block->frames = frames;
    block->capacity = capacity;
}

// Room for at least `frames` more, doubling, up to the header's total.
static void make_room(frame_block *block, uint32_t frames, uint32_t total)
{
    if (block->capacity - block->count >= frames)
        return;
    // count + frames never passes the total: the decoder is asked for no more.
    uint64_t wanted = std::max<uint64_t>(block->count + frames, 2ull * block->capacity);
    resize_block(block, (uint32_t)std::min<uint64_t>(wanted, total));
}

// The first block's room: the whole total when the file is large enough to
// hold it at a compression ratio of 4 to 1 (the build's music always is),
// else what the file's size suggests; it grows from there if needed.
static uint32_t first_capacity(uint32_t total, int64_t file_bytes, uint32_t piece_frames)
{
    uint64_t guess = (uint64_t)std::max<int64_t>(file_bytes, 0) + piece_frames;
    return (uint32_t)std::min<uint64_t>(total, guess);
}

// The stream is a regular file (file_open_regular), so its size is known.
static int64_t stream_bytes(FILE *stream)
{
    struct stat status;
    return fstat(fileno(stream), &status) == 0 ? (int64_t)status.st_size : 0;
}

// Decodes up to total frames; the frames the data holds end up in block.
static void decode_frames(WavpackContext *decoder, uint32_t total, int channels, int shift,
                          frame_block *block)
{
    uint32_t piece_frames = std::max<uint32_t>(1, PIECE_VALUES / (uint32_t)channels);
    int32_t *piece = static_cast<int32_t *>(
        tracked_alloc("src/snd", 148, piece_frames * (uint32_t)channels * 4u, 1));
    uint32_t capacity = first_capacity(total, stream_bytes(snd_music_file), piece_frames);
    block->frames = new_frames(capacity);
    block->capacity = capacity;
    block->count = 0;
    while (block->count < total) {
        uint32_t wanted = std::min(piece_frames, total - block->count);
        uint32_t got = WavpackUnpackSamples(decoder, piece, wanted);
        if (got == 0)
            break;
        make_room(block, got, total);
        narrow_to_stereo(piece, channels, got, shift, block->frames + 2 * (size_t)block->count);
        block->count += got;
    }
    tracked_free(piece);
    // A file that holds fewer frames than its header states keeps only those.
    if (block->count < block->capacity)
        resize_block(block, block->count);
}

static void decode(WavpackContext *decoder, const char *path)
{
    uint32_t count = WavpackGetNumSamples(decoder);
    uint32_t rate = WavpackGetSampleRate(decoder);
    int channels = WavpackGetNumChannels(decoder);
    bool floats = (WavpackGetMode(decoder) & MODE_FLOAT) != 0;
    if (floats || !fits_the_design(count, channels)) {
        printf("wavpack failure %s\n", path);
        return;
    }

    frame_block block;
    decode_frames(decoder, count, channels, narrowing_shift(WavpackGetBytesPerSample(decoder)),
                  &block);
    snd_sample_count = block.count;
    snd_sample_rate = (int32_t)rate;
    snd_music_samples = block.frames;
    // What was decoded: past it the music plays as silence.
    printf("wavpack done, %d samples\n", (int)block.count);
    // Damaged blocks play as the decoder left them (silence, mostly); the
    // line says so, so that a damaged file never reads as a clean decode.
    int damaged = WavpackGetNumErrors(decoder);
    if (damaged > 0)
        printf("wavpack damaged %s: %d blocks failed their check\n", path, damaged);
}

int32_t snd_load(const char *path)
{
    snd_music_file = file_open_regular(path);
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
