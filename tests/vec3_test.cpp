/*
 * Tests that pin vec3's memory layout and the exact float rounding of its operations, so that any
 * change to how they compute shows up as a bit-level mismatch.
 */
#include "vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(Vec3, LayoutIsThreePackedFloats)
{
    vec3 pair[2] = {vec3(1, 2, 3), vec3(4, 5, 6)};
    float flat[6];
    static_assert(sizeof pair == sizeof flat);
    memcpy(flat, pair, sizeof flat);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(flat[i], float(i + 1));
    // A negative zero passed to the constructor keeps its sign in x.
    EXPECT_TRUE(std::signbit(vec3(-0.0f, 0, 0).x));
}

TEST(Vec3, NormaliseMultipliesByTheReciprocal)
{
    vec3 n = vec3_normalise(vec3(0, 5, 5));
    float length = sqrtf(50.0f);
    float reciprocal = 1.0f / length;
    EXPECT_EQ(n.y, 5.0f * reciprocal);
    EXPECT_EQ(n.z, 5.0f * reciprocal);
    // One unit in the last place above the quotient three divisions would give.
    EXPECT_EQ(n.y, std::nextafter(5.0f / length, 1.0f));
    EXPECT_EQ(n.x, 0.0f);
}

TEST(Vec3, LengthSumsSquaresInOrder)
{
    vec3 v(1e8f, 1.0f, -1e8f);
    // The expected value adds x², y² and z² in that order, so the test holds vec3_length to that
    // order's float rounding.
    EXPECT_EQ(vec3_length(v), sqrtf((1e8f * 1e8f + 1.0f) + 1e8f * 1e8f));
}

TEST(Vec3, CrossIsRightHandedAndKeepsNegativeZero)
{
    vec3 z = vec3_cross(vec3(1, 0, 0), vec3(0, 1, 0));
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 1);

    vec3 a = vec3_cross(vec3(0, 0, 1), vec3(0, 1, 0));
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.z, 0);

    vec3 b = vec3_cross(vec3(-1, 0, 0), vec3(0, 0, 1));
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 1);
    EXPECT_EQ(b.z, 0);
    // Here z is (-1)(0) - (0)(0), which is -0 - 0, so it must stay -0.
    EXPECT_TRUE(std::signbit(b.z));
}

TEST(Vec3, LerpEndsAndScalingChains)
{
    vec3 a(1e9f, 2, 3), b(0.25f, 4, 5);
    vec3 start = vec3_lerp(a, b, 0);
    EXPECT_EQ(start.x, a.x);
    EXPECT_EQ(start.y, a.y);
    vec3 end = vec3_lerp(a, b, 1);
    EXPECT_EQ(end.x, a.x + (b.x - a.x));  // not b.x: a's size swallows b's part
    EXPECT_NE(end.x, b.x);
    EXPECT_EQ(end.y, 4);

    // Scaling chains left to right, so 1 * 0.1f is rounded before the product with 3.
    vec3 s = vec3(1, 2, 3) * 0.1f * 3.0f;
    EXPECT_EQ(s.x, (1 * 0.1f) * 3.0f);
    vec3 d = vec3(1, 2, 3) - vec3(0.5f, 0.5f, 0.5f) + vec3(1, 1, 1);
    EXPECT_EQ(d.z, 3.5f);
}
