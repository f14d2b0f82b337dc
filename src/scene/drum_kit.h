// The drum kit: seven pieces that flash red and swell for 0.2 s after every
// note of their own in the drum table.
//
// Owns: drum_pieces (constant).
// Depends on: the mesh records, vec3.
// Threads: drum_flash anywhere; the section on the main thread, inside the
// scene pass.
#pragma once

#include "mesh.h"
#include "vec3.h"

struct drum_piece {
    int note;  // General MIDI percussion number
    const mesh *shape;
    vec3 position;
    float yaw;
    float rest_scale;
    bool on_side;  // the bass drum's shell lies on its side
};

enum { DRUM_PIECE_COUNT = 7 };
extern const drum_piece drum_pieces[DRUM_PIECE_COUNT];

// 1 at the hit, falling linearly to 0 at 0.2 s after it.
float drum_flash(float age);

