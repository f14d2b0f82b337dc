/*
 * Checks the scene's constant tables and start-up globals against exact expected values: camera
 * keys against a table of musical positions, times and flags, the figure and piano placements
 * against printed lines and yaw and scale bit patterns, the mesh colour table against byte values
 * over 255, and the timeline globals' start values. Most checks go through float_bits, so a
 * difference of one float32 step fails even where printed digits agree. The first 29 key times are
 * also rebuilt through beat_to_seconds, which ties these tables to the tempo code.
 */
#include "scene/scene.h"
#include "scene/tables.h"
#include "scene/tempo.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Equality with 0 is true for both +0 and -0, so signbit is what picks out the negative zero.
static bool has_negative_zero(vec3 v)
{
    return (v.x == 0 && std::signbit(v.x)) || (v.y == 0 && std::signbit(v.y)) ||
           (v.z == 0 && std::signbit(v.z));
}

// Each key's musical position, its time as printed to eight digits, and its flags.
struct key_row {
    // Floats rather than ints because a key can start between beats, as row 28's beat 2.5 does.
    float bar, beat;
    float time;
    int32_t flags;
};

// Row 29 has 0 for bar and beat and is never passed to beat_to_seconds; its time 14 also lies
// below row 28's.
static const key_row key_rows[CAMERA_KEY_COUNT] = {
    {1, 1, 0.0f, 9},         {2, 1, 1.8897638f, 9},   {3, 1, 3.7795277f, 9},
    {4, 1, 5.6692915f, 9},   {5, 1, 7.5590553f, 9},   {6, 1, 9.448819f, 9},
    {7, 1, 11.338583f, 9},   {8, 1, 13.228347f, 9},   {9, 1, 15.118111f, 12},
    {10, 1, 17.007875f, 12}, {11, 1, 18.897638f, 12}, {12, 1, 20.787403f, 12},
    {13, 1, 22.677166f, 10}, {15, 1, 26.456694f, 12}, {22, 1, 39.685043f, 12},
    {22, 1, 39.685043f, 4},  {23, 2, 42.04725f, 4},   {25, 1, 45.354332f, 4},
    {26, 1, 47.2441f, 4},    {32, 3, 59.52756f, 4},   {32, 4, 60.000004f, 4},
    {33, 1, 60.472443f, 2},  {35, 1, 64.25197f, 2},   {38, 3, 70.86615f, 2},
    {39, 2, 72.28347f, 1},   {39, 2, 72.28347f, 4},   {41, 4, 77.00787f, 4},
    {43, 4, 80.78741f, 4},   {46, 2.5f, 85.74804f, 4}, {0, 0, 14.0f, 1},
};

TEST(CameraKeys, TimesAreTheBeatStartsToTheLastBit)
{
    for (int k = 0; k < CAMERA_KEY_COUNT; k++) {
        // Tags every failure inside the loop with the key index.
        SCOPED_TRACE(k);
        EXPECT_EQ(float_bits(camera_keys[k].time), float_bits(key_rows[k].time));
        EXPECT_EQ(camera_keys[k].flags, key_rows[k].flags);
        // Only rows 0 to 28 carry a real bar and beat, so only they are rebuilt from the tempo.
        if (k < 29) {
            EXPECT_EQ(float_bits(camera_keys[k].time),
                      float_bits(beat_to_seconds(key_rows[k].bar, key_rows[k].beat)));
        }
    }
    // One float32 step above 60, where the exact 127 beats would round to 60.
    EXPECT_EQ(float_bits(camera_keys[20].time), 0x42700001u);
}

TEST(CameraKeys, TimesNeverDecreaseAndLeaveKey28Empty)
{
    // The pairs run from 0-1 to 27-28, leaving key 29 out; its time is instead checked to lie
    // before key 28's.
    for (int k = 0; k < 28; k++)
        EXPECT_LE(camera_keys[k].time, camera_keys[k + 1].time) << k;
    // Two pairs of keys share a start time, which EXPECT_LE above lets through.
    EXPECT_EQ(camera_keys[14].time, camera_keys[15].time);
    EXPECT_EQ(camera_keys[24].time, camera_keys[25].time);
    EXPECT_LT(camera_keys[29].time, camera_keys[28].time);
}

