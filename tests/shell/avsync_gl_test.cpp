// The calibration screen in this binary's real window, with the beep loop
// playing through SDL's dummy audio driver and the real debug font.
#include "support/gl_window.h"
#include "support/support.h"

#include "base/system.h"
#include "scene/scene.h"
#include "shell/avsync.h"
#include "snd.h"
#include "sys.h"

#include <GL/glext.h>

#include <chrono>
#include <initializer_list>
#include <thread>

namespace {

// The suite chooses SDL's dummy audio driver before the base suite setup, then installs log
// capture, loads the debug font and calls snd_init once. Each test drains queued events, sets the
// delay to 0 and clears the captured log.
class AvsyncGl : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        GlTest::SetUpTestSuite();
        log_capture_install();
        font_texture = gfx_load_texture("data/debug_font.png");
        snd_init();
    }

    void SetUp() override
    {
        GlTest::SetUp();
        SDL_Event event;
        // Events left over from earlier tests are drained so that the keys a test pushes are the
        // only input avsync_screen sees.
        while (SDL_PollEvent(&event)) {
        }
        // The expected delays, such as 5 after Right, Right, Left, count from this start of 0.
        snd_set_avsync(0);
        log_capture_clear();
    }

    static void push_key(SDLKey key)
    {
        // The event is zeroed and only type, state and sym are set, which are the fields the
        // screen's key handling reads.
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }

    static void push_keys(std::initializer_list<SDLKey> keys)
    {
        for (SDLKey key : keys)
            push_key(key);
    }

    static std::vector<std::string> logged()
    {
        // Timestamps are removed with log_without_time, so lines compare as "[]: ..." text.
        std::vector<std::string> lines;
        for (const std::string &line : log_capture_lines())
            lines.push_back(log_without_time(line));
        return lines;
    }

    // Runs the screen for a while: the keys are pushed from another thread
    // after `after` ms, so the screen has drawn frames by then. Mesa keeps
    // the back buffer's content across a swap, so the last presented frame
    // can then be read back.
    static int run_for(int after, std::initializer_list<SDLKey> keys)
    {
        std::vector<SDLKey> later(keys);
        // The thread holds its own copy of the keys as a vector, and only starts pushing them
        // after `after` ms.
        std::thread pusher([after, later] {
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            for (SDLKey key : later)
                push_key(key);
        });
        // avsync_screen blocks until a pushed key ends it. The thread is joined before returning
        // so it never outlives this call.
        int result = avsync_screen();
        pusher.join();
        return result;
    }

    // Whether anything but black lies in the rectangle.
    static bool lit(int x0, int y0, int x1, int y1)
    {
        // Sampling every second pixel on both axes checks a quarter of the pixels, enough to catch
        // glyphs that are 32 pixels high.
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                rgba8 p = gl_pixel(x, y);
                if (p.r || p.g || p.b)
                    return true;
            }
        return false;
    }
};

// The screen is cleared to red first, so red still at the centre shows that nothing was drawn.
const rgba8 red_frame = {255, 0, 0, 255};

}  // namespace

TEST_F(AvsyncGl, WaitingKeysEndTheFirstIterationBeforeAnyDrawing)
{
    struct end_case {
        std::initializer_list<SDLKey> keys;
        int result;
    };
    // Keys queued before the first iteration decide the result before any frame is drawn. Return
    // gives 1, and Escape or a window close gives 0.
    const end_case cases[] = {
        {{SDLK_RETURN}, 1},
        {{SDLK_ESCAPE}, 0},
        {{SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE}, 0},  // only Return continues
    };
    for (const end_case &c : cases) {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        push_keys(c.keys);
        EXPECT_EQ(avsync_screen(), c.result);
        EXPECT_EQ(gl_pixel(640, 360), red_frame) << "nothing was drawn";
    }

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Closing the window ends the screen with 0. No arrow key changed the delay in this test, so
    // nothing is logged.
    EXPECT_EQ(avsync_screen(), 0);
    EXPECT_TRUE(logged().empty());
}

TEST_F(AvsyncGl, LaterEventsStayQueued)
{
    push_keys({SDLK_RETURN, SDLK_ESCAPE});
    // The screen stops at Return and does not take the Escape queued behind it.
    EXPECT_EQ(avsync_screen(), 1);
    SDL_Event event;
    ASSERT_TRUE(SDL_PollEvent(&event));
    EXPECT_EQ(event.key.keysym.sym, SDLK_ESCAPE);
}

TEST_F(AvsyncGl, ArrowsStepTheDelayByFiveAndLogEachStep)
{
    // The delay goes 0, 5, 10, 5, and each step logs one line.
    push_keys({SDLK_RIGHT, SDLK_RIGHT, SDLK_LEFT, SDLK_RETURN});
    EXPECT_EQ(avsync_screen(), 1);
    EXPECT_EQ(snd_get_avsync(), 5);
    EXPECT_EQ(logged(), (std::vector<std::string>{"[]: avsync set to 5", "[]: avsync set to 10",
                                                  "[]: avsync set to 5"}));
}

TEST_F(AvsyncGl, StepsSaturateAtTheInt32Limits)
{
    // INT32_MAX - 3 plus 5 clamps at INT32_MAX, and a second Right keeps it there. INT32_MIN + 1
    // minus 5 clamps at INT32_MIN.
    snd_set_avsync(INT32_MAX - 3);
    push_keys({SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN});
    EXPECT_EQ(avsync_screen(), 1);
    EXPECT_EQ(snd_get_avsync(), INT32_MAX);

    snd_set_avsync(INT32_MIN + 1);
    push_keys({SDLK_LEFT, SDLK_RETURN});
    EXPECT_EQ(avsync_screen(), 1);
    EXPECT_EQ(snd_get_avsync(), INT32_MIN);
}

TEST_F(AvsyncGl, FrameShowsHintDelayCountdownBarAndMarker)
{
    // Waiting 300 ms lets frames draw before Return. The last presented frame is then read back.
    EXPECT_EQ(run_for(300, {SDLK_RETURN}), 1);
    // The rectangles are sized from the 16-pixel advance and the 32-pixel glyph height.
    EXPECT_TRUE(lit(370, 110, 370 + 16 * 35 + 16, 142)) << "hint";
    EXPECT_TRUE(lit(600, 210, 600 + 16 * 4 + 16, 242)) << "delay";
    EXPECT_TRUE(lit(380, 520, 380 + 16 * 35 + 16, 552)) << "countdown";
    EXPECT_FALSE(lit(0, 600, 1280, 720)) << "black below the texts";
    // The marker: 4 wide, 150 high, red with white fading in.
    rgba8 marker = gl_pixel(640, 300);
    EXPECT_EQ(marker.r, 255);
    // Full red with equal green and blue means white blended over the red marker.
    EXPECT_EQ(marker.g, marker.b);
    EXPECT_FALSE(lit(600, 280, 636, 284)) << "nothing above the bar's reach";
}

TEST_F(AvsyncGl, FirstArrowRemovesTheCountdownForGood)
{
    // Right is queued before the run, so the first iteration handles it. The delay text stays
    // while the countdown is gone for the rest of the run.
    push_key(SDLK_RIGHT);
    EXPECT_EQ(run_for(300, {SDLK_RETURN}), 1);
    EXPECT_TRUE(lit(600, 210, 600 + 16 * 4 + 16, 242));
    EXPECT_FALSE(lit(380, 520, 380 + 16 * 35 + 16, 552)) << "countdown gone";
}
