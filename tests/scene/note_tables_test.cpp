// The compiled-in note tables: every statistic and fixed row the scene and
// the music rely on, and the well-formedness check that guards them.
#include "scene/note_tables.h"
#include "scene/tempo.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// Copies the rows in front of the end record; the counts in facts assume note_table_length leaves
// that record out, so the end record sits at index events.
std::vector<note_event> events_of(const note_event *table)
{
    return std::vector<note_event>(table, table + note_table_length(table));
}

// Sizes of the runs of equal times, counted by size (2: pairs, 3: triples).
std::map<size_t, int> equal_time_groups(const std::vector<note_event> &events)
{
    // Keys are run lengths and values are how many runs have that length, so a table with no equal
    // times gives an empty map, as the drums expect.
    std::map<size_t, int> groups;
    // Only neighbouring rows are compared, so this relies on the table being sorted. For times 1,
    // 1, 2, 3, 3, 3 the runs have lengths 2, 1 and 3, which gives {2: 1, 3: 1}.
    for (size_t i = 0; i < events.size();) {
        size_t j = i + 1;
        while (j < events.size() && events[j].time == events[i].time)
            j++;
        // Single rows are not runs and are not counted.
        if (j - i > 1)
            groups[j - i]++;
        i = j;
    }
    return groups;
}

// The expected statistics of one table. The events count excludes the end record, and groups has
// the form equal_time_groups returns.
struct table_facts {
    const char *name;
    const note_event *table;
    size_t events;
    int32_t channel;
    int32_t note_low, note_high;
    size_t distinct_notes;
    int32_t velocity_low, velocity_high;
    std::map<size_t, int> groups;
};

// Also the list name_of searches, so every table named in the other arrays must appear here.
const table_facts facts[] = {
    {"drums", note_table_drums, 67, 9, 36, 52, 7, 42, 127, {}},
    {"jumpers", note_table_jumpers, 90, 0, 50, 93, 25, 29, 127, {{2, 9}}},
    {"piano", note_table_piano, 338, 0, 24, 96, 66, 1, 127, {{2, 17}, {3, 2}}},
};

// Each table falls into two stretches with one pause between them.
struct stretches {
    const note_event *table;
    // The number of events in the first stretch, so the second stretch starts at index
    // first_count.
    size_t first_count;
    float first_start, first_end, pause, second_start, second_end;
};

// For the drums, 51 events run from 64.25197 to 69.92224, then 14.054138 s pass before 83.97638.
const stretches table_stretches[] = {
    {note_table_drums, 51, 64.25197f, 69.92224f, 14.054138f, 83.97638f, 85.755905f},
    {note_table_jumpers, 79, 26.692913f, 39.44882f, 8.031498f, 47.480316f, 48.54331f},
    {note_table_piano, 304, 41.079723f, 64.25197f, 7.06398f, 71.31595f, 71.8061f},
};

struct fixed_row {
    const note_event *table;
    size_t row;
    note_event expected;
};

// The rows equal to each table's event count (67, 90 and 338) are its end records, all -1.
const fixed_row fixed_rows[] = {
    {note_table_drums, 0, {64.25197f, 9, 48, 100}},
    {note_table_drums, 9, {65.43307f, 9, 48, 42}},
    {note_table_drums, 36, {68.97933f, 9, 36, 100}},
    {note_table_drums, 50, {69.92224f, 9, 49, 100}},
    {note_table_drums, 51, {83.97638f, 9, 36, 100}},
    {note_table_drums, 59, {84.80216f, 9, 52, 127}},
    {note_table_drums, 60, {84.8061f, 9, 36, 127}},
    {note_table_drums, 66, {85.755905f, 9, 36, 127}},
    {note_table_drums, 67, {-1.0f, -1, -1, -1}},
    {note_table_jumpers, 0, {26.692913f, 0, 79, 127}},
    {note_table_jumpers, 7, {27.640747f, 0, 77, 127}},
    {note_table_jumpers, 8, {27.640747f, 0, 85, 100}},
    {note_table_jumpers, 57, {35.66831f, 0, 93, 29}},
    {note_table_jumpers, 78, {39.44882f, 0, 79, 103}},
    {note_table_jumpers, 79, {47.480316f, 0, 79, 107}},
    {note_table_jumpers, 88, {48.54331f, 0, 68, 127}},
    {note_table_jumpers, 89, {48.54331f, 0, 74, 100}},
    {note_table_jumpers, 90, {-1.0f, -1, -1, -1}},
    {note_table_piano, 0, {41.079723f, 0, 24, 96}},
    {note_table_piano, 116, {55.06693f, 0, 82, 1}},
    {note_table_piano, 174, {59.63189f, 0, 96, 87}},
    {note_table_piano, 291, {63.776573f, 0, 62, 111}},
    {note_table_piano, 302, {64.25197f, 0, 31, 100}},
    {note_table_piano, 304, {71.31595f, 0, 28, 96}},
    {note_table_piano, 337, {71.8061f, 0, 77, 88}},
    {note_table_piano, 338, {-1.0f, -1, -1, -1}},
};

