// The fixed sequence of timeline passes that draws every frame of the show.
//
// Owns: the pass tables.
// Depends on: the scene's passes and title texture slots, the window module
// (GL reset, standard 2D state), the pass runner.
// Threads: main thread, with the GL context current.
#pragma once

#include "scene/scene.h"

#include <cstdint>

// The scene gives way to the title pictures at 179.5 beats and the second
// picture follows two beats later (beats / 2.1166666 beats per second, in float32).
const float show_title_1_start = 84.803154f;
const float show_title_2_start = 85.74804f;
const float show_title_2_end = 1000000.0f;
const float scene_only_end = 100000.0f;

struct pass_step {
    pass_fn pass;
    float start, end;
    // When not null, title_texture takes this slot's id before the step.
    const int32_t *title_source;
};

// The steps of one frame: the full show, or the 3D scene alone when
// scene_only_mode is exactly 1.
const pass_step *pass_sequence(int32_t scene_only_mode, int *count);

// One frame's steps for the current demo_time: the GL reset, then each step
// (its title store, the standard 2D state, the pass in its window), and the
// standard 2D state once more at the end.
void frame_run_steps(const pass_step *steps, int count);
// The steps of pass_sequence(scene_only_mode) for this frame.
void frame_run_passes(int32_t scene_only_mode);
