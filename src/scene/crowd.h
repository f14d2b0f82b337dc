// The jumping crowd: one jumper per event of the jumper table, scattered over
// an ellipse of ground from rand after srand(0), each leaping once at its note.
//
// Owns: nothing; the crowd is scattered afresh every frame.
// Depends on: the note_event record, vec3.
// Threads: the pure functions anywhere; the section on the main thread,
// inside the scene pass.
#pragma once

#include "scene/note_tables.h"
#include "vec3.h"

// Where a jumper stands and faces, from the three numbers drawn for it.
struct jumper_pose {
    vec3 translate;
    float facing;  // degrees about +y
};

// Height of a leap d = 3 x seconds after the note: a half sine of height 5.
float jumper_leap(float d);
jumper_pose jumper_place(const note_event &event, int r1, int r2, int r3, float now);

