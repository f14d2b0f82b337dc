// The video-mode flags and GL attributes chosen from the window options, and
// whether a GL context's limits hold the window's size.
#include "sys.h"

#include <gtest/gtest.h>

TEST(GfxChooseMode, FlagsAndAttributesFollowTheOptions)
{
    struct mode_case {
        int32_t fullscreen, fsaa, vsync;
        bool blit_hw;
        uint32_t flags;
        int32_t buffers, samples;
        bool swap_control;
    };
    const mode_case cases[] = {
        {0, 0, 0, false, 0x20000007u, 0, 0, false},  // the start values
        {0, 0, 0, true, 0x20000107u, 0, 0, false},   // accelerated blits
        {1, 0, 0, false, 0xA0000007u, 0, 0, false},
        {-3, 0, 0, true, 0xA0000107u, 0, 0, false},  // any non-zero is fullscreen
        {0, 4, 0, false, 0x20000007u, 1, 4, false},
        {0, 3, 0, false, 0x20000007u, 1, 3, false},  // the count passes unchanged
        {0, 0, 2, false, 0x20000007u, 0, 0, true},   // any non-zero asks for sync
        {0, 0, -1, false, 0x20000007u, 0, 0, true},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << ", fsaa " << c.fsaa
                                        << ", vsync " << c.vsync << ", blit_hw " << c.blit_hw);
        gfx_mode_request mode = gfx_choose_mode(c.fullscreen, c.fsaa, c.vsync, c.blit_hw);
        EXPECT_EQ(mode.video_flags, c.flags);
        EXPECT_EQ(mode.multisample_buffers, c.buffers);
        EXPECT_EQ(mode.multisample_samples, c.samples);
        EXPECT_EQ(mode.swap_control, c.swap_control);
    }
}

TEST(GfxSizeFits, EachSideWithinTheLargestTextureAndViewport)
{
    struct size_case {
        int32_t width, height, max_texture, viewport_width, viewport_height;
        bool fits;
    };
    const size_case cases[] = {
        {1280, 720, 16384, 16384, 16384, true},
        {16384, 16384, 16384, 16384, 16384, true},   // exactly the limits
        {1, 16385, 16384, 16384, 16384, false},
        {16385, 1, 16384, 16384, 16384, false},
        {1920, 1080, 1024, 16384, 16384, false},     // a small texture limit
        {1920, 1080, 16384, 8192, 1024, false},      // a viewport too short
        {1920, 1080, 16384, 1024, 8192, false},      // or too narrow
        {1024, 1024, 1024, 1024, 1024, true},
        {1280, 720, 0, 0, 0, false},                 // no limits read
    };
    for (const size_case &c : cases)
        EXPECT_EQ(gfx_size_fits(c.width, c.height, c.max_texture, c.viewport_width,
                                c.viewport_height), c.fits)
            << c.width << " x " << c.height << " in " << c.max_texture << ", " << c.viewport_width
            << " x " << c.viewport_height;
}
