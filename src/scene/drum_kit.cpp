// The drum kit section of the scene pass.
//
// Owns: drum_pieces.
// Depends on: the drum note table, note ages, placement_apply, the drum and
// cymbal meshes, demo_time, GL. Sets GL's current normal to zero (none).
// Threads: main thread, inside the scene pass.
#include "scene/drum_kit.h"
#include "scene/sections.h"

#include "scene/draw.h"
#include "scene/note_ages.h"
#include "scene/scene.h"

#include <GL/gl.h>

// A note that has not sounded is this many seconds old.
static const float NEVER_SOUNDED = 1000000.0f;

const drum_piece drum_pieces[DRUM_PIECE_COUNT] = {
    {43, &mesh_drum, vec3(14.197161f, 2.253962f, -12.231346f), 0, 1, false},     // tom
    {45, &mesh_drum, vec3(15.916267f, 2.832288f, -12.022618f), 0, 1, false},     // tom
    {48, &mesh_drum, vec3(17.536066f, 2.944023f, -13.035689f), 0, 1, false},     // tom
    {40, &mesh_drum, vec3(17.65812f, 1.636767f, -14.319019f), 0, 1, false},      // snare
    {52, &mesh_cymbal, vec3(15.418541f, 4.925963f, -11.27203f), 0, 1, false},    // china
    {49, &mesh_cymbal, vec3(18.512302f, 4.77395f, -12.949099f), 0, 1, false},    // crash
    {36, &mesh_drum, vec3(16.659061f, 1.292287f, -12.220177f), 45, 1.361814f, true},  // bass
};

float drum_flash(float age)
{
    float a = 5 * age;
    a = a < 0 ? 0 : (a > 1 ? 1 : a);
    return 1 - a;
}

void draw_drum_kit()
{
    // The drum and cymbal meshes have no normal array: every vertex takes the
    // current normal, which the zero normal marks as none, so that the scene
    // program lights them by their shape.
    glNormal3f(0, 0, 0);
    float ages[NOTE_AGE_COUNT];
    note_ages_fill(note_table_drums, demo_time, NEVER_SOUNDED, ages);
    for (const drum_piece &piece : drum_pieces) {
        float k = drum_flash(ages[piece.note]);
        glColor4f(1, 1 - 0.75f * k, 1 - 0.75f * k, 1);
        matrix_scope scope;
        placement place = {piece.position, piece.yaw, piece.rest_scale + 0.25f * k};
        placement_apply(&place);
        if (piece.on_side)
            glRotatef(-90, 1, 0, 0);
        mesh_draw(piece.shape);
    }
}
