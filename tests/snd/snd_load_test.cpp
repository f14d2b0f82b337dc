// Decoding WavPack files made at test time by the wavpack tool.
#include "snd.h"

#include "base/system.h"
#include "support/child.h"
#include "support/snd_state.h"
#include "support/support.h"
#include "support/wavpack_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wavpack/wavpack.h>

// Interleaved values with no zero among them, so silence stands out; the
// extremes of the 16-bit range come early.
static std::vector<int32_t> test_signal(int frames, int channels)
{
    std::vector<int32_t> values;
    for (int i = 0; i < frames * channels; i++)
        values.push_back(i % 2 ? -1 - (i * 7919) % 32768 : 1 + (i * 104729) % 32767);
    values[0] = 32767;
    values[1] = -32768;
    return values;
}

static std::vector<int16_t> as_int16(const std::vector<int32_t> &values)
{
    return std::vector<int16_t>(values.begin(), values.end());
}

class SndLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        snd_reset_state();
        before = *alloc_stats_get();
    }
    void TearDown() override
    {
        tracked_free(snd_music_samples);
        snd_reset_state();
    }

    // Loads path and returns what it printed.
    std::string load(const std::string &path)
    {
        std::string printed = stdout_of([&] { result = snd_load(path.c_str()); });
        EXPECT_EQ(snd_music_file, nullptr);
        return printed;
    }

    std::vector<int16_t> decoded() const
    {
        return std::vector<int16_t>(snd_music_samples, snd_music_samples + 2 * snd_sample_count);
    }

    void expect_state_untouched()
    {
        EXPECT_EQ(snd_sample_count, 0);
        EXPECT_EQ(snd_sample_rate, 48000);
        EXPECT_EQ(snd_music_samples, nullptr);
        EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks);
        EXPECT_EQ(alloc_stats_get()->total_allocations, before.total_allocations);
    }

    alloc_stats_record before;
    int32_t result = 99;
};

TEST_F(SndLoad, StereoFileDecodesExactlyIntoOneTrackedBlock)
{
    std::vector<int32_t> signal = test_signal(3000, 2);
    std::string path = wavpack_fixture("stereo", {48000, 2, 16}, signal);

    EXPECT_EQ(load(path), "wavpack done, 3000 samples\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(snd_sample_count, 3000);
    EXPECT_EQ(snd_sample_rate, 48000);
    ASSERT_NE(snd_music_samples, nullptr);
    EXPECT_EQ(decoded(), as_int16(signal));

    // The piece buffer came and went; the sample block stays, with its site.
    EXPECT_EQ(alloc_stats_get()->total_allocations, before.total_allocations + 2);
    EXPECT_EQ(alloc_stats_get()->live_blocks, before.live_blocks + 1);
    ASSERT_EQ(tracked_block_list + 1, (void *)snd_music_samples);
    EXPECT_STREQ(tracked_block_list->file, "src/snd");
    EXPECT_EQ(tracked_block_list->line, 153);
    EXPECT_EQ(tracked_block_list->size, 3000 * 4);
}

struct format_case {
    const char *name;
    wav_format format;
    std::vector<int32_t> values;  // as the WAV file holds them
    std::vector<int16_t> stereo;  // the frames that play
};

static void PrintTo(const format_case &c, std::ostream *out) { *out << c.name; }

class SndLoadFormat : public SndLoad, public ::testing::WithParamInterface<format_case> {};

// Every file becomes 16-bit stereo frames, and playing them to the last frame
// stays inside the block (AddressSanitizer watches the reads).
TEST_P(SndLoadFormat, DecodesToStereoFramesThatPlayToTheEnd)
{
    const format_case &c = GetParam();
    int frames = (int)c.values.size() / c.format.channels;
    std::string path = wavpack_fixture(c.name, c.format, c.values);

    EXPECT_EQ(load(path), "wavpack done, " + std::to_string(frames) + " samples\n");
    EXPECT_EQ(snd_sample_count, frames);
    EXPECT_EQ(snd_sample_rate, c.format.rate);
    EXPECT_EQ(decoded(), c.stereo);
    EXPECT_EQ(tracked_block_list->size, frames * 4);

    snd_start();
    std::vector<int16_t> played(2 * frames, 0x5555);
    snd_mix(nullptr, reinterpret_cast<uint8_t *>(played.data()), frames * 4);
    EXPECT_EQ(played, c.stereo);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SndLoadFormat,
    ::testing::Values(
        format_case{"rate_44100", {44100, 2, 16}, {1, -2, 300, -400}, {1, -2, 300, -400}},
        format_case{"mono", {48000, 1, 16}, {5, -6, 32767, -32768, 9}, {5, 5, -6, -6, 32767, 32767, -32768, -32768, 9, 9}},
        format_case{"three_channels", {48000, 3, 16}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 4, 5, 7, 8}},
        // Other widths play at their true level: wider samples keep their
        // top 16 bits (rounding down), narrower ones are scaled up.
        format_case{"wide_24_bit",
                    {48000, 2, 24},
                    {32768, -32769, 32767, -32768, 8388607, -8388608, 65541, -65541},
                    {128, -129, 127, -128, 32767, -32768, 256, -257}},
        format_case{"wide_32_bit",
                    {48000, 2, 32},
                    {2147483647, -2147483647 - 1, 65536, -65536, 98304, -1, 65535, 131072},
                    {32767, -32768, 1, -1, 1, -1, 0, 2}},
        format_case{"narrow_8_bit", {48000, 2, 8}, {127, -128, 1, -1, 3, -3}, {32512, -32768, 256, -256, 768, -768}}),
    [](const ::testing::TestParamInfo<format_case> &info) { return std::string(info.param.name); });

