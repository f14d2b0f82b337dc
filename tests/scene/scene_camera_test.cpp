#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/tables.h"
#include "scene/tempo.h"
#include "support/vec3_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

static camera_pose pose_at(float t)
{
    demo_time = t;
    return camera_keyframed();
}

static bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

static float below(float t) { return std::nextafter(t, -1.0f); }

TEST(CameraSelection, SpanStartsInclusiveEndsExclusive)
{
    struct {
        float t;
        int key;
    } cases[] = {
        {0.0f, 0},           {-0.0f, 0},           {1.8897638f, 1},     {below(1.8897638f), 0},
        {39.685043f, 15},    {below(39.685043f), 13}, {72.28347f, 25},  {below(72.28347f), 23},
        {60.0f, 19},         {60.000004f, 20},     {60.472443f, 21},    {84.803154f, 27},
        {below(85.74804f), 27},
    };
    for (auto c : cases)
        EXPECT_EQ(camera_key_current(c.t), c.key) << c.t;
    // Every key is current from its own time, except the ones that share it
    // with the next key and key 28, whose span key 29 leaves empty.
    for (int k = 0; k <= 28; k++) {
        int expected = k == 14 || k == 24 ? k + 1 : k == 28 ? -1 : k;
        EXPECT_EQ(camera_key_current(camera_keys[k].time), expected) << k;
    }
}

TEST(CameraSelection, NoKeyOutsideTheShow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float t : {below(0.0f), -1.0f, -inf, nan, 85.74804f, 100000.0f, inf})
        EXPECT_EQ(camera_key_current(t), -1) << t;
}

TEST(CameraPose, HeldKeysUseTheStoredPoseAsIs)
{
    camera_pose start = pose_at(0.0f);
    EXPECT_EQ(start.key, 0);
    expect_same(start.eye, camera_keys[0].position);
    expect_same(start.centre, vec3(77.73024f, 52.437397f, -35.48805f));

    camera_pose bar_two = pose_at(1.8897638f);
    EXPECT_EQ(bar_two.key, 1);
    expect_same(bar_two.position, camera_keys[1].position);
    expect_same(bar_two.eye, camera_keys[1].position);

    // Mid-bar the direction is the stored one, not renormalised, and the eye
    // draws back along it by a fifth of the beat pulse.
    camera_pose held = pose_at(1.3f);
    expect_same(held.position, camera_keys[0].position);
    expect_same(held.direction, camera_keys[0].direction);
    float pulse = beat_pulse();
    EXPECT_GT(pulse, 0.1f);
    EXPECT_NEAR(vec3_length(held.eye - held.position), 0.2f * pulse, 1e-5f);
    expect_same(held.centre, held.eye + held.direction);
}

TEST(CameraPose, PlainMoveTowardsTheNextKey)
{
    camera_pose p = pose_at(75.0f);
    EXPECT_EQ(p.key, 25);
    expect_near(p.position, vec3(93.2665f, 22.6166f, -18.9141f), 1e-4f);
    expect_near(p.direction, vec3(0.009265f, -0.980095f, -0.198312f), 2e-6f);
    expect_near(p.eye, vec3(93.2653f, 22.7439f, -18.8884f), 1e-4f);
    expect_near(p.centre, vec3(93.2746f, 21.7638f, -19.0867f), 1e-4f);
    EXPECT_NEAR(vec3_length(p.direction), 1.0f, 1e-6f);
    EXPECT_NEAR(beat_pulse(), 0.6495f, 1e-4f);

    // The last frame of the show: key 27 on its way to key 28's pose.
    camera_pose last = pose_at(84.803154f);
    EXPECT_EQ(last.key, 27);
    float f = (last.position.x - camera_keys[27].position.x) /
              (camera_keys[28].position.x - camera_keys[27].position.x);
    EXPECT_NEAR(f, (84.803154f - 80.78741f) / (85.74804f - 80.78741f), 1e-4f);
    EXPECT_NEAR(f, 0.8095f, 1e-4f);
}

