// The 20 compiled-in meshes: counts, extents, first positions, the soundness
// of every triangle list, the parts each mesh is made of and their winding,
// and the meshes given by exact rules (note ball, cymbal, keys) against an
// evaluation of those rules written here afresh.
#include "mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <vector>

namespace {

// One expected row per compiled mesh. name becomes the test-name suffix; vertices and triangles
// are the exact counts; low and high are the per-axis minimum and maximum of all positions, and
// first is the position of vertex 0. All three are compared with EXPECT_EQ, so each float must
// compare equal, not merely be close.
struct catalogue_row {
    const char *name;
    const mesh *m;
    uint32_t vertices, triangles;
    float low[3], high[3], first[3];
};

// In catalogue order, mesh 0 to mesh 19.
const catalogue_row catalogue[20] = {
    {"figure_pulse_left", &mesh_figure_pulse_left, 336, 664, {-21.4955f, 60.5307f, -7.91849f},
     {-4.63647f, 76.2047f, 20.0609f}, {-16.8128f, 65.3472f, -7.5633f}},
    {"black_key_a", &mesh_black_key_a, 24, 44, {0.027813f, -0.01f, -0.01f}, {0.533231f, 0.558614f, 2.21481f},
     {0.029954f, 0.022f, 0.022f}},
    {"drum", &mesh_drum, 244, 468, {-0.91f, 0, -0.925996f}, {0.91f, 0.99f, 0.905996f}, {-0.01f, 0, -0.88f}},
    {"white_key_c", &mesh_white_key_c, 24, 44, {-0.007467f, -0.29f, 0.01f}, {0.741371f, 0.248614f, 3.57814f},
     {0.029954f, -0.258f, 0.042f}},
    {"figure_trim", &mesh_figure_trim, 136, 196, {-34.5931f, -33.25f, -42.3416f}, {32.4255f, 111.655f, 28.5775f},
     {-20.2569f, -2.05666f, -24.2967f}},
    {"scenery_main", &mesh_scenery_main, 8004, 14432, {-1383.43f, -8.72602f, -882.786f},
     {2220.8f, 975.504f, 1503.25f}, {-15.7133f, 34.9037f, -24.9499f}},
    {"cymbal", &mesh_cymbal, 91, 178, {-0.845289f, 0, -0.86f}, {0.865289f, 0.15f, 0.86f}, {0.01f, 0, -0.86f}},
    {"unused", &mesh_unused, 4584, 8404, {-81.5885f, -31.6206f, -59.9813f}, {67.6053f, 110.898f, 66.6457f},
     {13.29f, 0.619555f, -15.0122f}},
    {"jumper_pink", &mesh_jumper_pink, 394, 768, {-0.578262f, 0.0425f, -0.49125f}, {0.608263f, 2.16025f, 0.335215f},
     {-0.42515f, 0.167616f, -0.289987f}},
    {"scenery_tall", &mesh_scenery_tall, 3834, 7488, {1607.5f, 119.543f, -540.583f}, {2057.54f, 683.92f, 423.32f},
     {1656.56f, 296.733f, -486.419f}},
    {"jumper_white", &mesh_jumper_white, 234, 448, {-0.365f, 0.04888f, -0.49f}, {0.365f, 0.465021f, 0.678744f},
     {-0.008964f, 0.116199f, -0.480278f}},
    {"figure_pulse_centre", &mesh_figure_pulse_centre, 336, 664, {-20.7675f, 17.4256f, -6.55855f},
     {20.7675f, 59.5147f, 23.3155f}, {-9.23089f, 35.1792f, -5.59914f}},
    {"figure_shell", &mesh_figure_shell, 356, 394, {-34.0787f, -2.33014f, -41.1274f}, {31.6053f, 110.019f, 23.7363f},
     {-20.2569f, -2.05666f, -24.2967f}},
    {"scenery_high", &mesh_scenery_high, 600, 1012, {-95.0936f, 825.53f, -671.85f}, {1564.17f, 1067.95f, 1276.27f},
     {1558.38f, 1025.34f, -487.584f}},
    {"note_ball", &mesh_note_ball, 482, 960, {-0.999999f, -1, -1}, {0.999999f, 1, 0.999999f}, {0, 1, 0}},
    {"figure_pulse_right", &mesh_figure_pulse_right, 336, 664, {-1.97201f, 63.2179f, -8.9643f},
     {23.572f, 89.1591f, 19.7515f}, {5.123f, 73.0629f, -8.37426f}},
    {"white_key_b", &mesh_white_key_b, 24, 44, {0.012533f, -0.29f, 0.01f}, {0.761371f, 0.278614f, 3.76814f},
     {0.049953f, -0.258f, 0.042f}},
    {"scenery_ground", &mesh_scenery_ground, 3231, 6458, {-7529.02f, -113.12f, -6125.66f},
     {8405.74f, 136.924f, 6342.85f}, {-7452.63f, -36.0446f, -5631.14f}},
    {"white_key_a", &mesh_white_key_a, 24, 44, {0.012533f, -0.29f, 0.01f}, {0.761371f, 0.323093f, 3.63814f},
     {0.049953f, -0.258f, 0.042f}},
    {"black_key_b", &mesh_black_key_b, 24, 44, {0.027813f, -0.01f, 0.01f}, {0.533231f, 0.503614f, 2.23481f},
     {0.029954f, 0.022f, 0.042f}},
};

// A value-parameterised fixture: every TEST_P below runs once per catalogue row, and GetParam()
// hands that row to the test body.
class CompiledMesh : public testing::TestWithParam<catalogue_row> {};

// Names each instance after its row, e.g. Catalogue/CompiledMesh.TrianglesAreSound/drum. The names
// are letters and underscores only and are all different, as gtest needs.
std::string row_name(const testing::TestParamInfo<catalogue_row> &info) { return info.param.name; }

// Axis 0 is x and 1 is y; any other value gives z. v is not range-checked, so the caller keeps it
// below vertex_count.
float coordinate(const mesh *m, uint32_t v, int axis)
{
    const vec3 &p = m->positions[v];
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Triangle t's three vertex indices, read from indices at 3t, 3t+1 and 3t+2 in stored order.
// Winding matters to the callers, so the order is kept as is.
std::array<uint16_t, 3> corners(const mesh *m, uint32_t t)
{
    return {m->indices[3 * t], m->indices[3 * t + 1], m->indices[3 * t + 2]};
}

// A part: the triangles joined to each other by shared edges.
struct part_info {
    // Counted per part: distinct vertices it uses and triangles in it.
    uint32_t vertices = 0, triangles = 0;
    bool closed = true;  // every edge used once each way
    // Handles of a closed surface; left 0 for an open part.
    int genus = 0;
    double volume = 0;  // positive when wound counter-clockwise seen from outside
    // Start far outside any mesh, so the first member vertex sets both bounds.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    // The mean of the member vertices, built up as a sum of coordinate / vertex count.
    double centre[3] = {0, 0, 0};
    std::vector<uint16_t> members;  // its vertices
};

// Groups triangles with union-find: two triangles share a part when they share an undirected edge.
// Sharing only a corner vertex does not join them. Parts come out in the order of their root
// triangle's index, which std::map keeps.
std::vector<part_info> parts_of(const mesh *m)
{
    uint32_t n = m->triangle_count;
    std::vector<uint32_t> group(n);
    std::iota(group.begin(), group.end(), 0u);
    // Finds a triangle's group root. Each step points t at its grandparent (path halving), so
    // later lookups stay short on large meshes such as the scenery.
    auto root = [&](uint32_t t) {
        while (group[t] != t)
            t = group[t] = group[group[t]];
        return t;
    };
    // first_user holds the first triangle that used each undirected edge; every later user is
    // merged into that triangle's group. directed counts how often each ordered edge a→b occurs,
    // for the closed test.
    std::map<std::pair<uint16_t, uint16_t>, uint32_t> first_user;
    std::map<std::pair<uint16_t, uint16_t>, int> directed;
    for (uint32_t t = 0; t < n; t++) {
        auto c = corners(m, t);
        for (int e = 0; e < 3; e++) {
            uint16_t a = c[size_t(e)], b = c[size_t((e + 1) % 3)];
            directed[{a, b}]++;
            auto [it, fresh] = first_user.insert({std::minmax(a, b), t});
            if (!fresh)
                group[root(t)] = root(it->second);
        }
    }
    // Per-root tallies, filled in a second pass once every merge is done, so root(t) is final for
    // every triangle.
    std::map<uint32_t, part_info> parts;
    std::map<uint32_t, std::set<uint16_t>> vertices;
    std::map<uint32_t, std::set<std::pair<uint16_t, uint16_t>>> edges;
    for (uint32_t t = 0; t < n; t++) {
        part_info &p = parts[root(t)];
        auto c = corners(m, t);
        p.triangles++;
        for (int e = 0; e < 3; e++) {
            uint16_t a = c[size_t(e)], b = c[size_t((e + 1) % 3)];
            vertices[root(t)].insert(a);
            edges[root(t)].insert(std::minmax(a, b));
            // A part stays closed only if each of its edges runs once in each direction: a→b
            // exactly once and b→a exactly once. A border edge (no reverse), an edge shared by
            // three triangles, or two neighbours wound opposite ways each clear closed.
            if (directed[{a, b}] != 1 || directed.count({b, a}) == 0 || directed[{b, a}] != 1)
                p.closed = false;
        }
        // Adds the signed volume of the tetrahedron from the origin to this triangle, det(a, b, d)
        // / 6. E.g. (1,0,0), (0,1,0), (0,0,1) gives 1/6. Over a closed surface the origin cancels
        // out, leaving the enclosed volume. Its sign follows the winding.
        const vec3 &a = m->positions[c[0]], &b = m->positions[c[1]], &d = m->positions[c[2]];
        p.volume += (double(a.x) * (double(b.y) * d.z - double(b.z) * d.y) -
                     double(a.y) * (double(b.x) * d.z - double(b.z) * d.x) +
                     double(a.z) * (double(b.x) * d.y - double(b.y) * d.x)) / 6;
    }
    std::vector<part_info> out;
    for (auto &[r, p] : parts) {
        p.vertices = uint32_t(vertices[r].size());
        p.members.assign(vertices[r].begin(), vertices[r].end());
        // Euler characteristic V − E + F. A closed orientable surface has 2 − 2g, so g = (2 −
        // euler) / 2. A key box: 24 − 66 + 44 = 2, giving genus 0. A ring of 16 vertices, 48 edges
        // and 32 triangles: 0, giving genus 1.
        long euler = long(p.vertices) - long(edges[r].size()) + long(p.triangles);
        p.genus = p.closed ? int((2 - euler) / 2) : 0;  // handles, for closed parts
        for (uint16_t v : vertices[r])
            for (int a = 0; a < 3; a++) {
                float c = coordinate(m, v, a);
                p.low[a] = std::min(p.low[a], c);
                p.high[a] = std::max(p.high[a], c);
                // Dividing each term keeps the sum a mean with no division afterwards. It is
                // summed in double to limit rounding across hundreds of vertices.
                p.centre[a] += c / double(p.vertices);
            }
        out.push_back(p);
    }
    return out;
}

// Checks each mesh against its catalogue row. It also checks that no normals array is compiled in.
TEST_P(CompiledMesh, HasItsCountsExtentsAndFirstPosition)
{
    const catalogue_row &row = GetParam();
    const mesh *m = row.m;
    EXPECT_EQ(m->vertex_count, row.vertices);
    EXPECT_EQ(m->triangle_count, row.triangles);
    EXPECT_EQ(m->normals, nullptr);
    for (int a = 0; a < 3; a++) {
        // Min and max are seeded from vertex 0, then every vertex is scanned for this axis.
        float lo = coordinate(m, 0, a), hi = lo;
        for (uint32_t v = 0; v < m->vertex_count; v++)
            lo = std::min(lo, coordinate(m, v, a)), hi = std::max(hi, coordinate(m, v, a));
        EXPECT_EQ(lo, row.low[a]) << "axis " << a;
        EXPECT_EQ(hi, row.high[a]) << "axis " << a;
        EXPECT_EQ(coordinate(m, 0, a), row.first[a]) << "axis " << a;
    }
}

// Checks each triangle. Every index is below vertex_count; ASSERT ends the test here, before
// uses[i] would be indexed past its end. No vertex appears twice in one triangle. No vertex triple
// occurs twice, in any order or winding. The triangle has a usable face normal. Last, every vertex
// is used by some triangle.
TEST_P(CompiledMesh, TrianglesAreSound)
{
    const mesh *m = GetParam().m;
    std::vector<int> uses(m->vertex_count, 0);
    std::set<std::array<uint16_t, 3>> seen;
    for (uint32_t t = 0; t < m->triangle_count; t++) {
        auto c = corners(m, t);
        for (uint16_t i : c) {
            ASSERT_LT(i, m->vertex_count) << "triangle " << t;
            uses[i]++;
        }
        EXPECT_TRUE(c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) << "triangle " << t << " names a vertex twice";
        // Sorting makes {1,2,3} and {3,2,1} the same key, so a face stored twice with opposite
        // windings is also reported.
        auto sorted = c;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(seen.insert(sorted).second) << "triangle " << t << " occurs twice";
        // Degenerate: the face normal the program computes has no length.
        vec3 n = vec3_cross(m->positions[c[1]] - m->positions[c[0]], m->positions[c[2]] - m->positions[c[0]]);
        float length = vec3_length(n);
        // The reciprocal test also fails lengths so small that 1 / length overflows to infinity.
        // Normalising such a normal would give no finite direction.
        EXPECT_TRUE(length > 0 && std::isfinite(1 / length)) << "triangle " << t << " is degenerate";
    }
    for (uint32_t v = 0; v < m->vertex_count; v++)
        EXPECT_GT(uses[v], 0) << "vertex " << v << " is unused";
}

// Only closed parts are checked. An open part's summed volume depends on where the origin lies, so
// its sign says nothing about winding.
TEST_P(CompiledMesh, ClosedPartsAreWoundOutward)
{
    // Every closed part must enclose positive volume, that is, be wound counter-clockwise when
    // seen from outside.
    for (const part_info &p : parts_of(GetParam().m)) {
        if (p.closed) {
            EXPECT_GT(p.volume, 0) << "a closed part of " << p.vertices << " vertices";
        }
    }
}

// One instance of each TEST_P per catalogue entry, 20 in all, named by row_name.
INSTANTIATE_TEST_SUITE_P(Catalogue, CompiledMesh, testing::ValuesIn(catalogue), row_name);

TEST(CompiledMeshes, Totals)
{
    // The expected totals are the sums of the catalogue's 20 rows: 23318 vertices and 43418
    // triangles.
    uint32_t vertices = 0, triangles = 0;
    for (const catalogue_row &row : catalogue)
        vertices += row.m->vertex_count, triangles += row.m->triangle_count;
    EXPECT_EQ(vertices, 23318u);
    EXPECT_EQ(triangles, 43418u);
}

// The parts of each mesh, as (vertices, triangles, closed, genus) counted.
using signature = std::tuple<uint32_t, uint32_t, bool, int>;
// Counts parts by kind. Comparing these maps ignores the order parts_of returns them in.
std::map<signature, int> signatures(const std::vector<part_info> &parts)
{
    std::map<signature, int> s;
    for (const part_info &p : parts)
        s[{p.vertices, p.triangles, p.closed, p.genus}]++;
    return s;
}

// Covers 18 of the 20 meshes; the trim and the tall scenery have tests of their own below. E.g.
// the drum's 244 vertices and 468 triangles are one body of 180/356 plus four closed pieces of
// 16/28 each.
TEST(CompiledMeshes, PartsAreAsCatalogued)
{
    struct expected {
        const mesh *m;
        std::map<signature, int> parts;
    };
    const expected table[] = {
        {&mesh_black_key_a, {{{24, 44, true, 0}, 1}}},
        {&mesh_black_key_b, {{{24, 44, true, 0}, 1}}},
        {&mesh_white_key_a, {{{24, 44, true, 0}, 1}}},
        {&mesh_white_key_b, {{{24, 44, true, 0}, 1}}},
        {&mesh_white_key_c, {{{24, 44, true, 0}, 1}}},
        {&mesh_note_ball, {{{482, 960, true, 0}, 1}}},
        {&mesh_cymbal, {{{91, 178, true, 0}, 1}}},
        {&mesh_drum, {{{180, 356, true, 0}, 1}, {{16, 28, true, 0}, 4}}},
        {&mesh_figure_pulse_left, {{{168, 332, true, 0}, 2}}},
        {&mesh_figure_pulse_centre, {{{168, 332, true, 0}, 2}}},
        {&mesh_figure_pulse_right, {{{168, 332, true, 0}, 2}}},
        {&mesh_figure_shell, {{{288, 324, false, 0}, 1}, {{68, 70, false, 0}, 1}}},
        {&mesh_jumper_pink, {{{98, 192, true, 0}, 1}, {{122, 240, true, 0}, 2}, {{26, 48, true, 0}, 2}}},
        {&mesh_jumper_white, {{{98, 192, true, 0}, 1}, {{42, 80, true, 0}, 2}, {{26, 48, true, 0}, 2}}},
        {&mesh_scenery_main, {{{20, 36, true, 0}, 358}, {{24, 44, true, 0}, 26}, {{22, 40, true, 0}, 10}}},
        {&mesh_scenery_high, {{{8, 12, true, 0}, 27}, {{20, 36, true, 0}, 16}, {{16, 28, true, 0}, 4}}},
        {&mesh_scenery_ground, {{{3231, 6458, true, 0}, 1}}},
        {&mesh_unused, {{{24, 44, true, 0}, 191}}},
    };
    for (const expected &e : table) {
        // On a mismatch, EXPECT_EQ prints both whole maps, showing which kinds of part differ.
        std::map<signature, int> got = signatures(parts_of(e.m));
        EXPECT_EQ(got, e.parts) << "mesh with " << e.m->vertex_count << " vertices";
    }
}

// The trim: a base piece, four upright strips, four pieces at the top (all
// open surfaces) and four blocks below.
TEST(CompiledMeshes, TrimPartsStandWhereTheFigureNeedsThem)
{
    // Each part is put in the first class it fits, tried in order. The 8-vertex strips (open) and
    // blocks (12 triangles, exact y range) are told apart by those tests. The counts add up to all
    // 136 vertices: 20 + 4·8 + 4·13 + 4·8.
    int base = 0, strips = 0, tops = 0, blocks = 0;
    for (const part_info &p : parts_of(&mesh_figure_trim)) {
        // Strips: lowest point within half a unit of y = −2, top between 97 and 110.
        if (p.vertices == 20 && !p.closed && p.low[1] >= -12.85f && p.high[1] <= 3.65f)
            base++;
        else if (p.vertices == 8 && !p.closed && std::fabs(p.low[1] + 2) < 0.5f && p.high[1] >= 97 &&
                 p.high[1] <= 110)
            strips++;
        else if (p.vertices == 13 && !p.closed && p.low[1] >= 88 && p.high[1] <= 112)
            tops++;
        else if (p.vertices == 8 && p.triangles == 12 && p.low[1] == -33.25f && p.high[1] == -4.25f)
            blocks++;
        else
            ADD_FAILURE() << "unexpected trim part of " << p.vertices << " vertices at y " << p.low[1] << " .. "
                          << p.high[1];
    }
    EXPECT_EQ(base, 1);
    EXPECT_EQ(strips, 4);
    EXPECT_EQ(tops, 4);
    EXPECT_EQ(blocks, 4);
}

// Only the 68-vertex part is checked. PartsAreAsCatalogued requires exactly one such part in the
// shell.
TEST(CompiledMeshes, ShellPieceSitsAtTheLeftEye)
{
    for (const part_info &p : parts_of(&mesh_figure_shell))
        if (p.vertices == 68) {
            EXPECT_NEAR(p.low[0], -20, 1.0);
            EXPECT_NEAR(p.high[0], -6, 1.0);
            EXPECT_NEAR(p.low[1], 59, 1.5);
            EXPECT_NEAR(p.high[1], 75, 1.5);
        }
}

// Whether the segment from `from` to `to` crosses a triangle of m.
bool segment_hits(const mesh *m, const double from[3], const double to[3])
{
    auto sub = [](const double a[3], const double b[3], double out[3]) {
        for (int k = 0; k < 3; k++)
            out[k] = a[k] - b[k];
    };
    auto cross = [](const double a[3], const double b[3], double out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // d runs from `from` to `to`, so along = 0 is `from` and along = 1 is `to`.
    double d[3];
    sub(to, from, d);
    for (uint32_t t = 0; t < m->triangle_count; t++) {
        double p[3][3];
        for (int c = 0; c < 3; c++) {
            const vec3 &v = m->positions[m->indices[3 * t + uint32_t(c)]];
            p[c][0] = v.x, p[c][1] = v.y, p[c][2] = v.z;
        }
        double e1[3], e2[3], h[3], s[3], q[3];
        sub(p[1], p[0], e1);
        sub(p[2], p[0], e2);
        cross(d, e2, h);
        // a is the determinant of the system. Near zero, the segment runs parallel to the
        // triangle's plane, and that triangle is skipped.
        double a = dot(e1, h);
        if (std::fabs(a) < 1e-12)
            continue;
        sub(from, p[0], s);
        // u and v are barycentric weights of the crossing point on edges e1 and e2; along is how
        // far along the segment it lies.
        double u = dot(s, h) / a;
        cross(s, e1, q);
        double v = dot(d, q) / a, along = dot(e2, q) / a;
        // Points on a triangle's edges count as hits (≥ and ≤), so a line passing exactly between
        // two adjoining bands is still stopped. The endpoints themselves are excluded.
        if (u >= 0 && v >= 0 && u + v <= 1 && along > 0 && along < 1)
            return true;
    }
    return false;
}

// Seen from any side, level or from 35 degrees above or below, the shell
// hides the inside of the body: no line of sight passes between its bands
// (the sky and the sand would show through in close-ups).
TEST(CompiledMeshes, ShellHidesTheInsideOfTheBody)
{
    // Every ray ends at a point on this vertical axis and starts 80 units away.
    const double axis_x = -1.2367, axis_z = -8;  // inside the body at every height
    // Counts every open line of sight. Only the first five get their own failure message.
    int open = 0;
    for (double elevation : {-35.0, 0.0, 35.0})
        // Looking up from lower than this would see in through the open bottom.
        for (double y = elevation > 0 ? 30 : 5; y <= 100; y += 0.5)
            for (int azimuth = 0; azimuth < 360; azimuth += 5) {
                // Degrees to radians for the elevation and the azimuth, which steps by 5 degrees.
                double e = elevation * M_PI / 180, a = azimuth * M_PI / 180;
                const double inside[3] = {axis_x, y, axis_z};
                // For a positive elevation the outside point lies below the inside one, since y −
                // 80·sin(e) < y. At 35 degrees it is about 45.9 lower and 65.5 away horizontally.
                // So looking up from below is why those heights start at 30.
                const double outside[3] = {axis_x + 80 * std::cos(e) * std::sin(a), y - 80 * std::sin(e),
                                           axis_z + 80 * std::cos(e) * std::cos(a)};
                if (!segment_hits(&mesh_figure_shell, outside, inside) && open++ < 5)
                    ADD_FAILURE() << "a line of sight at elevation " << elevation << ", azimuth " << azimuth
                                  << " reaches the inside at y " << y;
            }
    EXPECT_EQ(open, 0);
}

// Parts are told apart by vertex count. For the pink jumper, the two 122-vertex ears reach
// different heights (about 1.97 and 2.16); either is accepted.
TEST(CompiledMeshes, JumperPartsAreWhereTheyBelong)
{
    for (const part_info &p : parts_of(&mesh_jumper_pink)) {
        if (p.vertices == 98) {  // the body
            EXPECT_NEAR(p.low[1], 0.04, 0.01);
            EXPECT_NEAR(p.high[1], 0.92, 0.01);
        } else if (p.vertices == 122) {  // an ear, standing on top of the body
            EXPECT_NEAR(p.low[1], 0.74, 0.03);
            EXPECT_TRUE(std::fabs(p.high[1] - 1.97f) < 0.03f || std::fabs(p.high[1] - 2.16f) < 0.01f) << p.high[1];
        } else {  // a small part in front
            EXPECT_LT(p.centre[2], 0);
        }
    }
    for (const part_info &p : parts_of(&mesh_jumper_white)) {
        if (p.vertices == 98) {
            EXPECT_GT(p.centre[2], 0);  // behind
        } else if (p.vertices == 42) {
            EXPECT_LT(p.centre[2], 0);
            EXPECT_NEAR(p.low[1], 0.36, 0.01);
            EXPECT_NEAR(p.high[1], 0.45, 0.02);
        } else {
            EXPECT_LT(p.centre[2], 0);
            EXPECT_LT(p.high[1], 0.25);  // low down
        }
    }
}

// 83 closed parts whose handles total 38: cubes of genus 0 down to 8 vertices, and rings of genus
// 1 up to 96 vertices.
TEST(CompiledMeshes, TallSceneryIsMadeOfRingsAndFrames)
{
    std::vector<part_info> parts = parts_of(&mesh_scenery_tall);
    EXPECT_EQ(parts.size(), 83u);
    int handles = 0;
    // smallest starts above any possible vertex count, so the first part sets it.
    uint32_t smallest = 1u << 30, largest = 0;
    for (const part_info &p : parts) {
        EXPECT_TRUE(p.closed);
        handles += p.genus;
        smallest = std::min(smallest, p.vertices);
        largest = std::max(largest, p.vertices);
    }
    EXPECT_EQ(handles, 38);
    EXPECT_EQ(smallest, 8u);
    EXPECT_EQ(largest, 96u);
}

// The fortress's towers, found as the tubes of their storeys: parts whose
// vertices lie at two heights and two distances from the middle of their
// extents. A tower's own parts (storeys and crown) are centred on its axis.
struct tower {
    // The tower's axis: the middle of the x and z extents of the first tube found there.
    double x, z;
    float hollow;        // the tubes' inner radius
    float foot, top;     // its lowest point and the top of its crown
    std::vector<size_t> own;  // indices of its parts
};

// Horizontal distance from the vertical axis at (x, z); y is ignored.
double axis_distance(const vec3 &p, double x, double z) { return std::hypot(p.x - x, p.z - z); }

// A part counts as a storey tube only if it is one ring (genus 1), has vertices at exactly two
// heights, and has radii that fall into two clusters. Tubes whose axes lie within 1 unit of each
// other become one tower. Then every part centred within 1 unit of that axis, tubes and crown
// alike, is listed as the tower's own, and top is raised to the highest of them.
std::vector<tower> towers_of(const mesh *m, const std::vector<part_info> &parts)
{
    std::vector<tower> towers;
    for (const part_info &p : parts) {
        double x = (double(p.low[0]) + p.high[0]) / 2, z = (double(p.low[2]) + p.high[2]) / 2;
        std::set<float> heights;
        std::vector<double> radii;
        for (uint16_t v : p.members) {
            heights.insert(m->positions[v].y);
            radii.push_back(axis_distance(m->positions[v], x, z));
        }
        std::sort(radii.begin(), radii.end());
        // The number of clusters after sorting: each gap larger than 0.5 starts a new one. E.g.
        // radii 44, 44, 64, 64 give 2.
        size_t distinct = 1;  // radii more than half a unit apart
        for (size_t i = 1; i < radii.size(); i++)
            distinct += radii[i] - radii[i - 1] > 0.5;
        if (p.genus != 1 || heights.size() != 2 || distinct != 2)
            continue;
        auto same = [&](const tower &t) { return std::hypot(t.x - x, t.z - z) < 1; };
        auto found = std::find_if(towers.begin(), towers.end(), same);
        if (found == towers.end())
            found = towers.insert(towers.end(), {x, z, float(radii.front()), p.low[1], p.high[1], {}});
        found->foot = std::min(found->foot, p.low[1]);
    }
    for (tower &t : towers)
        for (size_t i = 0; i < parts.size(); i++) {
            double x = (double(parts[i].low[0]) + parts[i].high[0]) / 2;
            double z = (double(parts[i].low[2]) + parts[i].high[2]) / 2;
            if (std::hypot(t.x - x, t.z - z) < 1) {
                t.own.push_back(i);
                t.top = std::max(t.top, parts[i].high[1]);
            }
        }
    return towers;
}

// The shots look down into the hollow towers: nothing else (a wall, a bridge,
// a merlon) may stand in a tower's hollow, from its foot up into the open sky.
TEST(CompiledMeshes, NoWallReachesIntoATowersHollow)
{
    const mesh *m = &mesh_scenery_tall;
    std::vector<part_info> parts = parts_of(m);
    std::vector<tower> towers = towers_of(m, parts);
    // Exactly four towers are expected. The loop below relies on each having its own parts listed.
    ASSERT_EQ(towers.size(), 4u);
    for (const tower &t : towers) {
        EXPECT_NEAR(t.hollow, 44.0f, 0.01f);  // 2.2 world units
        for (size_t i = 0; i < parts.size(); i++) {
            // The tower's own storeys and crown stand on its axis by construction, so they are
            // skipped.
            if (std::count(t.own.begin(), t.own.end(), i))
                continue;
            for (uint16_t v : parts[i].members) {
                const vec3 &p = m->positions[v];
                // A vertex below the foot may lie under the hollow; from the foot up, none may be
                // nearer the axis than the inner radius.
                EXPECT_FALSE(p.y >= t.foot && axis_distance(p, t.x, t.z) < t.hollow)
                    << "vertex " << v << " (" << p.x << ", " << p.y << ", " << p.z << ") lies "
                    << axis_distance(p, t.x, t.z) << " from the axis of the tower at " << t.x << ", " << t.z;
            }
        }
    }
}

// Every tower rises over whatever joins it (reaches within its outer radius):
// the walls and their merlons end below its crown, not through it.
TEST(CompiledMeshes, EveryTowerRisesOverTheWallsJoiningIt)
{
    const mesh *m = &mesh_scenery_tall;
    std::vector<part_info> parts = parts_of(m);
    for (const tower &t : towers_of(m, parts)) {
        // Inner radius plus one wall thickness of 20 mesh units.
        float outer = t.hollow + 20;  // its wall is a world unit thick
        for (size_t i = 0; i < parts.size(); i++) {
            if (std::count(t.own.begin(), t.own.end(), i))
                continue;
            // A part joins the tower if any one of its vertices reaches inside the outer radius.
            bool joins = std::any_of(parts[i].members.begin(), parts[i].members.end(),
                                     [&](uint16_t v) { return axis_distance(m->positions[v], t.x, t.z) < outer; });
            if (joins) {
                // Strictly below: a wall level with the crown's top also fails.
                EXPECT_LT(parts[i].high[1], t.top) << "a part joining the tower at " << t.x << ", " << t.z;
            }
        }
    }
}

// Each pulsing figure part holds every position twice, once in each of its
// two copies, wound the same way.
TEST(CompiledMeshes, PulsingPartsAreTwoCoincidentCopies)
{
    // Each mesh's second half repeats the first. Vertex v + half sits at the same position as v.
    // Every position occurs exactly twice. Triangle t + half_triangles uses triangle t's indices
    // plus half, in the same order. E.g. 336 vertices and 664 triangles split into 168 and 332,
    // matching the two parts listed for these meshes.
    for (const mesh *m : {&mesh_figure_pulse_left, &mesh_figure_pulse_centre, &mesh_figure_pulse_right}) {
        uint32_t half = m->vertex_count / 2, half_triangles = m->triangle_count / 2;
        for (uint32_t v = 0; v < half; v++) {
            EXPECT_EQ(m->positions[v].x, m->positions[v + half].x);
            EXPECT_EQ(m->positions[v].y, m->positions[v + half].y);
            EXPECT_EQ(m->positions[v].z, m->positions[v + half].z);
        }
        std::map<std::tuple<float, float, float>, int> count;
        for (uint32_t v = 0; v < m->vertex_count; v++)
            count[{m->positions[v].x, m->positions[v].y, m->positions[v].z}]++;
        for (const auto &[position, n] : count)
            EXPECT_EQ(n, 2);
        for (uint32_t t = 0; t < half_triangles; t++)
            for (int c = 0; c < 3; c++)
                EXPECT_EQ(m->indices[3 * (t + half_triangles) + uint32_t(c)], m->indices[3 * t + uint32_t(c)] + half);
    }
}

// The note ball's rule, evaluated afresh: ring k at 11.25 k degrees from the
// north pole, meridian j at 11.25 j degrees; N is vertex 0, S vertex 31.
uint16_t ball_number(int k, int j) { return uint16_t(1 + 15 * (j - 1) + (j >= 3) + (j % 2 ? 15 - k : k - 1)); }

TEST(NoteBall, FollowsItsRule)
{
    const mesh *m = &mesh_note_ball;
    // Vertex 31 is the south pole, which ball_number skips: meridian 2 ends at 30 and meridian 3
    // starts at 32.
    EXPECT_EQ(m->positions[31].x, 0);
    EXPECT_EQ(m->positions[31].y, -1);
    EXPECT_EQ(m->positions[31].z, 0);
    // Ring k has polar angle t from the north pole and meridian j has azimuth p. The expected
    // position is (sin t cos p, cos t, −sin t sin p).
    for (int k = 1; k <= 15; k++)
        for (int j = 1; j <= 32; j++) {
            double t = k * 11.25 * M_PI / 180, p = j * 11.25 * M_PI / 180;
            const vec3 &v = m->positions[ball_number(k, j)];
            EXPECT_NEAR(v.x, std::sin(t) * std::cos(p), 0.0000017) << k << " " << j;
            EXPECT_NEAR(v.y, std::cos(t), 0.0000017) << k << " " << j;
            EXPECT_NEAR(v.z, -std::sin(t) * std::sin(p), 0.0000017) << k << " " << j;
        }
    std::vector<std::array<uint16_t, 3>> want;
    auto v = ball_number;
    const uint16_t north = 0, south = 31;
    // Strip s lies between meridians a and b. For s = 0, a wraps to meridian 32, which sits at 360
    // degrees, the same as 0. Each strip holds a cap at each pole and two triangles per ring gap:
    // 32 · (2 + 2·14) = 960.
    for (int s = 0; s < 32; s++) {
        int a = s == 0 ? 32 : s, b = s + 1;
        // Even strips are listed from the south pole up and odd strips from the north pole down,
        // each with its own split of the quads into two triangles.
        if (s % 2 == 0) {
            want.push_back({v(15, a), south, v(15, b)});
            for (int k = 15; k >= 2; k--) {
                want.push_back({v(k - 1, a), v(k, a), v(k, b)});
                want.push_back({v(k - 1, a), v(k, b), v(k - 1, b)});
            }
            want.push_back({north, v(1, a), v(1, b)});
        } else {
            want.push_back({north, v(1, a), v(1, b)});
            for (int k = 1; k <= 14; k++) {
                want.push_back({v(k, a), v(k + 1, a), v(k + 1, b)});
                want.push_back({v(k, a), v(k + 1, b), v(k, b)});
            }
            want.push_back({v(15, a), south, v(15, b)});
        }
    }
    // The rule must give exactly as many triangles as the mesh stores before they are compared one
    // by one.
    ASSERT_EQ(want.size(), m->triangle_count);
    for (uint32_t t = 0; t < m->triangle_count; t++)
        EXPECT_EQ(corners(m, t), want[t]) << "triangle " << t;
    // The rule traced for s = 0: a = 32, b = 1. v(15, 32) = 1 + 465 + 1 + 14 = 481, then the south
    // pole 31, then v(15, 1) = 1.
    EXPECT_EQ(corners(m, 0), (std::array<uint16_t, 3>{481, 31, 1}));
}

TEST(Cymbal, FollowsItsRule)
{
    const mesh *m = &mesh_cymbal;
    // Three rings of 30 vertices, at the full radius, two thirds of it and one third of it, each
    // higher than the last. Vertex 90 is the apex above them.
    const double radius[3] = {0.86, 0.86 * 2 / 3, 0.86 / 3}, height[3] = {0, 0.056667, 0.123333};
    for (int r = 0; r < 3; r++)
        for (int i = 0; i < 30; i++) {
            double a = 12 * i * M_PI / 180;
            // Ring r takes vertices 30r to 30r + 29, at 12-degree steps. The x values are offset
            // by 0.01, like the apex.
            const vec3 &v = m->positions[30 * r + i];
            // Six decimals, at most one unit of the sixth decimal off the rule.
            EXPECT_NEAR(v.x, 0.01 - radius[r] * std::sin(a), 0.0000015);
            EXPECT_NEAR(v.y, height[r], 0.0000015);
            EXPECT_NEAR(v.z, -radius[r] * std::cos(a), 0.0000015);
        }
    EXPECT_EQ(m->positions[90].x, 0.01f);
    EXPECT_EQ(m->positions[90].y, 0.15f);
    EXPECT_EQ(m->positions[90].z, 0);
    // The first 30 triangles fan from the inner ring (vertices 60 to 89) to the apex. The modulo
    // closes the fan: triangle 29 is {89, 60, 90}.
    for (uint16_t i = 0; i < 30; i++)
        EXPECT_EQ(corners(m, i), (std::array<uint16_t, 3>{uint16_t(60 + i), uint16_t(60 + (i + 1) % 30), 90}));
}

// The first eight triangles of each key take fresh vertex triples in order, 0-1-2 up to 21-22-23.
// That covers all 24 vertices, so the remaining 36 triangles only reuse them.
TEST(PianoKeys, CornerTrianglesComeFirst)
{
    for (const mesh *m : {&mesh_white_key_a, &mesh_white_key_b, &mesh_white_key_c, &mesh_black_key_a,
                          &mesh_black_key_b})
        for (uint16_t c = 0; c < 8; c++)
            EXPECT_EQ(corners(m, c), (std::array<uint16_t, 3>{uint16_t(3 * c), uint16_t(3 * c + 1), uint16_t(3 * c + 2)}));
}

// A few values of the keys' hand-placed corners, the ones no extent shows.
TEST(PianoKeys, HandPlacedCorners)
{
    // Exact float equality with the literals, so these constants must be kept to the digit.
    EXPECT_EQ(mesh_white_key_b.positions[23].x, 0.084137f);
    EXPECT_EQ(mesh_white_key_c.positions[16].y, 0.09905f);
    EXPECT_EQ(mesh_black_key_a.positions[21].z, 1.99803f);
    EXPECT_EQ(mesh_black_key_b.positions[21].x, 0.112396f);
    EXPECT_EQ(mesh_white_key_a.positions[13].y, 0.163698f);
}

}  // namespace
