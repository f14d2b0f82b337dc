// Smooth normals: the arithmetic, in single precision in its fixed order; the
// guard against triangles without area; and the normals of the compiled-in
// meshes.
#include "mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A mesh over caller-owned arrays.
struct fixture {
    std::vector<vec3> positions;
    std::vector<uint16_t> indices;
    mesh m{};

    fixture(std::vector<vec3> p, std::vector<uint16_t> i) : positions(std::move(p)), indices(std::move(i))
    {
        m = {positions.data(), nullptr, indices.data(), uint32_t(positions.size()), uint32_t(indices.size() / 3)};
    }
    ~fixture() { free(m.normals); }
};

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The normal each vertex should get: the normalised sum of the unit normals
// of its triangles, taken in triangle order, every step in float.
std::vector<vec3> expected_normals(const fixture &f)
{
    std::vector<vec3> sum(f.positions.size(), vec3(0, 0, 0));
    for (size_t t = 0; t < f.indices.size(); t += 3) {
        const vec3 &a = f.positions[f.indices[t]], &b = f.positions[f.indices[t + 1]],
                   &c = f.positions[f.indices[t + 2]];
        float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
        float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
        float nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
        float s = 1.0f / sqrtf((nx * nx + ny * ny) + nz * nz);
        for (size_t k = 0; k < 3; k++) {
            vec3 &v = sum[f.indices[t + k]];
            v = vec3(v.x + nx * s, v.y + ny * s, v.z + nz * s);
        }
    }
    for (vec3 &v : sum) {
        float s = 1.0f / sqrtf((v.x * v.x + v.y * v.y) + v.z * v.z);
        v = vec3(v.x * s, v.y * s, v.z * s);
    }
    return sum;
}

// An uneven tetrahedron with coordinates that round in float.
fixture tetrahedron()
{
    return fixture({vec3(0.1f, 0.2f, 0.3f), vec3(1.7f, -0.3f, 0.11f), vec3(0.33f, 1.9f, -0.7f), vec3(0.5f, 0.6f, 2.3f)},
                   {0, 2, 1, 0, 1, 3, 1, 2, 3, 0, 3, 2});
}

TEST(MeshNormals, FollowTheSinglePrecisionSumBitForBit)
{
    fixture f = tetrahedron();
    std::vector<vec3> want = expected_normals(f);
    mesh_compute_normals(&f.m);
    ASSERT_NE(f.m.normals, nullptr);
    for (size_t v = 0; v < want.size(); v++) {
        EXPECT_EQ(f.m.normals[v].x, want[v].x) << v;
        EXPECT_EQ(f.m.normals[v].y, want[v].y) << v;
        EXPECT_EQ(f.m.normals[v].z, want[v].z) << v;
    }
}

TEST(MeshNormals, SecondRunReusesTheArrayAndRepeatsTheValues)
{
    fixture f = tetrahedron();
    mesh_compute_normals(&f.m);
    vec3 *array = f.m.normals;
    std::vector<vec3> first(array, array + f.positions.size());
    mesh_compute_normals(&f.m);
    EXPECT_EQ(f.m.normals, array);
    EXPECT_EQ(memcmp(first.data(), array, first.size() * sizeof(vec3)), 0);
}

// A vertex shared by a large and a small triangle at right angles points
// halfway between them: faces are not weighted by their area.
TEST(MeshNormals, EveryTriangleCountsTheSame)
{
    fixture f({vec3(0, 0, 0), vec3(10, 0, 0), vec3(0, 10, 0), vec3(0, 0, 0.1f), vec3(0, 0.1f, 0)},
              {0, 1, 2, 0, 4, 3});
    mesh_compute_normals(&f.m);
    vec3 n = f.m.normals[0];
    EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(n.y, 0, 1e-6);
    EXPECT_NEAR(n.z, std::sqrt(0.5), 1e-6);
}