TEST(CameraPose, OneBeatKeysAroundSixty)
{
    // Key 20 begins one float32 step after 60: at 60 key 19 has all but
    // arrived at key 20's position.
    camera_pose before = pose_at(60.0f);
    EXPECT_EQ(before.key, 19);
    expect_near(before.position, camera_keys[20].position, 5e-4f);
    EXPECT_NE(before.position.x, camera_keys[20].position.x);

    camera_pose after = pose_at(60.000004f);
    EXPECT_EQ(after.key, 20);
    expect_same(after.position, camera_keys[20].position);

    // Key 20 heads back to key 21's position, which is key 19's.
    camera_pose back = pose_at(below(60.472443f));
    EXPECT_EQ(back.key, 20);
    expect_near(back.position, camera_keys[19].position, 5e-4f);
}

TEST(CameraPose, OwnEndPoseWithFlagTwo)
{
    // Key 21 spans eight beats; half way it stands half way to its own end
    // pose, not to key 22's.
    const camera_key &k = camera_keys[21];
    camera_pose p = pose_at(k.time + 4 * 0.47244096f);
    EXPECT_EQ(p.key, 21);
    expect_near(p.position, (k.position + k.end_position) * 0.5f, 1e-4f);
    expect_near(p.direction, vec3_normalise((k.direction + k.end_direction) * 0.5f), 1e-5f);
}

TEST(CameraPose, WarpedKeysMoveInSurgesOnTheBeat)
{
    // Key 9 spans four beats with flag 8: one and a half beats in, the
    // warped time has covered 1 + 0.5^2.5 beats, not 1.5.
    const camera_key &from = camera_keys[9], &to = camera_keys[10];
    camera_pose p = pose_at(from.time + 1.5f * 0.47244096f);
    EXPECT_EQ(p.key, 9);
    float f = (p.position.x - from.position.x) / (to.position.x - from.position.x);
    EXPECT_NEAR(f, (1.0f + std::pow(0.5f, 2.5f)) / 4.0f, 1e-4f);

}

TEST(CameraPose, CutsOntoTheNextShotsPose)
{
    // Key 13 surges towards key 14's pose and all but arrives before key
    // 15 cuts in; key 23 all but reaches its own end pose before key 25.
    struct {
        float cut;
        int before, after;
        vec3 reached;
    } cuts[] = {
        {39.685043f, 13, 15, camera_keys[14].position},
        {72.28347f, 23, 25, camera_keys[23].end_position},
    };
    for (auto c : cuts) {
        SCOPED_TRACE(c.cut);
        camera_pose end = pose_at(below(c.cut));
        EXPECT_EQ(end.key, c.before);
        expect_near(end.position, c.reached, 1e-3f);
        camera_pose cut = pose_at(c.cut);
        EXPECT_EQ(cut.key, c.after);
        expect_same(cut.position, camera_keys[c.after].position);
        expect_same(cut.direction, vec3_normalise(camera_keys[c.after].direction));
    }
}

TEST(CameraPose, WholeShowGivesFiniteUnitDirections)
{
    for (float t = 0.0f; t < 85.74804f; t += 0.01f) {
        camera_pose p = pose_at(t);
        ASSERT_GE(p.key, 0) << t;
        ASSERT_TRUE(finite(p.eye) && finite(p.centre)) << t;
        ASSERT_NEAR(vec3_length(p.direction), 1.0f, 1e-5f) << t;
        ASSERT_LT(vec3_length(p.eye - p.position), 0.2f + 1e-5f) << t;
    }
}

TEST(CameraPose, OutsideTheKeysTheCameraHoldsTheNearestEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct {
        float t;
        int held;
    } cases[] = {
        {below(0.0f), 0}, {-0.2f, 0},        {-1000.0f, 0}, {-inf, 0},   {nan, 0},
        {85.74804f, 28},  {100000.0f, 28},   {1e30f, 28},   {inf, 28},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.t);
        camera_pose p = pose_at(c.t);
        EXPECT_EQ(p.key, -1);
        expect_same(p.position, camera_keys[c.held].position);
        expect_same(p.eye, camera_keys[c.held].position);
        expect_same(p.centre, camera_keys[c.held].position + camera_keys[c.held].direction);
    }
}
