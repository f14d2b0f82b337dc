// The meshes given by exact rules: the note ball (a unit sphere), the cymbal
// (a shallow cone) and the five piano key variants (bevelled boxes placed by
// hand, copied here verbatim).
//
// Depends on: build.h, finish.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"

#include <cmath>

namespace {

// A model of one closed part whose winding is given, not chosen.
model single_part(points positions, std::vector<triangle> triangles)
{
    model m;
    m.positions = std::move(positions);
    m.triangles = std::move(triangles);
    // The part starts at vertex 0 and triangle 0 and covers all of them, so the caller's triangle
    // indices are used with no offset.
    m.parts.push_back({0, uint32_t(m.positions.size()), 0, uint32_t(m.triangles.size()), true});
    return m;
}

// Note ball: ring k (1..15) at the polar angle 11.25 k degrees from +y,
// meridian j (1..32) at 11.25 j degrees; N is vertex 0 and S vertex 31.
uint32_t ball_vertex(int k, int j)
{
    // Meridians are stored as columns of 15 that snake. Odd j runs from ring 15 up to ring 1, and
    // even j runs from ring 1 down to ring 15. From j = 3 on, every index moves up one so that 31
    // is left for the south pole. For example, j = 1 gives 15..1, j = 2 gives 16..30, j = 3 gives
    // 32 (k = 15) to 46 (k = 1), and j = 32 ends at 481.
    int n = 1 + 15 * (j - 1) + (j >= 3 ? 1 : 0) + (j % 2 ? 15 - k : k - 1);
    return uint32_t(n);
}

}  // namespace

finished_mesh make_note_ball()
{
    const uint32_t north = 0, south = 31;
    // 482 is the two poles plus 15 rings of 32 meridians.
    points p(482);
    p[north] = {0, 1, 0};
    p[south] = {0, -1, 0};
    for (int k = 1; k <= 15; k++)
        for (int j = 1; j <= 32; j++) {
            double t = radians(11.25 * k), a = radians(11.25 * j);
            // Azimuth turns from +x toward -z. On ring 8, the equator, j = 8 gives z = -1 and j =
            // 24 gives z = +1.
            p[ball_vertex(k, j)] = {std::sin(t) * std::cos(a), std::cos(t), -std::sin(t) * std::sin(a)};
        }
    // Three equator values are stored one unit of the sixth decimal inside the sphere.
    p[ball_vertex(8, 32)].x = 0.999999;
    p[ball_vertex(8, 16)].x = -0.999999;
    p[ball_vertex(8, 24)].z = 0.999999;
    std::vector<triangle> t;
    // Each of the 32 strips joins meridian a to meridian b = a + 1, and strip 0 closes the seam
    // from 32 back to 1. A strip has two pole triangles and 14 quads split in two, 30 triangles in
    // all, so the ball has 960.
    for (int s = 0; s < 32; s++) {
        int a = s == 0 ? 32 : s, b = s + 1;
        auto v = [](int k, int j) { return ball_vertex(k, j); };
        // Both branches emit the same triangles with the same winding. Only the order differs:
        // even strips go from the south pole up, odd strips from the north pole down.
        if (s % 2 == 0) {
            t.push_back({v(15, a), south, v(15, b)});
            for (int k = 15; k >= 2; k--) {
                t.push_back({v(k - 1, a), v(k, a), v(k, b)});
                t.push_back({v(k - 1, a), v(k, b), v(k - 1, b)});
            }
            t.push_back({north, v(1, a), v(1, b)});
        } else {
            t.push_back({north, v(1, a), v(1, b)});
            for (int k = 1; k <= 14; k++) {
                t.push_back({v(k, a), v(k + 1, a), v(k + 1, b)});
                t.push_back({v(k, a), v(k + 1, b), v(k, b)});
            }
            t.push_back({v(15, a), south, v(15, b)});
        }
    }
    // The counts are 482 vertices and 960 triangles. The box is spanned by the equator points,
    // where low z -1 comes from j = 8, which was left unchanged. The first vertex is the north
    // pole, vertex 0.
    mesh_target target = {482, 960, {-0.999999, -1, -1}, {0.999999, 1, 0.999999}, {0, 1, 0}};
    return finish_mesh("note_ball", single_part(p, t), target, rounding::decimals);
}