// A linear search that yields "?" for a table not listed in facts, which only changes the trace
// label.
const char *name_of(const note_event *table)
{
    for (const table_facts &f : facts)
        if (f.table == table)
            return f.name;
    return "?";
}

// Seconds. Drum row 59 at 84.80216 falls before this value and row 60 at 84.8061 after it.
const float scene_end = 84.803154f;

}  // namespace

TEST(NoteTables, CountsChannelsRangesAndEqualTimes)
{
    for (const table_facts &f : facts) {
        SCOPED_TRACE(f.name);
        std::vector<note_event> events = events_of(f.table);
        ASSERT_EQ(events.size(), f.events);
        // Checks that note_table_length stopped exactly at the end record.
        EXPECT_TRUE(note_event_is_end(f.table[f.events]));
        std::set<int32_t> notes;
        // These sentinels lie outside every expected value, so the first event replaces them.
        int32_t note_low = 1000, note_high = -1, velocity_low = 1000, velocity_high = -1;
        for (const note_event &e : events) {
            EXPECT_EQ(e.channel, f.channel);
            notes.insert(e.note);
            note_low = std::min(note_low, e.note);
            note_high = std::max(note_high, e.note);
            velocity_low = std::min(velocity_low, e.velocity);
            velocity_high = std::max(velocity_high, e.velocity);
        }
        EXPECT_EQ(note_low, f.note_low);
        EXPECT_EQ(note_high, f.note_high);
        EXPECT_EQ(notes.size(), f.distinct_notes);
        EXPECT_EQ(velocity_low, f.velocity_low);
        EXPECT_EQ(velocity_high, f.velocity_high);
        EXPECT_EQ(equal_time_groups(events), f.groups);
    }
}

TEST(NoteTables, SortedPositiveAndNoRepeatedNoteAtOneTime)
{
    for (const table_facts &f : facts) {
        SCOPED_TRACE(f.name);
        std::vector<note_event> events = events_of(f.table);
        for (size_t i = 0; i < events.size(); i++) {
            EXPECT_GT(events[i].time, 0.0f) << "row " << i;
            if (i == 0)
                continue;
            EXPECT_LE(events[i - 1].time, events[i].time) << "row " << i;
            // Because j-- runs before the body, j starts at i - 1. The walk goes backwards while
            // times match, so row i is compared with every earlier row at its time.
            for (size_t j = i; j-- > 0 && events[j].time == events[i].time;)
                EXPECT_NE(events[j].note, events[i].note) << "rows " << j << " and " << i;
        }
    }
}

TEST(NoteTables, FixedRowsToTheBit)
{
    for (const fixed_row &r : fixed_rows) {
        SCOPED_TRACE(testing::Message() << name_of(r.table) << " row " << r.row);
        const note_event &e = r.table[r.row];
        // The time goes through float_bits rather than float equality, as the test's name asks;
        // the raw value is streamed for the message.
        EXPECT_EQ(float_bits(e.time), float_bits(r.expected.time)) << e.time;
        EXPECT_EQ(e.channel, r.expected.channel);
        EXPECT_EQ(e.note, r.expected.note);
        EXPECT_EQ(e.velocity, r.expected.velocity);
    }
}

TEST(NoteTables, TwoStretchesWithOnePause)
{
    for (const stretches &s : table_stretches) {
        SCOPED_TRACE(name_of(s.table));
        std::vector<note_event> events = events_of(s.table);
        size_t n = s.first_count;
        EXPECT_EQ(events.front().time, s.first_start);
        EXPECT_EQ(events[n - 1].time, s.first_end);
        EXPECT_EQ(events[n].time, s.second_start);
        EXPECT_EQ(events.back().time, s.second_end);
        // The gap is a float subtraction that rounds, so it gets a tolerance rather than exact
        // equality.
        EXPECT_NEAR(events[n].time - events[n - 1].time, s.pause, 1e-5);
        // The pause is the one gap of its kind: no other comes near it.
        for (size_t i = 1; i < events.size(); i++)
            if (i != n) {
                // The smallest pause is about 7.06 s, so a 2 s bound keeps every other gap well
                // clear of it.
                EXPECT_LT(events[i].time - events[i - 1].time, 2.0f) << "row " << i;
            }
    }
}

