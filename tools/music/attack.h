// Where a note's attack lands on its part rendered alone: the frames at
// which the sound has risen a tenth and a half of the way from what sounded
// just before to the attack's peak. The renderer places the table rows by
// it; the report prints it.
//
// Owns: nothing. Depends on: the renderer's audio record, the score.
// Threads: any.
#pragma once

#include "render.h"
#include "score.h"

#include <cstdint>
#include <vector>

struct attack_points {
    bool clear;          // false: it does not stand clear of what sounded before
    double tenth, half;  // frames from the expected frame; positive: late
};

// The attack expected at frame `at` of a part's sound, whose next attack
// (a later note of the part) is expected at frame `next`, or -1 for none.
attack_points attack_measure(const music_audio &alone, int64_t at, int64_t next);

// The exact frames of a part's notes' starts, in score order, and for each
// the frame of the part's next later start (-1 for none).
struct part_attacks {
    std::vector<size_t> notes;  // indices into score::notes
    std::vector<int64_t> at, next;
};
part_attacks part_attacks_of(const score &s, int part);
