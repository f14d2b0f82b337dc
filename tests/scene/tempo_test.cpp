#include "scene/scene.h"
#include "scene/tempo.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct at_time {
    float t;
    int32_t bar, beat;
    float pulse, warped;
};

// Known instants: every value is the float32 result to the bit.
const at_time instants[] = {
    {0.0f, 1, 1, 0.0f, 0.0f},
    {0.1f, 1, 1, 0.097382f, 0.0097382f},
    {0.23622048f, 1, 1, 0.35355338f, 0.08351655f},      // half a beat: phase exactly 0.5
    {0.47244096f, 1, 2, 0.0f, 0.47244096f},             // seconds_per_beat itself
    {0.47244093f, 1, 1, 0.9999999f, 0.47244087f},       // one step below it
    {1.8897638f, 2, 1, 0.0f, 1.8897638f},
    {60.0f, 32, 3, 0.9999932f, 59.999996f},             // next beat at 60.472443
    {84.803154f, 45, 4, 0.35355526f, 84.65045f},        // end of the scene's window
};

}  // namespace

TEST(Tempo, ConstantsAreTheNearestFloats)
{
    EXPECT_EQ(float_bits(beats_per_second), float_bits(2.1166666f));
    EXPECT_EQ((double)beats_per_second, 2.1166665554046630859375);
    EXPECT_EQ((double)seconds_per_beat, 0.4724409580230712890625);
    EXPECT_EQ(seconds_per_beat, (float)(60.0 / 127.0));
    EXPECT_EQ(beats_per_second, (float)(127.0 / 60.0));
    EXPECT_EQ(seconds_per_beat, 1.0f / beats_per_second);
    EXPECT_EQ(beats_per_second, 1.0f / seconds_per_beat);
}

TEST(Tempo, KnownInstantsToTheBit)
{
    for (const at_time &c : instants) {
        SCOPED_TRACE(c.t);
        demo_time = c.t;
        EXPECT_EQ(beat_bar(), c.bar);
        EXPECT_EQ(beat_in_bar(), c.beat);
        EXPECT_EQ(float_bits(beat_pulse()), float_bits(c.pulse));
        EXPECT_EQ(float_bits(beat_warped_time()), float_bits(c.warped));
    }
}

TEST(Tempo, BeatToSeconds)
{
    struct { float bar, beat, seconds; } cases[] = {
        {1, 1, 0.0f},          {1, 2, 0.47244096f}, {2, 1, 1.8897638f},
        {1, 1.5f, 0.23622048f}, {45, 4, 84.56693f},  {0, 1, -1.8897638f},
        {35, 1, 64.25197f},     // the first drum note
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar << ", " << c.beat);
        EXPECT_EQ(float_bits(beat_to_seconds(c.bar, c.beat)), float_bits(c.seconds));
    }
    // Division by beats_per_second, not multiplication by seconds_per_beat:
    // camera key 9 starts at 17.007875, where the product would give 17.007874.
    EXPECT_EQ(float_bits(beat_to_seconds(10, 1)), float_bits(17.007875f));
    EXPECT_EQ(float_bits(36.0f * seconds_per_beat), float_bits(17.007874f));
}

TEST(Tempo, BeforeZeroTruncationRunsTowardZero)
{
    struct { float t; int32_t bar, beat; } cases[] = {
        {-0.2f, 1, 1}, {-0.5f, 1, 0}, {-1.0f, 1, -1}, {-1.5f, 1, -2}, {-2.0f, 0, 1}, {-3.3f, 0, -1}, {-4.0f, -1, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.t);
        demo_time = c.t;
        EXPECT_EQ(beat_bar(), c.bar);
        EXPECT_EQ(beat_in_bar(), c.beat);
    }
}

