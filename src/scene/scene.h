// The timeline state the passes read, the scene's shared records, and the
// passes themselves.
//
// Owns: demo_time, aspect_ratio, free_camera, the texture and program slots.
// The shell writes demo_time, aspect_ratio, title_texture and moves the free
// camera; nothing else writes them.
// Depends on: vec3.
// Threads: main thread only.
#pragma once

#include "vec3.h"

#include <cstdint>

typedef void (*pass_fn)();

// A placement: translate, then uniform scale, then yaw (degrees about +y).
struct placement {
    vec3 position;
    float yaw;
    float scale;
};

struct free_camera_record {
    float pitch;  // radians, kept within [-pi, pi]
    float yaw;    // radians about +y
    bool enabled;
    vec3 position;
    vec3 eye;
    vec3 centre;
    vec3 forward;
    vec3 right;
};

extern float demo_time;     // seconds; written only by the shell
extern float aspect_ratio;  // width / height
extern free_camera_record free_camera;

// Texture slots start at -1; a picture that fails to load leaves 0.
extern int32_t title_texture;  // the picture pass_title draws
extern int32_t title_texture_1, title_texture_2;
extern int32_t font_texture, paper_texture, overlay_texture;
extern uint32_t scene_program;

// Gives the free camera its start vectors, loads the pictures, builds the
// scene program, generates normals and starts the post-process, once, with
// the window open. Always 0.
int scene_load_resources();

// The 3D scene: keyframed camera (or the free camera while it is on) and the
// sections of sections.h. Writes the keyframed eye into free_camera.position.
void pass_scene();
void pass_ssao();
void pass_paper();
void pass_fade_in();
void pass_title();

// Multiplies the current matrix by translate, scale, rotate about +y; it
// neither pushes nor pops.
void placement_apply(const placement *p);
