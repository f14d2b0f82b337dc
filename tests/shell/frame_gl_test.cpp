// One frame of the loop in this binary's real window, with the real passes
// and the music playing through SDL's dummy audio driver: events as SDL
// delivers them, the clock take-over and the frame's duration.
#include "support/gl_window.h"
#include "support/support.h"

#include "base/system.h"
#include "scene/scene.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "snd.h"

#include <cmath>
#include <initializer_list>

namespace {

class FrameGl : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        GlTest::SetUpTestSuite();
        log_capture_install();
        scene_load_resources();
        snd_load("data/music.wv");
        snd_init();
        snd_start();
    }

    void SetUp() override
    {
        GlTest::SetUp();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        snd_set_avsync(0);
        snd_seek(0.0f);
        demo_time = 0.0f;
        free_camera.enabled = false;
        log_capture_clear();
    }

    static void push(std::initializer_list<SDLKey> keys)
    {
        for (SDLKey key : keys) {
            SDL_Event event = {};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = key;
            SDL_PushEvent(&event);
        }
    }

    // The music's play position in seconds.
    static double position_s() { return snd_play_position.load() / 2 / 48000.0; }

    // Seconds since a clock reading: the most that the music and the demo
    // clock can have moved on since then (plus one audio buffer), however
    // slow the machine. The dummy driver sleeps whole milliseconds between
    // buffers (10 ms for one of 10.67 ms), so the music runs up to that much
    // faster than the wall clock.
    static double since(int64_t start)
    {
        double buffer_ms = SND_BUFFER_FRAMES * 1000.0 / SND_OUTPUT_RATE;
        double fastest_pace = buffer_ms / std::floor(buffer_ms);
        return (clock_now_us() - start) / 1e6 * fastest_pace + 0.05;
    }

    // A start for since() that bounds the clock after a seek made later: a
    // seek keeps the last callback's time, which the clock counts on from,
    // however long ago a starved audio thread left it.
    static int64_t before_seek() { return snd_last_callback_us.load(); }

    // Waits for count more callbacks: the music has then moved on by at
    // least count buffers since a seek made before, however slow the
    // machine. Returns those seconds.
    static double play_buffers(int count)
    {
        int64_t deadline = clock_now_us() + 10000000;
        int64_t stamp = snd_last_callback_us.load();
        int seen = 0;
        while (seen < count && clock_now_us() < deadline) {
            sleep_ms(1);
            int64_t now_stamp = snd_last_callback_us.load();
            if (now_stamp != stamp) {
                stamp = now_stamp;
                seen++;
            }
        }
        EXPECT_EQ(seen, count) << "the callback stopped";
        return seen * (double)SND_BUFFER_FRAMES / SND_OUTPUT_RATE;
    }

    // Whether a demo time taken after a seek to target lies between the
    // music played since then and since(start) on (start before the seek).
    static ::testing::AssertionResult taken_after_seek(float time, double target, double played,
                                                       int64_t start)
    {
        double least = target + played - 1e-3;  // the clock is a float
        double most = target + since(start);
        if (time >= least && time <= most)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << time << " is outside [" << least << ", " << most << "]";
    }
};

}  // namespace

TEST_F(FrameGl, EscFinishesTheFrameAndItsSeekThenEndsTheLoop)
{
    EXPECT_TRUE(frame_step(-1));
    push({SDLK_ESCAPE, SDLK_5});
    int64_t start = clock_now_us();
    EXPECT_FALSE(frame_step(-1));
    EXPECT_GE(position_s(), 40.0) << "the seek after Esc still happened";
    EXPECT_LE(position_s(), 40.0 + since(start));
    EXPECT_GT(frame_dt, 0.0f);
    EXPECT_LE(frame_dt, since(start));

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(frame_step(-1));
}