TEST(CameraKeys, DirectionsAreUnitAndNeverVertical)
{
    for (int k = 0; k < CAMERA_KEY_COUNT; k++) {
        SCOPED_TRACE(k);
        const camera_key &key = camera_keys[k];
        // A tolerance of 5e-7 leaves room for a few float32 rounding steps around length 1.
        EXPECT_NEAR(vec3_length(key.direction), 1.0f, 5e-7f);
        // Key 25 sits exactly at this bound, as checked below.
        EXPECT_LE(std::fabs(key.direction.y), 0.996317f);
        // The end direction is only checked for keys that move to it; for the others the next test
        // requires it to be zero or a placeholder.
        if (key.flags & CAMERA_KEY_TO_END) {
            EXPECT_NEAR(vec3_length(key.end_direction), 1.0f, 5e-7f);
            EXPECT_LE(std::fabs(key.end_direction.y), 0.996317f);
        }
        EXPECT_FALSE(has_negative_zero(key.position) || has_negative_zero(key.direction) ||
                     has_negative_zero(key.end_position) || has_negative_zero(key.end_direction));
    }
    EXPECT_EQ(camera_keys[25].direction.y, -0.996317f);
}

TEST(CameraKeys, EndPosesOnlyWhereTheKeyMovesToThem)
{
    for (int k = 0; k < CAMERA_KEY_COUNT; k++) {
        SCOPED_TRACE(k);
        const camera_key &key = camera_keys[k];
        // No key has both flags at once.
        EXPECT_FALSE((key.flags & CAMERA_KEY_TO_END) && (key.flags & CAMERA_KEY_TO_NEXT));
        if (key.flags & CAMERA_KEY_TO_END)
            continue;
        // Keys 24 and 29 keep a placeholder end direction of (0, 0, 1) instead of all zeros,
        // matching their start pose checked in PosesAsPrinted.
        bool placeholder = k == 24 || k == 29;
        EXPECT_EQ(key.end_position.x, 0);
        EXPECT_EQ(key.end_position.y, 0);
        EXPECT_EQ(key.end_position.z, 0);
        EXPECT_EQ(key.end_direction.x, 0);
        EXPECT_EQ(key.end_direction.y, 0);
        EXPECT_EQ(key.end_direction.z, placeholder ? 1.0f : 0.0f);
    }
}

// Spot checks against the printed pose table, and its stated coincidences.
TEST(CameraKeys, PosesAsPrinted)
{
    // %f prints six decimals, so these comparisons hold at printed precision, not to the bit.
    char text[160];
    auto print = [&](vec3 v) {
        snprintf(text, sizeof text, "(%f, %f, %f)", v.x, v.y, v.z);
        return std::string(text);
    };
    EXPECT_EQ(print(camera_keys[0].position), "(78.227432, 52.801651, -36.275524)");
    EXPECT_EQ(print(camera_keys[12].end_position), "(12.421137, 4.649255, 6.639934)");
    EXPECT_EQ(print(camera_keys[12].end_direction), "(-0.965521, -0.254676, 0.053933)");
    EXPECT_EQ(print(camera_keys[23].end_position), "(75.062111, 17.001272, 5.688618)");
    EXPECT_EQ(print(camera_keys[28].direction), "(0.006563, -0.959880, -0.280335)");
    // Keys 20 and 21 share key 19's direction bit for bit.
    for (int k : {20, 21}) {
        EXPECT_EQ(float_bits(camera_keys[k].direction.x), float_bits(camera_keys[19].direction.x));
        EXPECT_EQ(float_bits(camera_keys[k].direction.y), float_bits(camera_keys[19].direction.y));
        EXPECT_EQ(float_bits(camera_keys[k].direction.z), float_bits(camera_keys[19].direction.z));
    }
    // Key 21's position matches key 19's only as printed, unlike the directions above.
    EXPECT_EQ(print(camera_keys[21].position), print(camera_keys[19].position));
    for (int k : {24, 29}) {
        EXPECT_EQ(print(camera_keys[k].position), "(0.000000, 0.000000, 0.000000)");
        EXPECT_EQ(print(camera_keys[k].direction), "(0.000000, 0.000000, 1.000000)");
    }
}

struct placement_row {
    const placement *p;
    const char *printed;  // as the placement tool's log line prints a placement
    // The bit patterns catch yaw and scale differences finer than the six printed decimals.
    uint32_t yaw_bits, scale_bits;
};

