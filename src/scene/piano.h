// The piano group: 85 keys that tip and flash on the piano table's notes, and
// one note ball per event that arcs onto its key and bounces off.
//
// Owns: black_key_pattern (constant); the layout is rebuilt every frame.
// Depends on: vec3; the section itself on the note tables, note ages, meshes,
// the piano placement and demo_time.
// Threads: the pure functions anywhere; the section on the main thread,
// inside the scene pass.
#pragma once

#include "vec3.h"

#include <cstdint>

enum { WHITE_KEY_COUNT = 50, PIANO_LOWEST_NOTE = 23, NOTE_BALL_ANCHORS = 100 };

// Key number k plays MIDI note k + 23; each white key is followed by its
// black key where the octave pattern has one.
struct piano_layout {
    vec3 white_key_position[WHITE_KEY_COUNT];
    vec3 black_key_position[WHITE_KEY_COUNT];
    int32_t white_key_number[WHITE_KEY_COUNT];
    int32_t black_key_number[WHITE_KEY_COUNT];  // 0 where a white key has none
    vec3 note_ball_anchor[NOTE_BALL_ANCHORS];
    int32_t piano_key_count;
};

extern const int32_t black_key_pattern[7];

void piano_layout_build(piano_layout *layout);
bool white_key_has_black(int white_index);

// One parabolic arc of height a, zero at b = 0 and b = 2 sqrt(a).
float bounce_arc(float a, float b);
// Height of a note ball above its anchor; d is three times the seconds since its note.
float note_bounce(float d);
// One channel of a fully saturated hue (HSL at lightness 0.5).
float hue_channel(float t);
vec3 hue_colour(float h);

// A white key at `age` seconds after its note (0: never sounded): its tilt in
// degrees about +x and its colour between its hue and white.
struct key_pose {
    float tilt;
    vec3 colour;
};
key_pose white_key_pose(int white_index, float age);
float black_key_tilt(float age);

