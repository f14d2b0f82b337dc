/*
 * Checks the fixed step tables that pass_sequence returns. Each step has a pass function, a start
 * and end in demo seconds, and the title slot copied in before it runs. Every mode except 1,
 * including the extremes of int32, gets the same six steps: scene, SSAO, paper and fade-in up to
 * the first title, then one title step for each slot. Mode 1 gets the scene alone, over a longer
 * range.
 */
#include "shell/passes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_step(const pass_step &step, pass_fn pass, float start, float end,
                 const int32_t *title_source)
{
    EXPECT_EQ(step.pass, pass);
    EXPECT_EQ(step.start, start);
    EXPECT_EQ(step.end, end);
    EXPECT_EQ(step.title_source, title_source);
}

}  // namespace

TEST(PassSequence, EveryModeButOneIsTheFullShow)
{
    for (int32_t mode : {-1, 0, 2, INT32_MIN, INT32_MAX}) {
        int count = 0;
        const pass_step *steps = pass_sequence(mode, &count);
        ASSERT_EQ(count, 6) << mode;
        expect_step(steps[0], pass_scene, 0.0f, 84.803154f, nullptr);
        expect_step(steps[1], pass_ssao, 0.0f, 84.803154f, nullptr);
        expect_step(steps[2], pass_paper, 0.0f, 84.803154f, nullptr);
        expect_step(steps[3], pass_fade_in, 0.0f, 84.803154f, nullptr);
        expect_step(steps[4], pass_title, 84.803154f, 85.74804f, &title_texture_1);
        expect_step(steps[5], pass_title, 85.74804f, 1000000.0f, &title_texture_2);
    }
}

TEST(PassSequence, ModeOneIsTheSceneAloneAndStoresNoTitle)
{
    int count = 0;
    const pass_step *steps = pass_sequence(1, &count);
    ASSERT_EQ(count, 1);
    expect_step(steps[0], pass_scene, 0.0f, 100000.0f, nullptr);
}

TEST(PassSequence, TitleBoundsAreBeatsOverTheTempoInFloat32)
{
    // 2.1166666 is 127 beats per minute divided by 60, as a float. The two title starts are 179.5
    // and 181.5 beats divided by this float, which lands one step above the double quotient cast
    // to float.
    const float beats_per_second = 2.1166666f;
    EXPECT_EQ(show_title_1_start, 179.5f / beats_per_second);
    EXPECT_EQ(show_title_2_start, 181.5f / beats_per_second);
    // Not the float nearest to the exact quotient, which is one step lower.
    EXPECT_EQ(std::nextafter(show_title_1_start, 0.0f), (float)(179.5 * 60 / 127));
    EXPECT_EQ(std::nextafter(show_title_2_start, 0.0f), (float)(181.5 * 60 / 127));
}
