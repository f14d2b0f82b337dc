// The scenery high in the sky: four small temples on floating islands (an
// eight-sided disc on a rock, four ten-sided columns, lintels, roof and
// ridge) and a few stones drifting near them, where the high camera shots of
// the first bars look across; one of them also floats over the great gate in
// the sky of the low shot that looks up past the great figure.
//
// Modelled in world units; written at 20 units per world unit.
//
// Depends on: build.h, finish.h, world.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"
#include "world.h"

#include <cstdio>

namespace {

const dvec low_corner = {-4.75468, 41.2765, -33.5925}, high_corner = {78.2085, 53.3975, 63.8135};
const double column_height = 4.5, roof_height = 1.9;

// A hexahedron from a footprint (four corners, counter-clockwise seen from
// above, in the island's frame) at two heights, each footprint scaled about
// the centre.
void add_block(model &m, dvec centre, double yaw, double half_x, double half_z, double y0, double y1,
              double bottom_scale = 1, double top_scale = 1)
{
    points corners;
    for (auto [y, s] : {std::pair{y0, bottom_scale}, {y1, top_scale}})
        for (auto [sx, sz] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}})
            corners.push_back(turn_y(centre + dvec{sx * half_x * s, 0, sz * half_z * s} + dvec{0, y, 0}, centre, yaw));
    add_hexahedron(m, corners);
}

// An island with its temple; `floor` is the height of the disc's top.
void add_island(model &m, dvec centre, double radius, double yaw, double floor)
{
    dvec c = {centre.x, 0, centre.z};
    // The rock under the disc, narrowing downward, and the disc.
    add_block(m, c, yaw, 0.6 * radius, 0.55 * radius, floor - 2.8, floor - 0.8, 0.45, 1);
    add_prism(m, ring_xz(c.x, floor - 1, c.z, radius * 0.88, 8, yaw + 22.5),
              ring_xz(c.x, floor, c.z, radius, 8, yaw + 22.5));
    double a = 0.5 * radius, top = floor + column_height;
    for (auto [sx, sz] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) {
        dvec p = turn_y(c + dvec{sx * a, 0, sz * a}, c, yaw);
        add_prism(m, ring_xz(p.x, floor, p.z, 0.42, 10), ring_xz(p.x, top, p.z, 0.42, 10));
    }
    for (int sz : {-1, 1}) {
        dvec p = turn_y(c + dvec{0, 0, sz * a}, c, yaw);
        add_block(m, p, yaw, a + 0.6, 0.5, top, top + 0.6);
    }
    add_block(m, c, yaw, a + 1.0, a + 1.0, top + 0.6, top + 1.0);
    add_block(m, c, yaw, a + 0.4, 0.3 * radius, top + 1.0, top + roof_height, 1, 0.35);
}

void add_stone(model &m, dvec low, dvec high)
{
    add_block(m, {(low.x + high.x) / 2, 0, (low.z + high.z) / 2}, 0, (high.x - low.x) / 2, (high.z - low.z) / 2, low.y,
              high.y);
}

}  // namespace

finished_mesh make_scenery_high()
{
    model m;
    // The first part: a stone east of the first island, tilted a little; its
    // south-east top corner is the first vertex and its east edge the
    // easternmost point of the sky.
    const dvec first = {77.919, 51.267, -24.3792};
    {
        double t = radians(10);
        dvec east = {0.2895, 0, 0.2895 / std::tan(t)}, west = dvec{-std::cos(t), 0, std::sin(t)} * 2.4;
        points corners;
        for (double y : {first.y - 0.9, first.y})
            for (dvec d : {dvec{0, 0, 0}, east, east + west, west})
                corners.push_back(dvec{first.x, y, first.z} + d);
        add_hexahedron(m, corners);
    }
    add_island(m, {66, 0, -19}, 5.5, 20, 46.4);
    add_island(m, {3, 0, -23.5}, 6.0, -10, 45.0);
    add_island(m, {3, 0, 38}, 6.2, 35, low_corner.y + 2.8);
    add_island(m, {42, 0, 55.5}, 5.8, 5, high_corner.y - column_height - roof_height);
    // Stones reaching the sky's other extents, and two more.
    add_stone(m, {22, 43.5, low_corner.z}, {24.5, 44.6, -31.8});
    add_stone(m, {low_corner.x, 42.2, 31}, {-2.9, 43.2, 33.2});
    add_stone(m, {38.5, 45.6, 61.9}, {40.6, 46.7, high_corner.z});
    add_stone(m, {58.5, 44.2, -25}, {60.1, 45.1, -23.2});
    add_stone(m, {11.5, 49.8, 45.0}, {13.0, 50.6, 46.6});
    add_stone(m, {50.5, 50.2, -30.0}, {51.8, 51.0, -28.6});
    require_clear_of_scene(m, "sky");
    return finish_scenery("scenery_high", m, 600, 1012, low_corner, high_corner, first, 0);
}
