// The beep table and the audio callback, driven directly on buffers. No
// device opens here: the driver named below does not exist.
#include "snd.h"

#include "support/snd_state.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

class SndMix : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        snd_init();  // fills the table; the device cannot open
    }
    void SetUp() override
    {
        snd_reset_state();
        snd_use_test_clock(1000);
    }
    void TearDown() override { snd_reset_state(); }

    // One callback of frames frames; returns its samples.
    std::vector<int16_t> mix(int frames)
    {
        snd_test_now += 10667;
        std::vector<int16_t> samples(2 * frames, 0x5555);
        snd_mix(nullptr, reinterpret_cast<uint8_t *>(samples.data()), frames * 4);
        EXPECT_EQ(snd_last_callback_us.load(), snd_test_now);
        return samples;
    }

    // Music of frames frames whose every value is distinct and non-zero.
    void use_music(int frames)
    {
        music.resize(2 * frames);
        for (int i = 0; i < 2 * frames; i++)
            music[i] = (int16_t)(i % 2 ? -1 - i / 2 : 1 + i / 2);
        snd_music_samples = music.data();
        snd_sample_count = frames;
    }

    std::vector<int16_t> music_frames(int first, int count)
    {
        return std::vector<int16_t>(music.begin() + 2 * first, music.begin() + 2 * (first + count));
    }

    std::vector<int16_t> music;  // sized exactly: a read past it is caught
};

// The show plays silent then, and says why.
TEST_F(SndMix, InitWithoutADeviceFailsButFillsTheTable)
{
    log_capture_install();
    log_capture_clear();
    memset(snd_beep_tone, 0, sizeof snd_beep_tone);
    EXPECT_EQ(snd_init(), -1);
    EXPECT_FALSE(snd_device_open);
    ASSERT_EQ(log_capture_lines().size(), 1u);
    EXPECT_EQ(log_without_time(log_capture_lines()[0]),
              std::string("[snd]: cannot open the audio device (") + SDL_GetError() +
                  "): the show plays silent");
    EXPECT_EQ(snd_beep_tone[9], 9551);
    EXPECT_EQ(snd_last_callback_us.load(), 0);  // nothing stamped until the music starts
    EXPECT_EQ(snd_play_position.load(), 0);

    snd_start();
    EXPECT_EQ(snd_music_playing.load(), 1);
    EXPECT_EQ(snd_play_position.load(), 0);
    EXPECT_EQ(snd_last_callback_us.load(), snd_test_now);
}

TEST_F(SndMix, BeepTableHoldsItsGoldenValues)
{
    const int16_t first[16] = {0,    1749, 3440, 5014, 6420, 7610, 8544, 9192,
                               9531, 9551, 9251, 8641, 7741, 6583, 5204, 3652};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(snd_beep_tone[i], first[i]) << "index " << i;

    const struct { int index; int16_t value; } spots[] = {
        {87, -2259}, {184, 6775}, {2986, 2593}, {4797, -1}, {4798, 0}, {4800, 0}};
    for (auto spot : spots)
        EXPECT_EQ(snd_beep_tone[spot.index], spot.value) << "index " << spot.index;

    const int16_t *table = snd_beep_tone, *end = snd_beep_tone + SND_BEEP_LENGTH;
    EXPECT_EQ(std::max_element(table, end) - table, 9);
    EXPECT_EQ(*std::max_element(table, end), 9551);
    EXPECT_EQ(std::min_element(table, end) - table, 26);
    EXPECT_EQ(*std::min_element(table, end), -9533);
    EXPECT_TRUE(std::all_of(table + 4798, end, [](int16_t v) { return v == 0; }));
    EXPECT_EQ(std::accumulate(table, end, 0), 52215);
}

// The loop plays table entry (frame number mod 48000) on both channels, at
// any position a 64-bit count can hold.
TEST_F(SndMix, BeepLoopPlaysTheTableOnBothChannelsAndWraps)
{
    const struct { int64_t position; int first_index; } cases[] = {
        {0, 0},
        {95000, 47500},                    // wraps to index 0 after 500 frames
        {(int64_t)1 << 33, 23296},         // far beyond 32 bits
        {-2048, 46976},                    // a position below 0 still lands in the table
    };
    for (auto c : cases) {
        snd_play_position.store(c.position);
        std::vector<int16_t> out = mix(512);
        for (int k = 0; k < 512; k++) {
            int16_t expected = snd_beep_tone[(c.first_index + k) % SND_BEEP_LENGTH];
            ASSERT_EQ(out[2 * k], expected) << "position " << c.position << " frame " << k;
            ASSERT_EQ(out[2 * k + 1], expected) << "position " << c.position << " frame " << k;
        }
        EXPECT_EQ(snd_play_position.load(), c.position + 1024);
    }
}

