// Triangle meshes: the record, drawing with client arrays, smooth normals, and
// the 20 compiled-in meshes.
//
// The meshes' positions and triangle lists are constant data, complete when
// the program is loaded (src/mesh_data/*.cpp, written by tools/meshgen); only
// `normals` ever changes, once, from null to its array.
//
// Owns: the mesh records and their generated normals.
// Depends on: vec3, OpenGL.
// Threads: main thread only; mesh_draw needs the window's GL context.
#pragma once

#include "vec3.h"

#include <cstdint>

struct mesh {
    const vec3 *positions;    // vertex_count positions, 12 bytes apart
    vec3 *normals;            // null until mesh_compute_normals, then vertex_count unit normals
    const uint16_t *indices;  // 3 x triangle_count, a plain triangle list, each below vertex_count
    uint32_t vertex_count;
    uint32_t triangle_count;
};

// Vertex (and, when present, normal) arrays, one glDrawElements of all
// 3 x triangle_count indices, both client arrays disabled afterwards; face
// culling off. Everything else comes from the caller's GL state.
void mesh_draw(const mesh *m);
// Smooth per-vertex normals: each the normalised sum of the unit normals of
// its triangles, in single precision, in triangle order. The array comes from
// the ordinary heap on the first call and is reused after. A triangle without
// area adds nothing, and a vertex whose sum is zero gets (0, 1, 0).
void mesh_compute_normals(mesh *m);

// The compiled-in meshes. Figure parts and scenery are modelled at 20 units
// per world unit, the others in world units; y is up.
extern mesh mesh_figure_shell, mesh_figure_trim;
extern mesh mesh_figure_pulse_centre, mesh_figure_pulse_right, mesh_figure_pulse_left;
extern mesh mesh_jumper_pink, mesh_jumper_white;
extern mesh mesh_scenery_main, mesh_scenery_ground, mesh_scenery_high, mesh_scenery_tall;
extern mesh mesh_white_key_a, mesh_white_key_b, mesh_white_key_c;
extern mesh mesh_black_key_a, mesh_black_key_b;
extern mesh mesh_note_ball, mesh_drum, mesh_cymbal, mesh_unused;
