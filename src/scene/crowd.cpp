// The crowd section of the scene pass.
//
// Owns: nothing.
// Depends on: the jumper note table, tempo (beat_pulse), the jumper meshes,
// the colour table, demo_time, GL.
// Threads: main thread, inside the scene pass.
#include "scene/crowd.h"
#include "scene/sections.h"

#include "mesh.h"
#include "scene/draw.h"
#include "scene/scene.h"
#include "scene/tempo.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>

static const float TWO_TO_MINUS_31 = 4.656613e-10f;
static const float PI = 3.1415927f;

float jumper_leap(float d)
{
    if (d < 0)
        return 0;
    if (d <= 1)
        return 5 * sinf(d * PI);
    return -4.371139e-07f;  // the curve's own float32 value at d = 1
}

jumper_pose jumper_place(const note_event &event, int r1, int r2, int r3, float now)
{
    float angle = ((float)r2 * TWO_TO_MINUS_31 * PI) * 2;
    float d = (now - event.time) * 3;
    float j = jumper_leap(d);
    float s, c;
    sincosf(angle, &s, &c);
    float radius = (float)r3 * TWO_TO_MINUS_31 * 20;
    jumper_pose pose;
    pose.translate = vec3(radius * s * 0.75f - 55.05901f,
                          (float)event.velocity * 0.0078125f * j - 0.321862f,
                          c * radius * 1.5f - 9.131501f);
    pose.facing = (float)r1 * TWO_TO_MINUS_31 * 360;
    return pose;
}

void draw_crowd()
{
    matrix_scope crowd;
    srand(0);
    float tilt = -10 * (1 - beat_pulse());
    for (const note_event *e = note_table_jumpers; e->channel >= 0; e++) {
        int r1 = rand();
        int r2 = rand();
        int r3 = rand();
        jumper_pose pose = jumper_place(*e, r1, r2, r3, demo_time);
        matrix_scope jumper;
        glTranslatef(pose.translate.x, pose.translate.y, pose.translate.z);
        glRotatef(pose.facing, 0, 1, 0);
        glRotatef(tilt, 1, 0, 0);
        glScalef(1.5f, 1.5f, 1.5f);
        scene_colour(COLOUR_JUMPER_PINK);
        mesh_draw(&mesh_jumper_pink);
        scene_colour(COLOUR_JUMPER_WHITE);
        mesh_draw(&mesh_jumper_white);
    }
}