TEST_F(SndMix, MusicStartsAtItsFirstFrameWhereverTheBeepLoopWas)
{
    use_music(4096);
    snd_play_position.store(95000);
    mix(512);
    snd_start();
    EXPECT_EQ(mix(512), music_frames(0, 512));
    EXPECT_EQ(mix(512), music_frames(512, 512));
    EXPECT_EQ(snd_play_position.load(), 2048);
}

// A buffer that would reach past the last frame is silent as a whole.
TEST_F(SndMix, MusicEndsWithTheLastWholeBuffer)
{
    const struct { int frames; bool second_heard; } cases[] = {{1024, true}, {1000, false}};
    for (auto c : cases) {
        use_music(c.frames);
        snd_start();
        EXPECT_EQ(mix(512), music_frames(0, 512));
        std::vector<int16_t> second = mix(512);
        std::vector<int16_t> silence(1024, 0);
        EXPECT_EQ(second, c.second_heard ? music_frames(512, 512) : silence) << c.frames;
        EXPECT_EQ(mix(512), std::vector<int16_t>(1024, 0)) << c.frames;
        EXPECT_EQ(snd_play_position.load(), 3 * 1024);
    }
}

TEST_F(SndMix, NoMusicPlaysSilenceWhileThePositionRuns)
{
    snd_start();
    for (int call = 1; call <= 3; call++) {
        EXPECT_EQ(mix(512), std::vector<int16_t>(1024, 0));
        EXPECT_EQ(snd_play_position.load(), call * 1024);
    }
}

// Positions before the music or past a 32-bit count are silent and advance
// on; the first buffer that lies wholly in the music plays it.
TEST_F(SndMix, MusicPositionOutsideTheSamplesIsSilentAndNeverWraps)
{
    use_music(1024);
    snd_start();

    snd_play_position.store(-2048);
    EXPECT_EQ(mix(512), std::vector<int16_t>(1024, 0));
    EXPECT_EQ(mix(512), std::vector<int16_t>(1024, 0));
    EXPECT_EQ(snd_play_position.load(), 0);
    EXPECT_EQ(mix(512), music_frames(0, 512));

    const int64_t int32_end = (int64_t)1 << 31;
    snd_play_position.store(int32_end - 1024);
    EXPECT_EQ(mix(512), std::vector<int16_t>(1024, 0));
    EXPECT_EQ(mix(512), std::vector<int16_t>(1024, 0));
    EXPECT_EQ(snd_play_position.load(), int32_end + 1024);
}

// Only whole frames are written; a length below one frame writes nothing and
// keeps the position, but every call stamps the time.
TEST_F(SndMix, PartialFramesAreLeftUnwritten)
{
    use_music(1024);
    const struct { int length; int frames; } cases[] = {{0, 0}, {1, 0}, {3, 0}, {4, 1}, {2051, 512}};
    for (uint8_t playing : {0, 1}) {
        snd_music_playing.store(playing);
        for (auto c : cases) {
            snd_play_position.store(0);
            std::vector<uint8_t> bytes(c.length + 8, 0xA5);
            snd_test_now += 1;
            snd_mix(nullptr, bytes.data(), c.length);
            EXPECT_EQ(snd_last_callback_us.load(), snd_test_now);
            EXPECT_EQ(snd_play_position.load(), 2 * c.frames) << c.length;
            size_t written = 4 * (size_t)c.frames;
            for (size_t i = written; i < bytes.size(); i++)
                ASSERT_EQ(bytes[i], 0xA5) << "length " << c.length << " byte " << i;
            if (c.frames > 0 && playing) {
                EXPECT_EQ(memcmp(bytes.data(), music.data(), written), 0);
            }
        }
    }
}

TEST_F(SndMix, ShutdownLeavesTheSoundPlaying)
{
    use_music(1024);
    snd_start();
    mix(512);
    EXPECT_EQ(snd_shutdown(), 0);
    EXPECT_EQ(snd_music_playing.load(), 1);
    EXPECT_EQ(mix(512), music_frames(512, 512));
}
