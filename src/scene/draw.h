// Small drawing helpers shared by the sections of the 3D scene pass.
//
// Owns: nothing.
// Depends on: OpenGL, tables (mesh_colour_table).
// Threads: main thread only, with the GL context current.
#pragma once

#include "scene/tables.h"

#include <GL/gl.h>

// Pushes the current matrix when made and pops it when it ends, on every way
// out of its block. Every matrix push of the scene goes through one.
struct matrix_scope {
    matrix_scope() { glPushMatrix(); }
    ~matrix_scope() { glPopMatrix(); }
    matrix_scope(const matrix_scope &) = delete;
    matrix_scope &operator=(const matrix_scope &) = delete;
};

// Sets the current colour to an entry of mesh_colour_table, opaque.
inline void scene_colour(colour_entry entry)
{
    const vec3 &c = mesh_colour_table[entry];
    glColor4f(c.x, c.y, c.z, 1.0f);
}

// Scenery and figures are modelled at 20 units to the world unit.
const float SCENE_MODEL_SCALE = 0.05f;