struct refused_case {
    const char *name;
    // Writes the file, returns its path.
    std::string (*make)(const std::string &path);
    // Whether the decoder itself takes the file, and the count it states:
    // then the loader's own limits are what refuses it.
    bool decoder_opens;
    uint32_t decoder_count;
};

// Whether the decoder takes the file, and the total that its first block
// header states (a forward-only reader sees nothing else).
static bool decoder_reports(const std::string &path, uint32_t *count)
{
    char reason[80];
    WavpackContext *decoder = WavpackOpenFileInput(path.c_str(), reason, 0, 0);
    if (!decoder)
        return false;
    WavpackCloseFile(decoder);
    std::string bytes = read_file(path);
    memcpy(count, bytes.data() + 12, sizeof *count);
    return true;
}

static std::string encode_claiming(const std::string &path, wav_format format, int64_t claimed,
                                   wavpack_piping piping)
{
    write_wav(path + ".wav", format, test_signal(64, format.channels), claimed);
    wavpack_encode(path + ".wav", path, piping);
    return path;
}

static const refused_case refused_cases[] = {
    {"not_wavpack", [](const std::string &path) { write_file(path, "RIFF? no, just text\n"); return path; }, false, 0},
    {"empty", [](const std::string &path) { write_file(path, ""); return path; }, false, 0},
    {"cut_in_first_block",
     [](const std::string &path) {
         std::string whole = read_file(wavpack_fixture("whole", {48000, 2, 16}, test_signal(4000, 2)));
         write_file(path, whole.substr(0, 200));
         return path;
     },
     false, 0},
    // The rates are not 48000, to show that nothing of a refused file is kept.
    {"no_total",
     [](const std::string &path) { return encode_claiming(path, {44100, 2, 16}, -1, WAVPACK_BOTH_PIPED); },
     true, 0xFFFFFFFFu},
    {"stereo_of_2_29_values",
     [](const std::string &path) { return encode_claiming(path, {44100, 2, 16}, 1 << 28, WAVPACK_OUTPUT_PIPED); },
     true, 1u << 28},
    {"mono_of_2_29_values",
     [](const std::string &path) { return encode_claiming(path, {44100, 1, 16}, 1 << 29, WAVPACK_OUTPUT_PIPED); },
     true, 1u << 29},
    // Float samples are refused rather than played as integers.
    {"float_samples",
     [](const std::string &path) {
         wav_format format = {48000, 2, 32, true};
         write_wav(path + ".wav", format, test_signal(64, 2));
         wavpack_encode(path + ".wav", path, WAVPACK_FILES);
         return path;
     },
     true, 64},
    {"three_channels_just_over_2_29_values",
     [](const std::string &path) { return encode_claiming(path, {44100, 3, 16}, 178956971, WAVPACK_OUTPUT_PIPED); },
     true, 178956971},
};

static void PrintTo(const refused_case &c, std::ostream *out) { *out << c.name; }

class SndLoadRefused : public SndLoad, public ::testing::WithParamInterface<refused_case> {};