finished_mesh make_cymbal()
{
    model m;
    part_builder b = begin_part(m);
    std::vector<loop> rings;
    const double height[3] = {0, 0.056667, 0.123333};
    for (int r = 0; r < 3; r++)
        rings.push_back(add_loop(b, ring_xz(0.01, height[r], 0, 0.86 * (3 - r) / 3, 30)));
    uint32_t apex = add_vertex(b, {0.01, 0.15, 0});
    // The apex sits above the top ring's centre, and the fan closes the tip from the top ring to
    // it.
    fill_fan(b, rings[2], apex);
    join_loops(b, rings[0], rings[1]);
    join_loops(b, rings[1], rings[2]);
    // The bottom ring is reversed so that the base is wound opposite to the order the ring's loop
    // runs in.
    fill_polygon(b, reversed(rings[0]));
    // The part is set by hand. Its 91 vertices are the three rings of 30 plus the apex, and the
    // fan, the two joins and the base must together come to 178 triangles.
    m.parts.push_back({0, 91, 0, 178, true});
    // The x extent reaches 0.855289 (0.86 times cos 6 degrees) either side of x 0.01, while z
    // reaches the full 0.86. The first vertex lies on the bottom ring at z -0.86.
    mesh_target target = {91, 178, {-0.845289, 0, -0.86}, {0.865289, 0.15, 0.86}, {0.01, 0, -0.86}};
    return finish_mesh("cymbal", m, target, rounding::decimals);
}

