// The sound module on a real audio device: SDL's dummy driver calls the
// callback at real-time pace on its own thread, while this thread starts,
// seeks and reads the clock. The ThreadSanitizer stage runs this test too.
#include "snd.h"

#include "base/system.h"
#include "support/snd_state.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

class SndDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real sound card
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        snd_reset_state();
        int64_t before = clock_now_us();
        ASSERT_EQ(snd_init(), 0) << SDL_GetError();
        EXPECT_TRUE(snd_device_open) << "a seek would stamp the callback's time";
        EXPECT_GE(snd_last_callback_us.load(), before);
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    // Waits until the callback has run count more times, reading the clock
    // meanwhile as the frame loop would.
    static void wait_for_callbacks(int count)
    {
        int64_t deadline = clock_now_us() + 2000000;
        int64_t stamp = snd_last_callback_us.load();
        while (count > 0) {
            ASSERT_LT(clock_now_us(), deadline) << "the callback stopped";
            EXPECT_TRUE(std::isfinite(snd_time()));
            sleep_ms(1);
            int64_t now_stamp = snd_last_callback_us.load();
            if (now_stamp != stamp) {
                stamp = now_stamp;
                count--;
            }
        }
    }
};

TEST_F(SndDevice, BeepLoopAdvancesTheClockAtRealTimePace)
{
    wait_for_callbacks(3);
    EXPECT_EQ(snd_music_playing.load(), 0);
    EXPECT_GT(snd_play_position.load(), 0);
    EXPECT_EQ(snd_play_position.load() % 1024, 0);

    // The clock follows the wall clock. The dummy driver paces its callbacks
    // by sleeping, and a machine that starves its thread makes it fall
    // behind for a while: the best of a few windows tells real-time pace
    // from any other, which every window would show.
    float best = INFINITY;
    for (int window = 0; window < 20 && !(best < 0.1f); window++) {
        int64_t wall_start = clock_now_us();
        float start = snd_time();
        sleep_ms(300);
        float seconds = snd_time() - start;
        float wall_seconds = (float)(clock_now_us() - wall_start) / 1e6f;
        best = std::min(best, std::fabs(seconds - wall_seconds));
    }
    EXPECT_LT(best, 0.1f) << "the clock's least distance from the wall clock over 0.3 s";
}

// A start or seek waits while the audio lock is held, as it is for the whole
// of every callback: the callback can never overwrite it with an older position.
TEST_F(SndDevice, StartAndSeekWaitForTheAudioLock)
{
    const struct { const char *name; void (*store)(); int64_t position; uint8_t playing; } cases[] = {
        {"seek", [] { snd_seek(50.0f); }, 4800000, 0},
        {"start", [] { snd_start(); }, 0, 1},
    };
    for (auto c : cases) {
        SDL_LockAudio();
        int64_t held = snd_play_position.load();
        std::atomic<bool> done{false};
        std::thread main_side([&] {
            c.store();
            done.store(true);
        });
        sleep_ms(50);
        EXPECT_FALSE(done.load()) << c.name;
        EXPECT_EQ(snd_play_position.load(), held) << c.name;
        SDL_UnlockAudio();
        main_side.join();

        EXPECT_EQ(snd_music_playing.load(), c.playing) << c.name;
        int64_t position = snd_play_position.load();
        EXPECT_GE(position, c.position) << c.name;
        EXPECT_LT(position, c.position + 20 * 1024) << c.name;
    }
}

TEST_F(SndDevice, SeeksAndStartsAmidCallbacksAllTakeEffect)
{
    for (int round = 0; round < 40; round++) {
        bool restart = round % 5 == 0;
        int64_t target = restart ? 0 : 2 * (int64_t)(round * 48000);
        if (restart)
            snd_start();
        else
            snd_seek((float)round);
        wait_for_callbacks(2);
        int64_t position = snd_play_position.load();
        EXPECT_GE(position, target + 2 * 1024) << "round " << round;
        // A lost seek would leave it a second's worth (94 buffers) below.
        EXPECT_LT(position, target + 60 * 1024) << "round " << round;
        EXPECT_EQ(position % 2, 0);
    }
}
