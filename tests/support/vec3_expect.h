// Comparing vec3 results in tests, component by component.
#pragma once

#include "vec3.h"

#include <gtest/gtest.h>

// Every component equal (as float32; 0 and -0 count as equal).
inline void expect_same(vec3 a, vec3 b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Every component within tolerance.
inline void expect_near(vec3 a, vec3 b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