TEST(NoteTables, EveryTimeLiesOnTheTempoGrid)
{
    // 480 ticks to the beat at 127 beats per minute is 1016 ticks a second.
    for (const table_facts &f : facts) {
        SCOPED_TRACE(f.name);
        for (const note_event &e : events_of(f.table)) {
            // For the first drum time, 64.25197 × 1016 is about 65280 ticks, which is 34 bars of 4
            // beats of 480 ticks.
            double ticks = (double)e.time * 1016.0;
            EXPECT_NEAR(ticks, std::round(ticks), 0.01) << e.time;
        }
    }
    // And the tempo functions put each position within a few float32 steps
    // of its row's time.
    for (const table_facts &f : facts) {
        SCOPED_TRACE(f.name);
        for (const note_event &e : events_of(f.table)) {
            // Ticks are rounded to a thousandth to drop float error before converting to beats.
            // 65280 ticks gives 136 beats and a zero-based bar of 34.
            double beats = std::round((double)e.time * 1016.0 * 1000.0) / 1000.0 / 480.0;
            double bar = std::floor(beats / 4.0);
            // Bar and beat are passed one-based, so 136 beats becomes (35, 1), matching the bar 35
            // check below.
            float seconds = beat_to_seconds((float)(bar + 1.0), (float)(beats - 4.0 * bar + 1.0));
            // The float spacing at this time. Near 64 s it is 2^-17, about 7.6e-6, so the bound is
            // four such steps.
            float step = std::nextafter(e.time, 1000.0f) - e.time;
            EXPECT_LE(std::fabs(seconds - e.time), 4.0f * step) << e.time;
        }
    }
    // The first drum note is the start of bar 35 as the tempo functions
    // compute it, and shares its time with the piano's last pair.
    EXPECT_EQ(float_bits(note_table_drums[0].time), float_bits(beat_to_seconds(35, 1)));
    // Piano rows 302 and 303 form that last pair, at 64.25197.
    EXPECT_EQ(note_table_piano[303].time, note_table_drums[0].time);
}

TEST(NoteTables, DrumNotesAreTheKitsPieces)
{
    // These counts add up to 67, the drum table's full length.
    const std::map<int32_t, int> expected = {{36, 7}, {40, 17}, {43, 5}, {45, 13},
                                             {48, 18}, {49, 5}, {52, 2}};
    std::map<int32_t, int> counts;
    std::vector<note_event> events = events_of(note_table_drums);
    for (const note_event &e : events)
        counts[e.note]++;
    EXPECT_EQ(counts, expected);
    // No bass drum before row 36; the velocity 42 is the lowest, once.
    for (size_t i = 0; i < 36; i++)
        EXPECT_NE(events[i].note, 36) << "row " << i;
    // Row 9 holds the velocity 42, so every other row must be strictly above it.
    for (size_t i = 0; i < events.size(); i++)
        if (i != 9) {
            EXPECT_GT(events[i].velocity, 42) << "row " << i;
        }
    // The scene's window ends between rows 59 and 60.
    EXPECT_LE(events[59].time, scene_end);
    EXPECT_GT(events[60].time, scene_end);
}

TEST(NoteTables, JumperVelocitiesAndPairsLowerNoteFirst)
{
    std::vector<note_event> events = events_of(note_table_jumpers);
    std::map<int32_t, int> velocities;
    for (const note_event &e : events)
        velocities[e.velocity]++;
    // These three values cover 69 of the 90 rows; the other 21 have other velocities.
    EXPECT_EQ(velocities[127], 41);
    EXPECT_EQ(velocities[100], 27);
    EXPECT_EQ(velocities[29], 1);
    // A std::map is ordered by key, so begin() holds the lowest velocity.
    EXPECT_EQ(velocities.begin()->first, 29);
    int pairs = 0;
    // Only neighbouring equal times are counted. Since facts gives the jumpers pairs only, this
    // must come to its 9.
    for (size_t i = 1; i < events.size(); i++)
        if (events[i].time == events[i - 1].time) {
            pairs++;
            EXPECT_LT(events[i - 1].note, events[i].note) << "row " << i;
        }
    EXPECT_EQ(pairs, 9);
    EXPECT_LE(events.back().time, scene_end);
}

