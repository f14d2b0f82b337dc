// The piano, drum kit and crowd sections' arithmetic, without a window.
#include "scene/crowd.h"
#include "scene/drum_kit.h"
#include "scene/note_ages.h"
#include "scene/piano.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NoteBounce, LandsAtZeroAndPeaksAtTheArcTops)
{
    // Each arc is its height minus the square of the distance from its top: 3 at sqrt 3 after the
    // note and 5 at sqrt 5 before it, each crossing zero at the note and at twice its top's
    // distance.
    EXPECT_EQ(note_bounce(0), 0.0f);
    EXPECT_NEAR(note_bounce(sqrtf(3)), 3.0f, 1e-6);   // top after the note
    EXPECT_NEAR(note_bounce(-sqrtf(5)), 5.0f, 1e-6);  // top before it
    EXPECT_NEAR(note_bounce(2 * sqrtf(3)), 0.0f, 2e-6);
    EXPECT_NEAR(note_bounce(-2 * sqrtf(5)), 0.0f, 2e-6);
    // At -10 the arc gives 5 - (10 - 2.236)², about -55.3; at 10 it gives 3 - (10 - 1.732)², about
    // -65.4.
    EXPECT_LT(note_bounce(-10), -50.0f);  // far ahead: deep below the key plane
    EXPECT_LT(note_bounce(10), -30.0f);
    // The difference is taken in double, the square in float32.
    float c = (float)(1.5 - sqrt(3.0));
    EXPECT_EQ(bounce_arc(3, 1.5f), 3 - c * c);
}

TEST(Hue, ChannelsAndKeyColours)
{
    // Hue 0 is red, apart from the float32 trace of blue.
    vec3 red = hue_colour(0);
    EXPECT_EQ(red.x, 1.0f);
    EXPECT_EQ(red.y, 0.0f);
    EXPECT_EQ(red.z, 3.5762787e-07f);  // the float32 steps leave a trace of blue
    vec3 cyan = hue_colour(25.0f / 50);
    EXPECT_EQ(cyan.x, 0.0f);
    EXPECT_NEAR(cyan.y, 1.0f, 1e-6);  // (0.6666667 - 0.5) x 6 rounds just above 1
    EXPECT_NEAR(cyan.z, 1.0f, 1e-6);
    // hue_channel repeats with period 1, so -0.5, 0.5 and 1.5 all give the same value.
    EXPECT_EQ(hue_channel(-0.5f), hue_channel(0.5f));
    EXPECT_EQ(hue_channel(1.5f), hue_channel(0.5f));
}

TEST(KeyLayout, RowsAnchorsAndCount)
{
    piano_layout layout;
    piano_layout_build(&layout);
    // 50 white keys and the 35 black keys counted at the end make 85.
    EXPECT_EQ(layout.piano_key_count, 85);
    struct row {
        int white, x_times_4, number, black_number;
    } rows[] = {{0, -60, 0, 0}, {1, -57, 1, 2}, {2, -54, 3, 4}, {3, -51, 5, 0},
                {4, -48, 6, 7}, {5, -45, 8, 9}, {6, -42, 10, 11}, {7, -39, 12, 0},
                {49, 87, 84, 0}};
    for (const row &r : rows) {
        EXPECT_EQ(layout.white_key_position[r.white].x, r.x_times_4 / 4.0f) << r.white;
        EXPECT_EQ(layout.white_key_number[r.white], r.number) << r.white;
        EXPECT_EQ(layout.black_key_number[r.white], r.black_number) << r.white;
    }
    // Black key 2 sits 0.5 to the right of white key 1 at -14.25.
    EXPECT_EQ(layout.black_key_position[1].x, -13.75f);
    EXPECT_EQ(layout.black_key_position[1].z, -0.05f);
    vec3 white_anchor = layout.note_ball_anchor[0];
    EXPECT_EQ(white_anchor.x, -15 + 0.36f);
    EXPECT_EQ(white_anchor.y, 0.28f);
    EXPECT_EQ(white_anchor.z, 3.2f);
    // Key number 2, a black key, has its ball anchor higher and at a different z than the white
    // anchor.
    EXPECT_EQ(layout.note_ball_anchor[2].z, 1.45f);
    EXPECT_EQ(layout.note_ball_anchor[2].y, 0.48f);

    int blacks = 0;
    for (int i = 0; i < WHITE_KEY_COUNT; i++)
        blacks += white_key_has_black(i);
    EXPECT_EQ(blacks, 35);
}