TEST(Placements, PrintAsAuthoredWithExactYawAndScaleBits)
{
    // Each printed string leaves out the leading "{vec3(" and the closing "}", which the
    // comparison adds back.
    const placement_row rows[] = {
        {&figure_placements[0], "6.386373f, 0.595873f, 0.734714f), 18.004410f, 1.000000f", 0x41900908, 0x3f800000},
        {&figure_placements[1], "18.291731f, 0.547462f, 2.867842f), -24.026670f, 1.000000f", 0xc1c0369f, 0x3f800000},
        {&figure_placements[2], "-20.967678f, 1.233752f, 13.978554f), 96.049973f, 2.000000f", 0x42c01996, 0x40000000},
        {&figure_placements[3], "-15.471936f, -1.059118f, 10.932935f), 63.038147f, 0.533113f", 0x427c2710, 0x3f087a18},
        {&figure_placements[4], "-16.284063f, 0.111107f, 22.447229f), 123.073097f, 0.533113f", 0x42f6256d, 0x3f087a18},
        {&figure_placements[5], "6.147131f, 11.317574f, 59.579948f), 129.050262f, 1.000000f", 0x43010cde, 0x3f800000},
        {&figure_placements[6], "3.870656f, 10.487586f, 49.454025f), 81.036613f, 0.559782f", 0x42a212bf, 0x3f0f4de0},
        {&figure_placements[7], "20.928707f, 7.255431f, 45.445251f), 24.005510f, 0.559782f", 0x41c00b49, 0x3f0f4de0},
        {&figure_placements[8], "20.873569f, 11.791292f, 60.444855f), 174.085342f, 1.333497f", 0x432e15d9, 0x3faab008},
        {&piano_placement, "65.787941f, 10.138968f, 9.614552f), 96.042786f, 1.000000f", 0x42c015e8, 0x3f800000},
    };
    for (const placement_row &row : rows) {
        const placement &p = *row.p;
        char text[200];
        // "%ff" prints the value followed by a literal f.
        snprintf(text, sizeof text, "{vec3(%ff, %ff, %ff), %ff, %ff}", p.position.x, p.position.y,
                 p.position.z, p.yaw, p.scale);
        // A char array compared with a std::string compares their contents.
        EXPECT_EQ(text, "{vec3(" + std::string(row.printed) + "}");
        EXPECT_EQ(float_bits(p.yaw), row.yaw_bits) << row.printed;
        EXPECT_EQ(float_bits(p.scale), row.scale_bits) << row.printed;
    }
}

TEST(ColourTable, BytesOver255)
{
    // Rows 2 and 4 hold the same bytes.
    const int bytes[COLOUR_COUNT][3] = {
        {255, 255, 255}, {254, 186, 223}, {68, 52, 41},   {174, 75, 10},   {68, 52, 41},
        {195, 124, 21},  {244, 217, 144}, {185, 165, 96}, {144, 235, 246},
    };
    for (int e = 0; e < COLOUR_COUNT; e++) {
        const float *c = &mesh_colour_table[e].x;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(float_bits(c[i]), float_bits(float(bytes[e][i] / 255.0))) << e << " " << i;
    }
    // memcmp requires the two entries to be identical byte for byte.
    EXPECT_EQ(memcmp(&mesh_colour_table[COLOUR_FIGURE_TRIM], &mesh_colour_table[COLOUR_FIGURE_PULSE],
                     sizeof(vec3)), 0);
    // These are the float32 values of 144, 235 and 246 over 255.
    EXPECT_EQ(mesh_colour_table[COLOUR_CLEAR].x, 0.5647059f);
    EXPECT_EQ(mesh_colour_table[COLOUR_CLEAR].y, 0.92156863f);
    EXPECT_EQ(mesh_colour_table[COLOUR_CLEAR].z, 0.9647059f);
}

// Nothing but the start-up has run in this process.
TEST(TimelineState, StartValues)
{
    // The start value is the float32 quotient of 1280 by 720, 1.7777778.
    EXPECT_EQ(float_bits(aspect_ratio), float_bits(1280.0f / 720.0f));
    EXPECT_EQ(aspect_ratio, 1.7777778f);
    EXPECT_FALSE(free_camera.enabled);
    EXPECT_EQ(free_camera.pitch, 0);
    EXPECT_EQ(free_camera.yaw, 0);
    // Every vector of the free camera starts at zero.
    const vec3 *vectors[] = {&free_camera.position, &free_camera.eye, &free_camera.centre,
                             &free_camera.forward, &free_camera.right};
    for (const vec3 *v : vectors) {
        EXPECT_EQ(v->x, 0);
        EXPECT_EQ(v->y, 0);
        EXPECT_EQ(v->z, 0);
    }
    EXPECT_EQ(title_texture, -1);
    EXPECT_EQ(scene_program, 0u);
}
