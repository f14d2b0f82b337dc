// The three compiled-in note tables: the piano's keys and note balls, the
// drum kit's flashes and the crowd's jumps, one row per note of the music.
//
// Owns: note_table_piano, note_table_drums, note_table_jumpers, constant
// data generated from the show's score by tools/score into note_tables.cpp.
// Depends on: nothing.
// Threads: any (the tables are never written).
//
// A table is walked from its first row while channel >= 0: no count is
// stored, the end record (all fields -1) alone marks the length.
#pragma once

#include <cstddef>
#include <cstdint>

struct note_event {
    float time;        // seconds of the music, on the clock of demo_time
    int32_t channel;   // >= 0; -1 in the end record
    int32_t note;      // MIDI note number, indexes arrays of 256
    int32_t velocity;  // 1..127
};

extern const note_event note_table_piano[];
extern const note_event note_table_drums[];
extern const note_event note_table_jumpers[];

constexpr bool note_event_is_end(const note_event &e)
{
    return e.time == -1.0f && e.channel == -1 && e.note == -1 && e.velocity == -1;
}

// True when rows[0..count) is a table its readers can walk safely: events in
// time order, each with channel >= 0 and a note in 0..255, and the end record
// as the last row and nowhere before it. The generated tables are checked
// with it at compile time, so a table without its end record cannot be built.
constexpr bool note_table_well_formed(const note_event *rows, size_t count)
{
    if (count == 0 || !note_event_is_end(rows[count - 1]))
        return false;
    for (size_t i = 0; i + 1 < count; i++) {
        const note_event &e = rows[i];
        if (e.channel < 0 || e.note < 0 || e.note > 255 || !(e.time == e.time))
            return false;
        if (i > 0 && e.time < rows[i - 1].time)
            return false;
    }
    return true;
}

// The number of events before the end record.
inline size_t note_table_length(const note_event *rows)
{
    size_t n = 0;
    while (rows[n].channel >= 0)
        n++;
    return n;
}