TEST_P(SndLoadRefused, NamesTheFileAndKeepsNothing)
{
    const refused_case &c = GetParam();
    std::string path = c.make(scratch_dir() + "/" + c.name + ".wv");
    uint32_t count = 0;
    ASSERT_EQ(decoder_reports(path, &count), c.decoder_opens);
    if (c.decoder_opens) {
        ASSERT_EQ(count, c.decoder_count);
    }
    before = *alloc_stats_get();

    EXPECT_EQ(load(path), "wavpack failure " + path + "\n");
    EXPECT_EQ(result, 0);
    expect_state_untouched();
}

INSTANTIATE_TEST_SUITE_P(Files, SndLoadRefused, ::testing::ValuesIn(refused_cases),
                         [](const ::testing::TestParamInfo<refused_case> &info) {
                             return std::string(info.param.name);
                         });

// What the show plays from the start: frames frames through the callback.
static std::vector<int16_t> played_frames(int frames)
{
    snd_start();
    std::vector<int16_t> played(2 * (size_t)frames, 0x5555);
    for (int done = 0; done < frames;) {
        int n = std::min((int)SND_BUFFER_FRAMES, frames - done);
        snd_mix(nullptr, reinterpret_cast<uint8_t *>(played.data() + 2 * done), n * 4);
        done += n;
    }
    return played;
}

// The line reports the frames the file held, not the header's claim; the
// show plays them and then silence.
TEST_F(SndLoad, HeaderLongerThanTheDataReportsWhatWasDecodedThenPlaysSilence)
{
    std::vector<int32_t> signal = test_signal(2048, 2);
    std::string wav = scratch_dir() + "/claims_5000.wav";
    std::string path = scratch_dir() + "/claims_5000.wv";
    write_wav(wav, {48000, 2, 16}, signal, 5000);
    wavpack_encode(wav, path, WAVPACK_OUTPUT_PIPED);

    EXPECT_EQ(load(path), "wavpack done, 2048 samples\n");
    EXPECT_EQ(snd_sample_count, 2048);
    EXPECT_EQ(decoded(), as_int16(signal));
    EXPECT_EQ(tracked_block_list->size, 2048 * 4);

    std::vector<int16_t> expected = as_int16(signal);
    expected.resize(2 * 5120, 0);
    EXPECT_EQ(played_frames(5120), expected);
}

TEST_F(SndLoad, TruncatedFileKeepsItsWholeBlocksAndReportsThem)
{
    std::vector<int32_t> signal = test_signal(5000, 2);
    std::string whole = read_file(wavpack_fixture("blocks", {48000, 2, 16}, signal, "--blocksize=1000"));
    std::string path = scratch_dir() + "/truncated.wv";
    write_file(path, whole.substr(0, whole.size() * 6 / 10));

    std::string printed = load(path);
    int kept = (int)snd_sample_count;
    EXPECT_EQ(printed, "wavpack done, " + std::to_string(kept) + " samples\n");
    EXPECT_GE(kept, 1000);
    EXPECT_LT(kept, 5000);
    std::vector<int32_t> head(signal.begin(), signal.begin() + 2 * kept);
    EXPECT_EQ(decoded(), as_int16(head));
}

// What a load leaves, in words: its line, the blocks it keeps, the sample
// block's size and whether it holds `expected` frame for frame.
static std::string load_summary(const std::string &path, const std::vector<int16_t> &expected)
{
    int32_t live_blocks = alloc_stats_get()->live_blocks;
    std::string printed = stdout_of([&] { snd_load(path.c_str()); });
    if (!snd_music_samples)
        return printed + "no block\n";
    bool same = std::vector<int16_t>(snd_music_samples, snd_music_samples + 2 * snd_sample_count) ==
                expected;
    return printed + std::to_string(alloc_stats_get()->live_blocks - live_blocks) +
           " block kept, of " + std::to_string(tracked_block_list->size) + " bytes, " +
           (same ? "every frame right\n" : "frames differ\n");
}

// The load in a child process whose address space may grow by at most
// `headroom` bytes during it: a block sized by a header's claim rather than
// by the data fails to come there, even when its pages are never touched (the
// peak resident size would not show it) and it is cut back before the end.
static std::string load_summary_within(size_t headroom, const std::string &path,
                                       const std::vector<int16_t> &expected)
{
    child_result child = run_in_child([&] {
        long pages = 0;
        FILE *statm = fopen("/proc/self/statm", "r");
        if (!statm || fscanf(statm, "%ld", &pages) != 1)
            return std::string("no /proc/self/statm\n");
        fclose(statm);
        rlim_t limit = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + headroom;
        rlimit bound = {limit, limit};
        if (setrlimit(RLIMIT_AS, &bound) != 0)
            return std::string("setrlimit failed\n");
        return load_summary(path, expected);
    });
    if (child.exit_code != 0)
        child.output += "the load did not finish: exit " + std::to_string(child.exit_code) + "\n";
    return child.output;
}

