// The post-process's per-frame uniform values, as pure functions of the
// window size.
#include "ssao.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Exact float equality: the expected values are written as the same float expressions.
void expect_vec4(vec4 actual, vec4 expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
    EXPECT_EQ(actual.w, expected.w);
}

}  // namespace

// z is the integer quotient width / height, and w is height / width in float; for example, 720 x
// 1280 gives 720 / 1280 = 0 for z and 1280 / 720 for w.
TEST(SsaoUniforms, ScreenResHoldsSizeIntegerRatioAndInverseAspect)
{
    struct row {
        int32_t width, height;
        vec4 expected;
    };
    const row rows[] = {
        {1280, 720, {1280.0f, 720.0f, 1.0f, 0.5625f}},  // 1, not 1280 / 720
        {800, 300, {800.0f, 300.0f, 2.0f, 300.0f / 800.0f}},
        {720, 1280, {720.0f, 1280.0f, 0.0f, 1280.0f / 720.0f}},
        {-800, 300, {-800.0f, 300.0f, -2.0f, 300.0f / -800.0f}},  // rounded toward zero
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + " x " + std::to_string(r.height));
        expect_vec4(ssao_screen_res(r.width, r.height), r.expected);
    }
}

// With height 0 the expected z and w are both 0 rather than a trap or infinity.
TEST(SsaoUniforms, HeightOfZeroNeverReachesTheIntegerDivision)
{
    vec4 res = ssao_screen_res(1280, 0);
    EXPECT_EQ(res.x, 1280.0f);
    EXPECT_EQ(res.y, 0.0f);
    EXPECT_EQ(res.z, 0.0f);
    EXPECT_EQ(res.w, 0.0f);
    // The one other quotient that traps.
    EXPECT_EQ(ssao_screen_res(INT32_MIN, -1).z, 0.0f);
}

// z and w are 0; a zero size yields IEEE infinities from float division, not a trap.
TEST(SsaoUniforms, TexelSizeIsTheFloatReciprocalOfTheSize)
{
    expect_vec4(ssao_texel_size(1280, 720), {1.0f / 1280.0f, 1.0f / 720.0f, 0.0f, 0.0f});
    vec4 degenerate = ssao_texel_size(0, 0);
    EXPECT_TRUE(std::isinf(degenerate.x) && std::isinf(degenerate.y));
}