// Every demo time after a seek lies between the music played since the seek
// (at least the 20 buffers waited for) and what the wall time since the
// readings before it allows, so a slow frame widens both bounds. Where the
// frames are quick, a clock at half or twice real-time pace misses one.
TEST_F(FrameGl, LastSeekKeyDecidesAndDemoTimeFollowsTheNextFrame)
{
    push({SDLK_3, SDLK_5});
    int64_t start = before_seek();
    EXPECT_TRUE(frame_step(-1));
    EXPECT_GE(position_s(), 40.0);
    EXPECT_LE(position_s(), 40.0 + since(start));
    EXPECT_LT(demo_time, 40.0f) << "taken at the next frame's start";
    double played = play_buffers(20);
    EXPECT_TRUE(frame_step(-1));
    EXPECT_TRUE(taken_after_seek(demo_time, 40.0, played, start));

    // Back by 10 s: taken.
    push({SDLK_4});
    start = before_seek();
    EXPECT_TRUE(frame_step(-1));
    played = play_buffers(20);
    EXPECT_TRUE(frame_step(-1));
    EXPECT_TRUE(taken_after_seek(demo_time, 30.0, played, start));

    // Back by 2 s (key 2 at 12 s): the picture holds while the clock is
    // behind by at most 3 s. Where slow frames leave the bounds unsure of
    // that, either the held time or the clock passes.
    start = before_seek();
    snd_seek(12.0f);
    EXPECT_TRUE(frame_step(-1));
    push({SDLK_2});
    int64_t seek_start = before_seek();
    EXPECT_TRUE(frame_step(-1));  // takes the clock, then seeks
    float held = demo_time;
    EXPECT_TRUE(taken_after_seek(held, 12.0, 0.0, start));
    played = play_buffers(20);
    EXPECT_TRUE(frame_step(-1));
    EXPECT_LE(position_s(), 10.0 + since(seek_start));
    double least = 10.0 + played;
    double most = 10.0 + since(seek_start);
    bool holds = most <= held && held - least <= 3.0;
    bool taken = least > held || held - most > 3.0;
    if (holds) {
        EXPECT_EQ(demo_time, held);
    } else if (taken || demo_time != held) {
        EXPECT_TRUE(taken_after_seek(demo_time, 10.0, played, seek_start));
    }
}

TEST_F(FrameGl, ClockFarBehindIsTakenEvenBelowZero)
{
    // From a seek made here: the music has run on since SetUp's.
    int64_t start = before_seek();
    snd_seek(0.0f);
    snd_set_avsync(-5000);
    EXPECT_TRUE(frame_step(-1));
    EXPECT_GE(demo_time, -5.0f);
    EXPECT_LE(demo_time, -5.0 + since(start));
    snd_set_avsync(0);
    EXPECT_TRUE(frame_step(-1));
    EXPECT_GE(demo_time, 0.0f) << "ahead: taken";
    EXPECT_LE(demo_time, since(start));
}

TEST_F(FrameGl, CameraKeysToggleAndLog)
{
    push({SDLK_c, SDLK_p, SDLK_o});
    EXPECT_TRUE(frame_step(-1));
    EXPECT_TRUE(free_camera.enabled);
    ASSERT_EQ(log_capture_lines().size(), 2u);
    EXPECT_EQ(log_without_time(log_capture_lines()[0]).rfind("[]: user camera  vec3(", 0), 0u);
    EXPECT_EQ(log_without_time(log_capture_lines()[1]).rfind("[]: user pos\n{vec3(", 0), 0u);
    push({SDLK_c});
    EXPECT_TRUE(frame_step(-1));
    EXPECT_FALSE(free_camera.enabled);
}

TEST_F(FrameGl, MouseTurnsTheCameraOnlyWhileTheLeftButtonGrabsIt)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 100;
    SDL_PushEvent(&event);
    float yaw = free_camera.yaw;
    EXPECT_TRUE(frame_step(-1));
    EXPECT_EQ(free_camera.yaw, yaw) << "not grabbed";

    SDL_Event press = {};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&press);
    EXPECT_TRUE(frame_step(-1));
    if (SDL_WM_GrabInput(SDL_GRAB_QUERY) != SDL_GRAB_ON)
        GTEST_SKIP() << "this X server refuses the grab";
    SDL_PushEvent(&event);
    EXPECT_TRUE(frame_step(-1));
    EXPECT_FLOAT_EQ(free_camera.yaw, yaw - 0.5f);

    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&release);
    EXPECT_TRUE(frame_step(-1));
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
}