TEST(NoteTables, PianoRunAndItsReturn)
{
    std::vector<note_event> events = events_of(note_table_piano);
    // A fast run upward from the lowest note...
    for (size_t i = 1; i < 34; i++) {
        EXPECT_GT(events[i].note, events[i - 1].note) << "row " << i;
        EXPECT_GT(events[i].time, events[i - 1].time) << "row " << i;
    }
    EXPECT_EQ(events[33].time, 41.56988f);
    // ...played again 64 beats later, every note 4 higher, same velocities.
    for (size_t i = 0; i < 34; i++) {
        SCOPED_TRACE(i);
        // The second stretch starts at row 304, so the repeat is aligned with the start of that
        // stretch.
        const note_event &first = events[i], &again = events[304 + i];
        EXPECT_EQ(again.note, first.note + 4);
        EXPECT_EQ(again.velocity, first.velocity);
        // 64 beats at 127 beats per minute is 64 × 60 / 127 ≈ 30.23622 s. The tolerance allows
        // about two float steps at these times.
        EXPECT_NEAR(again.time - first.time, 30.23622f, 1.6e-5);
    }
    // The fixed notes of the middle: the one ghost, the one top note, the
    // triple, the pair not ordered by note.
    for (size_t i = 0; i < events.size(); i++) {
        // Row 116 (velocity 1), row 174 (note 96) and row 0 (note 24) are the only rows allowed to
        // reach these bounds.
        if (i != 116) {
            EXPECT_GT(events[i].velocity, 1) << "row " << i;
        }
        if (i != 174) {
            EXPECT_LT(events[i].note, 96) << "row " << i;
        }
        if (i != 0) {
            EXPECT_GT(events[i].note, 24) << "row " << i;
        }
    }
    // Rows 291 to 293 are the triple, with notes 62, 79 and 91.
    EXPECT_EQ(events[292].note, 79);
    EXPECT_EQ(events[293].note, 91);
    EXPECT_EQ(events[292].time, events[291].time);
    EXPECT_EQ(events[293].time, events[291].time);
    EXPECT_EQ(events[303].note, 43);
    // Unlike the jumper pairs, this pair puts the higher note first.
    EXPECT_EQ(events[229].time, events[230].time);
    EXPECT_EQ(events[229].note, 91);
    EXPECT_EQ(events[230].note, 79);
    // Every note has a key: keys 1 to 73 of the 85 (key = note - 23).
    for (const note_event &e : events) {
        // Note 24 gives key 1 and note 96 gives key 73.
        EXPECT_GE(e.note - 23, 1);
        EXPECT_LE(e.note - 23, 73);
    }
    EXPECT_LE(events.back().time, scene_end);
}

// The check the generated source runs on each table at compile time.
TEST(NoteTables, WellFormedOnlyWithTheEndRecordLast)
{
    // Every field of the end record is -1; one stray field makes it a normal row.
    const note_event end = {-1.0f, -1, -1, -1};
    const note_event a = {1.0f, 0, 60, 100}, b = {2.0f, 0, 62, 100};
    struct fixture {
        const char *what;
        std::vector<note_event> rows;
        bool well_formed;
    } fixtures[] = {
        {"two events and the end record", {a, b, end}, true},
        {"only the end record", {end}, true},
        {"no rows at all", {}, false},
        {"no end record", {a, b}, false},
        {"end record before the last row", {a, end, b}, false},
        {"an end record with a stray field", {a, {-1.0f, -1, -1, 0}}, false},
        {"out of time order", {b, a, end}, false},
        {"a note beyond 255", {a, {2.0f, 0, 256, 100}, end}, false},
        {"a negative note", {{1.0f, 0, -3, 100}, end}, false},
        {"a negative channel before the end", {{1.0f, -2, 60, 100}, end}, false},
        {"a NaN time", {{NAN, 0, 60, 100}, end}, false},
        {"notes 0 and 255 at one time", {{1.0f, 0, 0, 1}, {1.0f, 9, 255, 1}, end}, true},
    };
    for (const fixture &f : fixtures) {
        SCOPED_TRACE(f.what);
        // The size passed counts every row, including any end record.
        EXPECT_EQ(note_table_well_formed(f.rows.data(), f.rows.size()), f.well_formed);
    }
    for (const table_facts &f : facts) {
        SCOPED_TRACE(f.name);
        // The count must include the end record. Without it, the last row checked is an ordinary
        // event and the check fails.
        EXPECT_TRUE(note_table_well_formed(f.table, f.events + 1));
        EXPECT_FALSE(note_table_well_formed(f.table, f.events));
    }
}
