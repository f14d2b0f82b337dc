// Triangle meshes: drawing with client arrays and smooth normals. The 20
// compiled-in records live in the generated src/mesh_data/*.cpp files.
//
// Owns: the normal arrays it allocates (held until the process ends).
// Depends on: vec3, OpenGL.
// Threads: main thread only; mesh_draw needs the window's GL context.
#include "mesh.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

void mesh_draw(const mesh *m)
{
    glVertexPointer(3, GL_FLOAT, sizeof(vec3), m->positions);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (m->normals) {
        glNormalPointer(GL_FLOAT, sizeof(vec3), m->normals);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, GLsizei(3 * m->triangle_count), GL_UNSIGNED_SHORT, m->indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

static bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void mesh_compute_normals(mesh *m)
{
    if (!m->normals) {
        m->normals = static_cast<vec3 *>(malloc(m->vertex_count * sizeof(vec3)));
        if (!m->normals)
            abort();
    }
    vec3 *normals = m->normals;
    for (uint32_t v = 0; v < m->vertex_count; v++)
        normals[v] = vec3(0, 0, 0);
    for (uint32_t t = 0; t < m->triangle_count; t++) {
        const uint16_t *corner = &m->indices[3 * t];
        vec3 a = m->positions[corner[0]], b = m->positions[corner[1]], c = m->positions[corner[2]];
        vec3 n = vec3_cross(b - a, c - a);
        // A triangle without area has no direction to give; leaving it out
        // keeps its corners' sums finite.
        if (!(vec3_length(n) > 0))
            continue;
        vec3 u = vec3_normalise(n);
        if (!finite(u))
            continue;
        normals[corner[0]] = normals[corner[0]] + u;
        normals[corner[1]] = normals[corner[1]] + u;
        normals[corner[2]] = normals[corner[2]] + u;
    }
    for (uint32_t v = 0; v < m->vertex_count; v++) {
        vec3 n = vec3_normalise(normals[v]);
        // A vertex whose faces cancel (or that has none) points up rather
        // than handing GL a NaN.
        normals[v] = finite(n) ? n : vec3(0, 1, 0);
    }
}