TEST(Keys, WhiteKeyStates)
{
    // The at-rest tilt is 15 times a tiny negative float, not exactly 0, so comparisons use that
    // product.
    const float rest = 15 * -8.742278e-08f;
    key_pose never = white_key_pose(0, 0);
    EXPECT_EQ(never.tilt, rest);
    EXPECT_EQ(never.colour.x, 1.0f);
    EXPECT_EQ(never.colour.y, 1.0f);
    EXPECT_EQ(never.colour.z, 1.0f);

    key_pose hit = white_key_pose(0, 1e-9f);  // just struck: its full hue, barely turned
    EXPECT_EQ(hit.colour.y, 6 * 1e-9f);
    EXPECT_NEAR(hit.tilt, 0, 1e-5);

    // At 1/12 s the key is at full tilt and its colour has come halfway back to white; from 1/6 s
    // on it is back at rest.
    key_pose half = white_key_pose(0, 1.0f / 12);
    EXPECT_NEAR(half.tilt, 15, 1e-4);
    EXPECT_NEAR(half.colour.y, 0.5f, 1e-6);  // halfway between red and white

    for (float age : {1.0f / 6, 0.5f, 30.0f}) {
        key_pose over = white_key_pose(25, age);
        EXPECT_EQ(over.tilt, rest) << age;
        EXPECT_EQ(over.colour.x, 1.0f) << age;
    }
    // A black key that never sounded has age 0 and lies exactly level, unlike the rest tilt at age
    // 1.
    EXPECT_EQ(black_key_tilt(0), 0.0f);  // never sounded: level
    EXPECT_EQ(black_key_tilt(1), rest);
    EXPECT_NEAR(black_key_tilt(1.0f / 12), 15, 1e-4);
}

TEST(NoteAges, StrictlyBeforeNowAndBoundedNotes)
{
    const note_event table[] = {{1.0f, 0, 40, 100}, {2.0f, 0, 40, 100}, {2.0f, 0, 300, 1},
                                {2.0f, 0, -4, 1},   {3.0f, 0, 41, 90},  {-1, -1, -1, -1}};
    float ages[NOTE_AGE_COUNT];
    // Notes never sounded before now keep the fill value 7; notes 300 and -4 fall outside the ages
    // array and are skipped.
    note_ages_fill(table, 3.0f, 7, ages);
    EXPECT_EQ(ages[40], 1.0f);  // the latest note-on wins
    EXPECT_EQ(ages[41], 7.0f);  // an event at exactly now does not count yet
    EXPECT_EQ(ages[44], 7.0f);

    const note_event empty[] = {{-1, -1, -1, -1}};
    // The table ends at its first entry with channel -1, so every age keeps the fill value 0.
    note_ages_fill(empty, 100, 0, ages);
    EXPECT_EQ(ages[40], 0.0f);
}

TEST(NoteAges, FirstDrumEventCountsOnlyAfterItsTime)
{
    float ages[NOTE_AGE_COUNT];
    // The first drum note falls at bar 35 beat 1, 64.25197 s; it only gets an age one float32 step
    // later.
    note_ages_fill(note_table_drums, 64.25197f, 1000000, ages);
    EXPECT_EQ(ages[48], 1000000.0f);
    note_ages_fill(note_table_drums, std::nextafter(64.25197f, 100.0f), 1000000, ages);
    EXPECT_LT(ages[48], 1e-5f);
}

TEST(DrumKit, FlashValues)
{
    // The flash falls linearly from 1 at the hit to 0 at 0.2 s and stays 0 after.
    EXPECT_EQ(drum_flash(1000000), 0.0f);
    EXPECT_NEAR(drum_flash(0.1f), 0.5f, 1e-6);
    EXPECT_EQ(drum_flash(0.2f), 0.0f);
    EXPECT_NEAR(drum_flash(1e-6f), 1.0f, 1e-5);
    // The piece's scale is its rest scale plus 0.25 times the flash: 1.611814 at full flash,
    // 1.486814 at half.
    EXPECT_EQ(drum_pieces[6].rest_scale + 0.25f * 1, 1.611814f);
    EXPECT_EQ(drum_pieces[6].rest_scale + 0.25f * 0.5f, 1.486814f);
}

TEST(Crowd, RestPeakAndLanding)
{
    note_event loud = {10.0f, 0, 60, 127};
    jumper_pose before = jumper_place(loud, 0, 0, 0, 9.0f);
    EXPECT_EQ(before.translate.y, -0.321862f);
    // The leap tops out 1/6 s after the note, 4.9609375 above the rest height.
    jumper_pose top = jumper_place(loud, 0, 0, 0, 10.0f + 1.0f / 6);
    EXPECT_NEAR(top.translate.y, 4.9609375f - 0.321862f, 1e-5);
    jumper_pose after = jumper_place(loud, 0, 0, 0, 11.0f);
    // After landing the height ends one float32 step off the rest value before the jump.
    EXPECT_EQ(after.translate.y, -0.32186246f);
    EXPECT_EQ(jumper_leap(2), -4.371139e-07f);

    // r = 0 puts the jumper at the crowd's centre, facing +z.
    EXPECT_EQ(before.translate.x, -55.05901f);
    EXPECT_EQ(before.translate.z, -9.131501f);
    EXPECT_EQ(before.facing, 0.0f);
    jumper_pose far = jumper_place(loud, 0, 0, 0x7fffffff, 9.0f);
    EXPECT_NEAR(far.translate.z, 30 - 9.131501f, 1e-4);  // 20 x 1.5 along z
}
