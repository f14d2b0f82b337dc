// The demo clock on a clock of the test's own, seeking and the A/V delay.
#include "snd.h"

#include "support/snd_state.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// A moment of the present day, in microseconds since the Unix epoch.
static const int64_t NOON = 1700000000000000;

class SndClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        snd_reset_state();
        snd_use_test_clock(NOON);
        log_capture_install();
        log_capture_clear();
    }
    void TearDown() override { snd_reset_state(); }

    // One 512-frame callback at the given time.
    void callback_at(int64_t now)
    {
        snd_test_now = now;
        int16_t buffer[1024];
        snd_mix(nullptr, reinterpret_cast<uint8_t *>(buffer), sizeof buffer);
    }
};

TEST_F(SndClock, SeekSetsTwiceTheTruncatedFrameIndex)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct { float seconds; int64_t position; } cases[] = {
        {0.0f, 0},
        {10.0f, 960000},
        {90.0f, 8640000},
        {0.00002f, 0},   // 0.96 frames
        {-0.00001f, 0},  // -0.48 frames
        {0.99999f, 95998},
        {30000.0f, 2880000000},  // past what 32 bits hold
        {std::nanf(""), 0},
        {inf, (int64_t)1 << 62},
        {-inf, -((int64_t)1 << 62)},
    };
    snd_device_open = true;  // the callback stamps the time, not the seek
    snd_last_callback_us.store(1234);
    for (auto c : cases) {
        snd_seek(c.seconds);
        EXPECT_EQ(snd_play_position.load(), c.position) << c.seconds;
    }
    EXPECT_EQ(snd_last_callback_us.load(), 1234);
    EXPECT_EQ(snd_music_playing.load(), 0);
}

// position / 2 / rate + (now - stamp) / 1e6 + delay / 1000, in float32.
TEST_F(SndClock, ReadingAddsPositionElapsedTimeAndDelay)
{
    const struct {
        const char *name;
        int64_t position;
        int32_t rate;
        int64_t elapsed_us;
        int32_t delay_ms;
        float seconds;
    } cases[] = {
        {"right after a callback", 960000, 48000, 0, 0, 10.0f},
        {"5 ms after it", 960000, 48000, 5000, 0, 10.005f},
        {"a 44100 Hz file", 960000, 44100, 0, 0, 10.884354f},
        {"delay -15 ms", 960000, 48000, 0, -15, 9.985f},
        {"at the music start, delay -100 ms", 0, 48000, 0, -100, -0.1f},
        {"stamp newer than the reading", 1024, 48000, -20, 0, 0.01064667f},
        {"position past 32 bits", 3000000000, 48000, 0, 0, 31250.0f},
    };
    for (auto c : cases) {
        snd_play_position.store(c.position);
        snd_sample_rate = c.rate;
        snd_avsync_ms = c.delay_ms;
        snd_last_callback_us.store(NOON);
        snd_test_now = NOON + c.elapsed_us;
        EXPECT_FLOAT_EQ(snd_time(), c.seconds) << c.name;
    }
}

TEST_F(SndClock, SeekMovesThePositionTermAndKeepsTheElapsedTime)
{
    snd_device_open = true;
    snd_last_callback_us.store(NOON);
    snd_test_now = NOON + 4000;
    snd_seek(10.0f);
    EXPECT_FLOAT_EQ(snd_time(), 10.004f);

    snd_sample_rate = 44100;
    snd_test_now = NOON;
    EXPECT_FLOAT_EQ(snd_time(), 10.884354f);
}

// Callbacks one buffer apart keep the clock running smoothly; a late one steps
// it back by its lateness, two at once jump it forward.
TEST_F(SndClock, CallbacksStepTheClockByTheirIrregularity)
{
    callback_at(NOON);
    const struct { int64_t gap_us; float step_ms; } cases[] = {
        {10667, 0.0f}, {30000, -19.333f}, {1000, 9.667f}};
    for (auto c : cases) {
        int64_t next = snd_last_callback_us.load() + c.gap_us;
        snd_test_now = next;
        float before = snd_time();
        callback_at(next);
        EXPECT_NEAR((snd_time() - before) * 1000.0f, c.step_ms, 0.01f) << c.gap_us;
    }
}

// With no device nothing stamps the time before the music start: the clock
// reads the Unix time, which float32 holds to 128 s at present-day dates.
// From the start it runs on the wall clock, and a seek puts it at its target.
TEST_F(SndClock, WithoutADeviceTheClockRunsOnTheWallClock)
{
    snd_avsync_ms = 0;
    float unix_seconds = snd_time();
    EXPECT_NEAR(unix_seconds, 1.7e9f, 128.0f);
    EXPECT_EQ(std::fmod(unix_seconds, 128.0f), 0.0f);

    snd_start();
    snd_test_now = NOON + 30000000;
    EXPECT_FLOAT_EQ(snd_time(), 30.0f);
    snd_seek(40.0f);
    EXPECT_FLOAT_EQ(snd_time(), 40.0f);
    snd_test_now += 5000000;
    EXPECT_FLOAT_EQ(snd_time(), 45.0f);
    snd_seek(10.0f);  // back, as key 2 does
    EXPECT_FLOAT_EQ(snd_time(), 10.0f);
}

TEST_F(SndClock, StartStampsThePlayingFlagPositionAndTime)
{
    snd_play_position.store(500000);
    snd_test_now = NOON + 77;
    snd_start();
    EXPECT_EQ(snd_music_playing.load(), 1);
    EXPECT_EQ(snd_play_position.load(), 0);
    EXPECT_EQ(snd_last_callback_us.load(), NOON + 77);
    EXPECT_FLOAT_EQ(snd_time(), 0.0f);
}

TEST_F(SndClock, DelayIsStoredLoggedEveryTimeAndReadAtOnce)
{
    snd_start();
    for (int repeat = 0; repeat < 2; repeat++)
        snd_set_avsync(-15);
    EXPECT_EQ(snd_get_avsync(), -15);
    EXPECT_FLOAT_EQ(snd_time(), -0.015f);

    snd_set_avsync(INT32_MAX);
    EXPECT_EQ(snd_get_avsync(), INT32_MAX);

    const std::vector<std::string> &lines = log_capture_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(log_without_time(lines[0]), "[]: avsync set to -15");
    EXPECT_EQ(log_without_time(lines[1]), "[]: avsync set to -15");
    EXPECT_EQ(log_without_time(lines[2]), "[]: avsync set to 2147483647");
    EXPECT_EQ(snd_play_position.load(), 0);
}
