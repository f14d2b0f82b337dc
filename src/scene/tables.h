// The scene's compiled-in tables: the camera keys, the figure placements, the
// piano's placement and the colour table.
//
// Owns: camera_keys, figure_placements, piano_placement, mesh_colour_table
// (constant data, complete before any code runs) and scene_tables_init, the
// start-up step that gives the timeline state its start values.
// Depends on: vec3, scene (placement, timeline state), sys (window size).
// Threads: main thread only; nothing writes the tables.
#pragma once

#include "scene/scene.h"
#include "vec3.h"

#include <cstdint>

// What a camera key does until the next key begins.
enum : int32_t {
    CAMERA_KEY_MARKER = 1,   // carried by some keys, read by nothing
    CAMERA_KEY_TO_END = 2,   // move to the key's own end pose
    CAMERA_KEY_TO_NEXT = 4,  // (without TO_END) move to the next key's pose
    CAMERA_KEY_WARPED = 8,   // progress in beat-warped time, not demo time
};

struct camera_key {
    float time;  // demo seconds at which the key's span begins
    int32_t flags;
    vec3 position;
    vec3 direction;  // unit length
    vec3 end_position;   // read only with CAMERA_KEY_TO_END
    vec3 end_direction;  // read only with CAMERA_KEY_TO_END
};

enum { CAMERA_KEY_COUNT = 30, FIGURE_COUNT = 9 };

// Keys 0 to 28 can be current; key 29 only closes key 28's span, and its
// time (14 s) lies before key 28's, so key 28 is never current either.
extern const camera_key camera_keys[CAMERA_KEY_COUNT];
extern const placement figure_placements[FIGURE_COUNT];
extern const placement piano_placement;

// Entries of mesh_colour_table, by what is drawn in them.
enum colour_entry {
    COLOUR_JUMPER_WHITE,
    COLOUR_JUMPER_PINK,
    COLOUR_FIGURE_TRIM,
    COLOUR_FIGURE_SHELL,
    COLOUR_FIGURE_PULSE,  // same colour as the trim, kept as its own entry
    COLOUR_SCENERY_FAR,   // mesh_scenery_high and mesh_scenery_tall
    COLOUR_SCENERY_MAIN,
    COLOUR_SCENERY_GROUND,
    COLOUR_CLEAR,
    COLOUR_COUNT
};

// Opaque colours, red, green and blue in 0..1 (each the float nearest to a
// byte / 255).
extern const vec3 mesh_colour_table[COLOUR_COUNT];

// Start values of the timeline state that depend on nothing but the default
// window size: aspect_ratio and the free camera's position. Runs once before
// the entry point.
void scene_tables_init();