// Far below the 240 MB of int32 values or 120 MB of frames a block for a
// 30 M-frame claim would take, far above what the decoder needs.
static const size_t LOAD_HEADROOM = 32 << 20;

// A small file whose header claims 30 M frames takes memory for what it
// holds only.
TEST_F(SndLoad, HeaderClaimTakesNoMemoryBeyondTheData)
{
    std::string path = encode_claiming(scratch_dir() + "/claims_30m.wv", {48000, 2, 16}, 30000000,
                                       WAVPACK_OUTPUT_PIPED);
    ASSERT_LT(read_file(path).size(), 2000u);

    EXPECT_EQ(load_summary_within(LOAD_HEADROOM, path, as_int16(test_signal(64, 2))),
              "wavpack done, 64 samples\n1 block kept, of 256 bytes, every frame right\n");
}

// Music that compresses far better than the first guess from the file's
// size: the block grows piece by piece and keeps every frame, up to a header
// that states the true length and past the first guess under one that claims
// 30 M frames.
TEST_F(SndLoad, BlockGrowsAsFramesArrive)
{
    const int frames = 300000;
    std::vector<int32_t> signal;
    for (int i = 0; i < frames; i++) {
        int32_t level = 1000 + 10 * ((i / 4096) % 5);
        signal.push_back(level);
        signal.push_back(-level);
    }
    for (int64_t claimed : {(int64_t)-1, (int64_t)30000000}) {
        SCOPED_TRACE("claimed frames " + std::to_string(claimed));
        std::string path = scratch_dir() + "/compressible_" + std::to_string(claimed) + ".wv";
        write_wav(path + ".wav", {44100, 2, 16}, signal, claimed);
        wavpack_encode(path + ".wav", path, claimed < 0 ? WAVPACK_FILES : WAVPACK_OUTPUT_PIPED);
        ASSERT_LT(read_file(path).size(), (size_t)frames / 4) << "the first block must be too small";

        EXPECT_EQ(load_summary_within(LOAD_HEADROOM, path, as_int16(signal)),
                  "wavpack done, 300000 samples\n1 block kept, of 1200000 bytes, every frame right\n");
    }
}

TEST_F(SndLoad, MissingFileReportsAndChangesNothing)
{
    std::string path = scratch_dir() + "/no_such_music.wv";
    EXPECT_EQ(load(path), "failed to open " + path + "\n");
    EXPECT_EQ(result, -1);
    expect_state_untouched();
}

// A FIFO would hold the open until a writer came: a child tries, and an
// alarm ends it if it waits. It gets the line of a file that cannot be opened.
TEST_F(SndLoad, FifoIsRefusedAtOnceAsAFileThatCannotBeOpened)
{
    std::string path = scratch_dir() + "/fifo.wv";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    child_result child = run_in_child([&] {
        alarm(5);
        std::string printed = load(path);
        return printed + std::to_string(result) + (snd_music_samples ? " samples" : "");
    });
    EXPECT_EQ(child.exit_code, 0) << "ended in time";
    EXPECT_EQ(child.output, "failed to open " + path + "\n-1");
}

// One bit flipped inside the third of five blocks: the file still plays (the
// blocks around it exactly as encoded), but a line names the damage, so it
// never reads as a clean decode.
TEST_F(SndLoad, DamagedBlockIsNamedAfterTheDecode)
{
    std::vector<int32_t> signal = test_signal(5000, 2);
    std::string bytes = read_file(wavpack_fixture("damaged", {48000, 2, 16}, signal, "--blocksize=1000"));
    std::vector<size_t> starts;
    for (size_t at = bytes.find("wvpk"); at != std::string::npos; at = bytes.find("wvpk", at + 4))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), 5u);
    bytes[(starts[2] + starts[3]) / 2] ^= 0x10;
    std::string path = scratch_dir() + "/damaged.wv";
    write_file(path, bytes);

    EXPECT_EQ(load(path), "wavpack done, 5000 samples\nwavpack damaged " + path +
                              ": 1 blocks failed their check\n");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(snd_sample_count, 5000);
    std::vector<int16_t> expected = as_int16(signal), got = decoded();
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 2 * 2000, expected.begin()));
    EXPECT_TRUE(std::equal(got.begin() + 2 * 3000, got.end(), expected.begin() + 2 * 3000));
}