// A triangle without area gives no direction: its corners keep the normals
// of their other triangles, and a vertex with nothing else gets a fixed
// normal. No NaN reaches the array either way.
TEST(MeshNormals, TrianglesWithoutAreaAreLeftOut)
{
    // Vertices 0..2 form a proper triangle; 0, 1, 3 lie on one line; 4, 5, 6
    // are one point three times; 0, 7, 8 lie on one line too.
    fixture f({vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0), vec3(2, 0, 0), vec3(3, 3, 3), vec3(3, 3, 3),
               vec3(3, 3, 3), vec3(5, 0, 0), vec3(6, 0, 0)},
              {0, 1, 2, 0, 1, 3, 4, 5, 6, 0, 7, 8});
    mesh_compute_normals(&f.m);
    for (uint32_t v = 0; v < f.m.vertex_count; v++) {
        vec3 n = f.m.normals[v];
        EXPECT_TRUE(finite(n)) << v;
        EXPECT_NEAR(vec3_length(n), 1, 1e-6) << v;
    }
    for (uint32_t v : {0u, 1u, 2u}) {
        EXPECT_EQ(f.m.normals[v].z, 1) << v;
    }
    for (uint32_t v : {3u, 4u, 5u, 6u, 7u, 8u}) {
        EXPECT_EQ(f.m.normals[v].x, 0) << v;
        EXPECT_EQ(f.m.normals[v].y, 1) << v;
        EXPECT_EQ(f.m.normals[v].z, 0) << v;
    }
}

// Faces that cancel leave a zero sum, which gets the fixed normal too.
TEST(MeshNormals, CancellingFacesGiveTheFixedNormal)
{
    // One triangle twice, once each way round.
    fixture f({vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)}, {0, 1, 2, 0, 2, 1});
    mesh_compute_normals(&f.m);
    for (uint32_t v = 0; v < 3; v++) {
        EXPECT_EQ(f.m.normals[v].x, 0) << v;
        EXPECT_EQ(f.m.normals[v].y, 1) << v;
        EXPECT_EQ(f.m.normals[v].z, 0) << v;
    }
}

const mesh *const lit_meshes[] = {
    &mesh_note_ball,        &mesh_figure_shell,       &mesh_figure_trim,     &mesh_figure_pulse_centre,
    &mesh_figure_pulse_right, &mesh_figure_pulse_left, &mesh_black_key_a,     &mesh_black_key_b,
    &mesh_scenery_main,     &mesh_scenery_ground,     &mesh_scenery_high,    &mesh_white_key_a,
    &mesh_white_key_b,      &mesh_white_key_c,        &mesh_jumper_pink,     &mesh_jumper_white,
    &mesh_scenery_tall,     &mesh_unused,
};

// The compiled-in meshes get finite unit normals everywhere. (This test owns
// the normals it makes for the global records; they stay for the process.)
TEST(MeshNormals, CompiledMeshesGetUnitNormals)
{
    for (const mesh *c : lit_meshes) {
        mesh *m = const_cast<mesh *>(c);
        mesh_compute_normals(m);
        for (uint32_t v = 0; v < m->vertex_count; v++) {
            ASSERT_TRUE(finite(m->normals[v])) << m->vertex_count << " vertices, vertex " << v;
            ASSERT_NEAR(vec3_length(m->normals[v]), 1, 1e-6) << m->vertex_count << " vertices, vertex " << v;
        }
    }
}

TEST(MeshNormals, BothCopiesOfAPulsingPartAgree)
{
    for (mesh *m : {&mesh_figure_pulse_left, &mesh_figure_pulse_centre, &mesh_figure_pulse_right}) {
        mesh_compute_normals(m);
        uint32_t half = m->vertex_count / 2;
        for (uint32_t v = 0; v < half; v++) {
            EXPECT_NEAR(m->normals[v].x, m->normals[v + half].x, 1.2e-7);
            EXPECT_NEAR(m->normals[v].y, m->normals[v + half].y, 1.2e-7);
            EXPECT_NEAR(m->normals[v].z, m->normals[v + half].z, 1.2e-7);
        }
    }
}

TEST(MeshNormals, NoteBallNormalsPointAlongItsRadius)
{
    mesh_compute_normals(&mesh_note_ball);
    for (uint32_t v = 0; v < mesh_note_ball.vertex_count; v++) {
        vec3 p = mesh_note_ball.positions[v], n = mesh_note_ball.normals[v];
        EXPECT_NEAR(n.x, p.x, 0.021);
        EXPECT_NEAR(n.y, p.y, 0.021);
        EXPECT_NEAR(n.z, p.z, 0.021);
    }
}

}  // namespace