std::vector<finished_mesh> make_keys()
{
    // Vertex positions of the five variants: white a, b, c, black a, b.
    static const double table[24][5][3] = {
    /*  0 */ {{0.049953, -0.258, 0.042}, {0.049953, -0.258, 0.042}, {0.029954, -0.258, 0.042}, {0.029954, 0.022, 0.022}, {0.029954, 0.022, 0.042}},
    /*  1 */ {{0.081953, -0.258, 0.01}, {0.081953, -0.258, 0.01}, {0.061954, -0.258, 0.01}, {0.061954, 0.022, -0.01}, {0.061954, 0.022, 0.01}},
    /*  2 */ {{0.08195, -0.29, 0.042}, {0.08195, -0.29, 0.042}, {0.06195, -0.29, 0.042}, {0.06195, -0.01, 0.022}, {0.06195, -0.01, 0.042}},
    /*  3 */ {{0.661231, -0.258158, 0.01}, {0.661231, -0.258158, 0.01}, {0.641231, -0.258158, 0.01}, {0.501231, 0.021841, -0.01}, {0.501231, 0.021841, 0.01}},
    /*  4 */ {{0.693231, -0.258158, 0.042}, {0.693231, -0.258158, 0.042}, {0.673231, -0.258158, 0.042}, {0.533231, 0.021841, 0.022}, {0.533231, 0.021841, 0.042}},
    /*  5 */ {{0.65805, -0.29, 0.042}, {0.65805, -0.29, 0.042}, {0.63805, -0.29, 0.042}, {0.49805, -0.01, 0.022}, {0.49805, -0.01, 0.042}},
    /*  6 */ {{0.692719, -0.258476, 3.50281}, {0.692719, -0.258476, 3.58281}, {0.672719, -0.258476, 3.50281}, {0.532719, 0.021524, 2.18281}, {0.532719, 0.021524, 2.20281}},
    /*  7 */ {{0.660719, -0.258476, 3.53481}, {0.660719, -0.258476, 3.61481}, {0.640719, -0.258476, 3.53481}, {0.500719, 0.021524, 2.21481}, {0.500719, 0.021524, 2.23481}},
    /*  8 */ {{0.65805, -0.29, 3.498}, {0.65805, -0.29, 3.578}, {0.63805, -0.29, 3.498}, {0.49805, -0.01, 2.178}, {0.49805, -0.01, 2.198}},
    /*  9 */ {{0.08195, -0.29, 3.498}, {0.08195, -0.29, 3.578}, {0.06195, -0.29, 3.498}, {0.06195, -0.01, 2.178}, {0.06195, -0.01, 2.198}},
    /* 10 */ {{0.079813, -0.258437, 3.53481}, {0.079813, -0.258437, 3.61481}, {0.059813, -0.258437, 3.53481}, {0.059813, 0.021563, 2.21481}, {0.059813, 0.021563, 2.23481}},
    /* 11 */ {{0.047813, -0.258437, 3.50281}, {0.047813, -0.258437, 3.58281}, {0.027813, -0.258437, 3.50281}, {0.027813, 0.021563, 2.18281}, {0.027813, 0.021563, 2.20281}},
    /* 12 */ {{0.0496, 0.129386, 0.041967}, {0.0496, 0.159386, 0.041967}, {0.029601, 0.129386, 0.041967}, {0.109601, 0.439386, 0.021968}, {0.109601, 0.439386, 0.041967}},
    /* 13 */ {{0.08152, 0.163698, 0.041967}, {0.08152, 0.193698, 0.041967}, {0.06152, 0.163698, 0.041967}, {0.14152, 0.473698, 0.021968}, {0.14152, 0.473698, 0.041967}},
    /* 14 */ {{0.081913, 0.130313, 0.01}, {0.081913, 0.160313, 0.01}, {0.061913, 0.130313, 0.01}, {0.141913, 0.440313, -0.01}, {0.141913, 0.440313, 0.01}},
    /* 15 */ {{0.708084, 0.208579, 0.041987}, {0.708084, 0.258579, 0.041987}, {0.688084, 0.128579, 0.041987}, {0.448084, 0.538579, 0.021988}, {0.448084, 0.478579, 0.041987}},
    /* 16 */ {{0.736819, 0.17905, 0.041987}, {0.736819, 0.22905, 0.041987}, {0.716819, 0.09905, 0.041987}, {0.476819, 0.50905, 0.021988}, {0.476819, 0.44905, 0.041987}},
    /* 17 */ {{0.704903, 0.175846, 0.01}, {0.704903, 0.225846, 0.01}, {0.684903, 0.095846, 0.01}, {0.444903, 0.505846, -0.01}, {0.444903, 0.445846, 0.01}},
    /* 18 */ {{0.697136, 0.323093, 3.57196}, {0.697136, 0.248093, 3.72196}, {0.677136, 0.193093, 3.51196}, {0.437136, 0.528093, 2.00196}, {0.437136, 0.468093, 2.02196}},
    /* 19 */ {{0.691291, 0.26, 3.63814}, {0.691291, 0.22, 3.76814}, {0.671291, 0.13, 3.57814}, {0.431291, 0.5, 2.04814}, {0.431291, 0.44, 2.06814}},
    /* 20 */ {{0.761371, 0.258601, 3.56025}, {0.761371, 0.218601, 3.69025}, {0.741371, 0.128601, 3.50025}, {0.501371, 0.498601, 1.97025}, {0.501371, 0.438601, 1.99025}},
    /* 21 */ {{0.042396, 0.298614, 3.58803}, {0.042396, 0.278614, 3.71803}, {0.022396, 0.248614, 3.52803}, {0.102396, 0.558614, 1.99803}, {0.112396, 0.503614, 2.01803}},
    /* 22 */ {{0.012533, 0.267051, 3.58322}, {0.012533, 0.207051, 3.71322}, {-0.007467, 0.217051, 3.52322}, {0.072533, 0.487051, 1.99322}, {0.072533, 0.487051, 2.01322}},
    /* 23 */ {{0.044137, 0.268437, 3.61519}, {0.084137, 0.208437, 3.74519}, {0.024137, 0.218437, 3.55519}, {0.144137, 0.488437, 2.02519}, {0.144137, 0.488437, 2.04519}},
    };
    // The names follow the table's columns in order.
    static const char *names[5] = {"white_key_a", "white_key_b", "white_key_c", "black_key_a", "black_key_b"};
    std::vector<finished_mesh> keys;
    for (int k = 0; k < 5; k++) {
        points p;
        // Vertex i of variant k is row i, column k of the table. As a result, all five variants
        // share one vertex order and one triangle list.
        for (const auto &row : table)
            p.push_back({row[k][0], row[k][1], row[k][2]});
        // bevelled_box_triangles supplies the triangles for these 24 vertices, and the target
        // expects 44 of them.
        model m = single_part(p, bevelled_box_triangles());
        // Low, high and first all start at vertex 0, which stays the first vertex. The loop below
        // then widens low and high to the variant's own box.
        mesh_target target = {24, 44, p[0], p[0], p[0]};
        for (const dvec &q : p) {
            target.low = {std::min(target.low.x, q.x), std::min(target.low.y, q.y), std::min(target.low.z, q.z)};
            target.high = {std::max(target.high.x, q.x), std::max(target.high.y, q.y), std::max(target.high.z, q.z)};
        }
        // Each variant is finished separately under its own target, and the results come back in
        // column order.
        keys.push_back(finish_mesh(names[k], m, target, rounding::decimals));
    }
    return keys;
}
