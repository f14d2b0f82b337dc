// What reaches the device, byte for byte: SDL's disk driver writes every
// buffer of the callback to a file, in real time.
#include "snd.h"

#include "base/system.h"
#include "support/snd_state.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>

static std::vector<int16_t> read_samples(const std::string &path)
{
    std::string bytes = read_file(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The first whole buffer, at or after buffer first, that equals frames; -1 if none.
static int find_buffer(const std::vector<int16_t> &samples, int first, const std::vector<int16_t> &frames)
{
    const int values = 2 * SND_BUFFER_FRAMES;
    for (int buffer = first; (size_t)(buffer + 1) * values <= samples.size(); buffer++)
        if (std::equal(frames.begin(), frames.end(), samples.begin() + (size_t)buffer * values))
            return buffer;
    return -1;
}

TEST(SndDisk, DeviceGetsTheBeepLoopThenTheMusicThenSilence)
{
    std::string output = scratch_dir() + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);  // one 512-frame buffer's time
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();

    snd_reset_state();
    std::vector<int16_t> music(2 * 2048);
    for (size_t i = 0; i < music.size(); i++)
        music[i] = (int16_t)(i % 2 ? -1 - (int)i : 1 + (int)i);
    snd_music_samples = music.data();
    snd_sample_count = 2048;

    ASSERT_EQ(snd_init(), 0) << SDL_GetError();
    sleep_ms(200);
    snd_start();
    sleep_ms(300);
    SDL_Quit();

    std::vector<int16_t> samples = read_samples(output);
    auto beep_buffer = [](int buffer) {
        std::vector<int16_t> frames;
        for (int k = 0; k < SND_BUFFER_FRAMES; k++)
            for (int channel = 0; channel < 2; channel++)
                frames.push_back(snd_beep_tone[buffer * SND_BUFFER_FRAMES + k]);
        return frames;
    };
    auto music_buffer = [&](int buffer) {
        auto first = music.begin() + 2 * SND_BUFFER_FRAMES * buffer;
        return std::vector<int16_t>(first, first + 2 * SND_BUFFER_FRAMES);
    };

    // The beep loop from the table's start, buffer after buffer.
    int beep = find_buffer(samples, 0, beep_buffer(0));
    ASSERT_GE(beep, 0);
    EXPECT_EQ(find_buffer(samples, beep + 1, beep_buffer(1)), beep + 1);

    // Then the music from its first frame, whole, then silence.
    int start = find_buffer(samples, beep + 2, music_buffer(0));
    ASSERT_GT(start, beep);
    for (int buffer = 1; buffer < 4; buffer++)
        EXPECT_EQ(find_buffer(samples, start + buffer, music_buffer(buffer)), start + buffer);
    EXPECT_EQ(find_buffer(samples, start + 4, std::vector<int16_t>(2 * SND_BUFFER_FRAMES, 0)), start + 4);
}
