/*
 * Checks timeline_run, which runs a pass only while demo_time lies in the closed window from start
 * to end, first storing that window's numbers in the global timeline_window. It also checks
 * timeline_set_window, which stores the same numbers with no range test. The record holds length
 * end - start, elapsed t - start, remaining end - t and fraction elapsed / length. The skip tests
 * are plain comparisons, so NaN inputs and reversed windows follow IEEE comparison rules. A
 * skipped call leaves the previous window untouched.
 */
#include "shell/timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const float nan_value = std::numeric_limits<float>::quiet_NaN();

// The passes record the order they ran in and the window they saw.
std::vector<int> ran;
// These are globals because a pass is a plain function that takes no arguments.
std::vector<timeline_window_record> seen;
void pass_a() { ran.push_back(1); seen.push_back(timeline_window); }
void pass_b() { ran.push_back(2); seen.push_back(timeline_window); }

class Timeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        ran.clear();
        seen.clear();
        // The window is global and outlives each test, so it is zeroed here. The TimelineStart
        // test uses no fixture and sees the window as statically initialised.
        timeline_window = {};
    }
};

// The nearest floats just below and just above x, one representable step outside a bound.
float below(float x) { return std::nextafter(x, -INFINITY); }
float above(float x) { return std::nextafter(x, INFINITY); }

}  // namespace

// Defined first so that it runs before any pass has.
TEST(TimelineStart, WindowIsZeroBeforeAnyPassRan)
{
    EXPECT_EQ(timeline_window.remaining, 0.0f);
    EXPECT_EQ(timeline_window.length, 0.0f);
    EXPECT_EQ(timeline_window.fraction, 0.0f);
    EXPECT_EQ(timeline_window.elapsed, 0.0f);
}

TEST_F(Timeline, BothEndsBelongToTheWindow)
{
    demo_time = 2.0f;
    timeline_run(pass_a, 2.0f, 6.0f);
    demo_time = 6.0f;
    timeline_run(pass_a, 2.0f, 6.0f);
    ASSERT_EQ(seen.size(), 2u);

    EXPECT_EQ(seen[0].elapsed, 0.0f);
    EXPECT_EQ(seen[0].fraction, 0.0f);
    EXPECT_EQ(seen[0].remaining, 4.0f);
    EXPECT_EQ(seen[0].length, 4.0f);

    EXPECT_EQ(seen[1].remaining, 0.0f);
    EXPECT_EQ(seen[1].fraction, 1.0f);
    EXPECT_EQ(seen[1].elapsed, 4.0f);
}

TEST_F(Timeline, OneStepOutsideSkipsAndKeepsTheLastWindow)
{
    demo_time = 3.0f;
    timeline_run(pass_a, 2.0f, 6.0f);
    timeline_window_record before = timeline_window;

    for (float t : {below(2.0f), above(6.0f)}) {
        demo_time = t;
        timeline_run(pass_b, 2.0f, 6.0f);
    }
    EXPECT_EQ(ran, (std::vector<int>{1}));
    // Compares the raw bytes, so the struct needs no equality operator.
    EXPECT_EQ(memcmp(&before, &timeline_window, sizeof before), 0);
}

TEST_F(Timeline, SharedBoundRunsBothWindowsInOrder)
{
    // Whatever the float quotient rounds to, the same value ends one window and starts the next.
    // Because both bounds are inclusive, both passes run.
    const float title_start = 179.5f / 2.1166666f;
    EXPECT_EQ(title_start, 84.803154f);
    demo_time = title_start;
    timeline_run(pass_a, 0.0f, title_start);
    timeline_run(pass_b, title_start, 85.74804f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(Timeline, DegenerateAndReversedWindows)
{
    demo_time = 5.0f;
    timeline_run(pass_a, 5.0f, 5.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].length, 0.0f);
    EXPECT_EQ(seen[0].elapsed, 0.0f);
    EXPECT_EQ(seen[0].remaining, 0.0f);
    // Length 0 and elapsed 0 give 0 / 0 for the fraction.
    EXPECT_TRUE(std::isnan(seen[0].fraction));

    for (float t : {4.0f, 5.0f, 6.0f, nan_value}) {
        demo_time = t;
        timeline_run(pass_b, 6.0f, 4.0f);
    }
    // A NaN demo time passes both tests: only that one runs the reversed window.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(Timeline, NanNeverSkipsByItself)
{
    demo_time = nan_value;
    timeline_run(pass_a, 1.0f, 3.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].length, 2.0f);
    EXPECT_TRUE(std::isnan(seen[0].remaining));
    EXPECT_TRUE(std::isnan(seen[0].elapsed));
    EXPECT_TRUE(std::isnan(seen[0].fraction));

    demo_time = 2.0f;
    timeline_run(pass_a, nan_value, 3.0f);   // runs: t <= end
    timeline_run(pass_a, nan_value, 1.0f);   // skipped: t > end
    timeline_run(pass_a, 1.0f, nan_value);   // runs: start <= t
    timeline_run(pass_a, 3.0f, nan_value);   // skipped: start > t
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(Timeline, SetWindowStoresOutsideValuesWithoutATest)
{
    demo_time = 1.0f;
    timeline_set_window(2.0f, 6.0f);
    EXPECT_EQ(timeline_window.elapsed, -1.0f);
    EXPECT_EQ(timeline_window.fraction, -0.25f);
    demo_time = 8.0f;
    timeline_set_window(2.0f, 6.0f);
    EXPECT_EQ(timeline_window.remaining, -2.0f);
    EXPECT_EQ(timeline_window.fraction, 1.5f);

    // Worked example: with t at 8 and window 3..3, elapsed 5 is divided by length 0, giving
    // +infinity. At t 3 the fraction is 0 / 0, and at t 1 it is -2 / 0.
    timeline_set_window(3.0f, 3.0f);
    EXPECT_EQ(timeline_window.fraction, INFINITY);
    demo_time = 3.0f;
    timeline_set_window(3.0f, 3.0f);
    EXPECT_TRUE(std::isnan(timeline_window.fraction));
    demo_time = 1.0f;
    timeline_set_window(3.0f, 3.0f);
    EXPECT_EQ(timeline_window.fraction, -INFINITY);
    EXPECT_TRUE(ran.empty());
}
