// The figure section of the 3D scene: nine figures at their placements, whose
// three front parts jump forward and stretch on every beat.
//
// Owns: nothing.
// Depends on: mesh, tables (figure_placements), tempo (beat_pulse),
// draw (matrix_scope, colours).
// Threads: main thread only, inside pass_scene.
#include "scene/sections.h"

#include "mesh.h"
#include "scene/draw.h"
#include "scene/tempo.h"

// On the beat a part stands this far forward along the figure's +z (model
// units) and this much longer along z, both dying away by the beat's end.
static const float PULSE_SHIFT = 5.0f;
static const float PULSE_STRETCH = 0.75f;

static mesh *const pulsing_parts[] = {
    &mesh_figure_pulse_centre,
    &mesh_figure_pulse_right,
    &mesh_figure_pulse_left,
};

// push: how far out the part stands, 1 - beat_pulse (1 on the beat, 0 at its end).
static void draw_pulsing_part(const mesh *part, float push)
{
    matrix_scope scope;
    glTranslatef(0.0f, 0.0f, push * PULSE_SHIFT);
    glScalef(1.0f, 1.0f, push * PULSE_STRETCH + 1.0f);
    mesh_draw(part);
}

void draw_figures()
{
    // demo_time stands still during the pass: one pulse serves all figures.
    float push = 1.0f - beat_pulse();
    for (const placement &figure : figure_placements) {
        matrix_scope scope;
        placement_apply(&figure);
        glScalef(SCENE_MODEL_SCALE, SCENE_MODEL_SCALE, SCENE_MODEL_SCALE);
        scene_colour(COLOUR_FIGURE_SHELL);
        mesh_draw(&mesh_figure_shell);
        scene_colour(COLOUR_FIGURE_TRIM);
        mesh_draw(&mesh_figure_trim);
        scene_colour(COLOUR_FIGURE_PULSE);
        for (const mesh *part : pulsing_parts)
            draw_pulsing_part(part, push);
    }
}
