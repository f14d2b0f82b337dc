// Triangle meshes: the record, drawing with client arrays, smooth normals, and
// the 20 compiled-in meshes.
//
// Owns: the mesh records and their generated normals.
// Depends on: vec3, OpenGL.
// Threads: main thread only.
#pragma once

#include "vec3.h"

#include <cstdint>

struct mesh {
    const vec3 *positions;
    vec3 *normals;  // null until mesh_compute_normals
    const uint16_t *indices;  // 3 x triangle_count, a plain triangle list
    uint32_t vertex_count;
    uint32_t triangle_count;
};

// Vertex (and, when present, normal) arrays, one glDrawElements, both client
// arrays disabled afterwards; face culling off.
void mesh_draw(const mesh *m);
// Smooth per-vertex normals; the array comes from the ordinary heap once.
void mesh_compute_normals(mesh *m);

extern mesh mesh_figure_shell, mesh_figure_trim;
extern mesh mesh_figure_pulse_centre, mesh_figure_pulse_right, mesh_figure_pulse_left;
extern mesh mesh_jumper_pink, mesh_jumper_white;
extern mesh mesh_scenery_main, mesh_scenery_ground, mesh_scenery_high, mesh_scenery_tall;
extern mesh mesh_white_key_a, mesh_white_key_b, mesh_white_key_c;
extern mesh mesh_black_key_a, mesh_black_key_b;
extern mesh mesh_note_ball, mesh_drum, mesh_cymbal, mesh_unused;
