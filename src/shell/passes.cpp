// The frame pass sequence.
//
// Owns: the pass tables.
// Depends on: the scene's passes and title slots, the window module, the
// pass runner.
// Threads: main thread, with the GL context current.
#include "shell/passes.h"

#include "shell/timeline.h"
#include "sys.h"

namespace {

const pass_step full_show[] = {
    {pass_scene, 0.0f, show_title_1_start, nullptr},
    {pass_ssao, 0.0f, show_title_1_start, nullptr},
    {pass_paper, 0.0f, show_title_1_start, nullptr},
    {pass_fade_in, 0.0f, show_title_1_start, nullptr},
    {pass_title, show_title_1_start, show_title_2_start, &title_texture_1},
    {pass_title, show_title_2_start, show_title_2_end, &title_texture_2},
};

const pass_step scene_only[] = {
    {pass_scene, 0.0f, scene_only_end, nullptr},
};

}  // namespace

const pass_step *pass_sequence(int32_t scene_only_mode, int *count)
{
    if (scene_only_mode == 1) {
        *count = (int)(sizeof scene_only / sizeof scene_only[0]);
        return scene_only;
    }
    *count = (int)(sizeof full_show / sizeof full_show[0]);
    return full_show;
}

void frame_run_steps(const pass_step *steps, int count)
{
    gfx_reset_state();
    for (int i = 0; i < count; i++) {
        if (steps[i].title_source)
            title_texture = *steps[i].title_source;
        gfx_standard_2d();
        timeline_run(steps[i].pass, steps[i].start, steps[i].end);
    }
    gfx_standard_2d();
}

void frame_run_passes(int32_t scene_only_mode)
{
    int count = 0;
    const pass_step *steps = pass_sequence(scene_only_mode, &count);
    frame_run_steps(steps, count);
}
