// The sound module on a real audio device: SDL's dummy driver calls the
// callback on its own thread, at about real-time pace, while this thread
// starts, seeks and reads the clock. The ThreadSanitizer stage runs this
// test too.
#include "snd.h"

#include "base/system.h"
#include "support/snd_state.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

// The binary wraps SDL_OpenAudio at link time (--wrap, see
// tests/CMakeLists.txt) to put a counting callback around the sound
// module's: the frames SDL asked for, and the wall-clock times before and
// after the last call. SDL runs the callback under its audio lock.
namespace {

void (*module_callback)(void *userdata, Uint8 *stream, int len);
std::atomic<int64_t> frames_asked{0};
std::atomic<int64_t> last_call_began_us{0};
std::atomic<int64_t> last_call_ended_us{0};

void counting_callback(void *userdata, Uint8 *stream, int len)
{
    last_call_began_us.store(clock_now_us());
    module_callback(userdata, stream, len);
    frames_asked.fetch_add(len / 4);  // 16-bit stereo
    last_call_ended_us.store(clock_now_us());
}

}  // namespace

extern "C" {
int __real_SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained);

int __wrap_SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained)
{
    module_callback = desired->callback;
    SDL_AudioSpec counted = *desired;
    counted.callback = counting_callback;
    return __real_SDL_OpenAudio(&counted, obtained);
}
}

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

// The clock, the position and the frames asked so far, read while no
// callback runs, with
// the least and the most time since the last callback ended (its stamp lies
// between that call's two wall-clock readings).
struct clock_reading {
    double clock;
    int64_t position;
    int64_t frames;
    int64_t least_since_call_us, most_since_call_us;
};

static clock_reading read_clock()
{
    SDL_LockAudio();
    clock_reading r;
    int64_t before = clock_now_us();
    r.clock = snd_time();
    int64_t after = clock_now_us();
    r.position = snd_play_position.load();
    r.frames = frames_asked.load();
    r.least_since_call_us = before - last_call_ended_us.load();
    r.most_since_call_us = after - last_call_began_us.load();
    SDL_UnlockAudio();
    return r;
}

// Over half a second of the beep loop, the clock moves by the frames the
// callbacks were asked for, at 48000 a second, plus the change in the time
// since the last callback, which the readings around each end bound to a
// fraction of a millisecond. How fast the driver asks for frames belongs to
// the machine and is not checked. A clock that counts the position as
// frames, or runs 10 % fast or slow against the frames, misses by about
// 0.05 s or more; a wrong weight of the time since the last callback moves
// it by a millisecond at most, which SndClock's tests hold.
TEST_F(SndDevice, BeepLoopAdvancesTheClockByTheFramesAskedFor)
{
    wait_for_callbacks(3);
    EXPECT_EQ(snd_music_playing.load(), 0);
    EXPECT_GT(snd_play_position.load(), 0);
    EXPECT_EQ(snd_play_position.load() % 1024, 0);

    clock_reading start = read_clock();
    int64_t deadline = clock_now_us() + 10000000;
    while (frames_asked.load() < start.frames + SND_OUTPUT_RATE / 2) {
        ASSERT_LT(clock_now_us(), deadline) << "the callback stopped";
        sleep_ms(10);
    }
    clock_reading end = read_clock();

    double seconds = end.clock - start.clock;
    double frames_seconds = (double)(end.frames - start.frames) / SND_OUTPUT_RATE;
    // The clock is a float: allow its rounding.
    double least = frames_seconds + (end.least_since_call_us - start.most_since_call_us) / 1e6 - 1e-4;
    double most = frames_seconds + (end.most_since_call_us - start.least_since_call_us) / 1e6 + 1e-4;
    EXPECT_GT(seconds, 0.0) << "the clock stood still";
    EXPECT_GE(seconds, least) << "the clock's move against " << frames_seconds << " s of frames asked for";
    EXPECT_LE(seconds, most) << "the clock's move against " << frames_seconds << " s of frames asked for";
}

// A start or seek waits while the audio lock is held, as it is for the whole
// of every callback: the callback can never overwrite it with an older
// position. After it, the position has moved on by no more than the frames
// asked for since the lock was let go.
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
        int64_t asked = frames_asked.load();
        SDL_UnlockAudio();
        main_side.join();

        EXPECT_EQ(snd_music_playing.load(), c.playing) << c.name;
        clock_reading r = read_clock();
        EXPECT_GE(r.position, c.position) << c.name;
        EXPECT_LE(r.position, c.position + 2 * (r.frames - asked)) << c.name;
    }
}

TEST_F(SndDevice, SeeksAndStartsAmidCallbacksAllTakeEffect)
{
    for (int round = 0; round < 40; round++) {
        bool restart = round % 5 == 0;
        int64_t target = restart ? 0 : 2 * (int64_t)(round * 48000);
        int64_t asked = frames_asked.load();
        if (restart)
            snd_start();
        else
            snd_seek((float)round);
        wait_for_callbacks(2);
        clock_reading r = read_clock();
        // A lost seek would leave it a second's worth (94 buffers) below.
        EXPECT_GE(r.position, target + 2 * 1024) << "round " << round;
        EXPECT_LE(r.position, target + 2 * (r.frames - asked)) << "round " << round;
        EXPECT_EQ(r.position % 2, 0);
    }
}
