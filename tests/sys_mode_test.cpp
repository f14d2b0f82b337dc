// The video-mode flags and GL attributes chosen from the window options.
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
