// Note ages: how long ago each MIDI note last sounded, from a note table.
//
// Owns: nothing; the caller holds the ages, rebuilt every frame.
// Depends on: the note_event record.
// Threads: any (a pure function of its arguments).
#pragma once

#include "scene/note_tables.h"

enum { NOTE_AGE_COUNT = 256 };

// Every entry starts at `initial`; each event strictly before `now` sets its
// note's entry to now - time, so the latest note-on wins. The walk stops at
// the end record; a note outside 0..255 is skipped, never used as an index.
void note_ages_fill(const note_event *table, float now, float initial, float *ages);