// Before 0 the beat's start lies after the time, so the phase is negative and
// has no square root: the pulse is 0 and the warped time the beat's start.
TEST(Tempo, NegativeTimesGiveZeroPulseAndTheBeatStart)
{
    const float times[] = {-1.4e-45f, -0.2f, -1.0f, -2.0f, -3.3f, -100.0f};
    for (float t : times) {
        SCOPED_TRACE(t);
        demo_time = t;
        float start = beat_to_seconds((float)beat_bar(), (float)beat_in_bar());
        EXPECT_GT(start, t);
        EXPECT_EQ(beat_pulse(), 0.0f);
        EXPECT_EQ(float_bits(beat_warped_time()), float_bits(start));
    }
}

// The float32 instant one step below a computed beat start already counts
// the new beat at 25 of the 180 beats in the scene's window; there too the
// pulse is 0 and the warped time the beat start, never NaN.
TEST(Tempo, JustBelowABeatStartNeverGivesNaN)
{
    demo_time = 34.48819f;
    EXPECT_EQ(beat_bar(), 19);
    EXPECT_EQ(beat_in_bar(), 2);
    EXPECT_EQ(beat_pulse(), 0.0f);
    EXPECT_EQ(float_bits(beat_warped_time()), float_bits(34.488194f));

    int early = 0;
    for (int n = 0; n < 180; n++) {
        float start = beat_to_seconds((float)(n / 4 + 1), (float)(n % 4 + 1));
        demo_time = std::nextafter(start, 0.0f);
        if (n == 0 || beat_bar() != n / 4 + 1 || beat_in_bar() != n % 4 + 1)
            continue;
        early++;
        SCOPED_TRACE(demo_time);
        EXPECT_EQ(beat_pulse(), 0.0f);
        EXPECT_EQ(float_bits(beat_warped_time()), float_bits(start));
    }
    EXPECT_EQ(early, 25);
}

// At the computed beat starts the pulse is 0 for 160 beats and just under 1
// for the 20 whose product still falls short of the whole number; just
// before a beat start the phase may pass 1 by a few millionths.
TEST(Tempo, PulseAtTheBeatStartsOfTheScene)
{
    int zero = 0, short_of_one = 0;
    float highest_before = 0.0f;
    for (int n = 0; n < 180; n++) {
        float start = beat_to_seconds((float)(n / 4 + 1), (float)(n % 4 + 1));
        demo_time = start;
        float p = beat_pulse();
        if (p == 0.0f) {
            zero++;
            EXPECT_EQ(float_bits(beat_warped_time()), float_bits(start));
        } else {
            short_of_one++;
            EXPECT_GE(p, 0.99998f);
            EXPECT_LE(p, 0.9999993f);
        }
        demo_time = std::nextafter(start, 0.0f);
        highest_before = std::fmax(highest_before, beat_pulse());
    }
    EXPECT_EQ(zero, 160);
    EXPECT_EQ(short_of_one, 20);
    EXPECT_LE(highest_before, 1.0000054f);
}

TEST(Tempo, PulseRisesThroughTheBeatAndWarpedTimeIsContinuous)
{
    // Within one beat the pulse rises and the warped time never runs back;
    // across the beat both land on the next beat's start.
    float previous_pulse = -1.0f, previous_warped = -1.0f;
    for (int i = 0; i <= 1000; i++) {
        demo_time = 10.0f + 0.001f * (float)i;
        float p = beat_pulse(), w = beat_warped_time();
        ASSERT_FALSE(std::isnan(p));
        ASSERT_GE(p, 0.0f);
        ASSERT_LE(p, 1.0000054f);
        if (p >= previous_pulse) {
            EXPECT_GE(w, previous_warped);
        }
        EXPECT_LE(std::fabs(w - demo_time), seconds_per_beat);
        previous_pulse = p;
        previous_warped = w;
    }
}

TEST(Tempo, OutOfRangeTimesStayDefined)
{
    const float times[] = {NAN, 3e9f, -3e9f, INFINITY, -INFINITY};
    for (float t : times) {
        SCOPED_TRACE(t);
        demo_time = t;
        EXPECT_GE(beat_in_bar(), -2);
        EXPECT_LE(beat_in_bar(), 4);
        EXPECT_FALSE(std::isnan(beat_pulse()));
    }
}
