// The tall scenery: a fortress on its hill east of the piano. Four hollow
// round towers of three storeys with a ring on top (the north ones lower),
// arcaded walls on the west and east, a gate and a high bridge on the south
// (the camera flies in under it), a plain north wall with a round window, a
// cloister of pillars inside, the rims and kerb of the courtyard's fountain,
// and merlons along the walls. Towers, rings and arcades are ring- and
// frame-shaped: 38 holes in all.
//
// Modelled in world units; written at 20 units per world unit.
//
// Depends on: build.h, finish.h, world.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"
#include "world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const double base = fortress_low.y, top = fortress_high.y;
const double tower_radius = 3.2, tower_wall = 1.0;
// The north towers end this much lower than the south ones.
const double north_crown = 7.0;
// What reaches into a tower ends in its wall at least this far from the axis,
// clear of the hollow (radius 2.2) that the shots look down into.
const double hollow_clearance = 2.3;
const dvec first = {82.828, 14.83665, -24.32095};

// The first vertex lies on the inner top edge of the south-west tower's first
// storey, so that tower stands a little inside the corner.
dvec south_west_tower()
{
    double a = radians(45);
    return first - dvec{-std::sin(a), 0, -std::cos(a)} * (tower_radius - tower_wall);
}

void add_tube(model &m, dvec centre, double y0, double y1)
{
    double outer = tower_radius, inner = tower_radius - tower_wall;
    add_revolved_ring(m, {{inner, y0}, {outer, y0}, {outer, y1}, {inner, y1}}, {centre.x, 0, centre.z}, 24);
}

// A torus: a circle of `around` points swept round `segments` times.
void add_torus(model &m, dvec centre, double major, double minor, int segments = 16, int around = 6)
{
    std::vector<profile_point> circle;
    for (int i = 0; i < around; i++) {
        double a = radians(90 + 360.0 * i / around);
        circle.push_back({major + minor * std::cos(a), minor * std::sin(a)});
    }
    add_revolved_ring(m, circle, centre, segments);
}

// Built top first: the shots look down on the towers, so the storeys below,
// drawn later, fail the depth test where the upper ones hide them. The top
// storey ends `crown` below the fortress's top (0 for a full storey).
void add_tower(model &m, dvec centre, double crown = 0)
{
    add_torus(m, {centre.x, top - crown - 0.6, centre.z}, 2.6, 0.6);
    add_tube(m, centre, 24.4, 33.0 - crown);
    add_tube(m, centre, 15.2, 24.0);
    add_tube(m, centre, base, first.y);
}

// How far from a tower's axis, along a wall whose nearest face passes
// `across` from the axis, the wall's end face stays clear of the hollow.
double clear_of_hollow(double across) { return std::sqrt(hollow_clearance * hollow_clearance - across * across); }

// How far from an axis at `axis` the nearer face of a wall `half` thick each
// side of `middle` passes (0 when the wall runs through the axis).
double nearest_face(double middle, double half, double axis) { return std::max(std::fabs(middle - axis) - half, 0.0); }

// An arcaded wall along z at x from one tower to another, two storeys: four
// arches below, three windows above, merlons on top. The merlons end below
// the north towers' crowns, so that every tower rises over the walls.
void add_side_wall(model &m, double x, dvec south_tower, dvec north_tower)
{
    double z0 = south_tower.z + clear_of_hollow(nearest_face(x, 1.2, south_tower.x));
    double z1 = north_tower.z - clear_of_hollow(nearest_face(x, 1.2, north_tower.x));
    double length = z1 - z0;
    auto row = [&](int count, double width) {
        std::vector<slab_hole> holes;
        double pier = (length - count * width) / (count + 1);
        for (int i = 0; i < count; i++)
            holes.push_back({pier + i * (width + pier), pier + i * (width + pier) + width});
        return holes;
    };
    add_slab(m, {x, base, z0}, {0, 0, 1}, {0, 1, 0}, length, 17.0 - base, 2.4, row(4, 4.4), 1.5, 8.6);
    add_slab(m, {x, 17.0, z0}, {0, 0, 1}, {0, 1, 0}, length, 8.4, 2.2, row(3, 4.0), 2.2, 7.0);
    for (int i = 0; i < 8; i++) {
        double z = z0 + 1.6 + i * (length - 3.2) / 7;
        add_box(m, {x, 26.0, z}, {0.8, 0.6, 0.9});
    }
}

// A pillar of the cloister: an n-sided prism.
void add_pillar(model &m, double x, double z, int sides, double height)
{
    add_prism(m, ring_xz(x, base + 0.4, z, 0.45, sides), ring_xz(x, base + 0.4 + height, z, 0.45, sides));
}

}  // namespace

finished_mesh make_scenery_tall()
{
    model m;
    const double west = fortress_low.x + tower_radius, east = fortress_high.x - tower_radius;
    const double south = fortress_low.z + tower_radius, north = fortress_high.z - tower_radius;
    const dvec south_west = south_west_tower(), south_east = {east, 0, south};
    add_tower(m, south_west);
    add_tower(m, south_east);
    // The north towers end in a low crown: the last shots look straight down
    // past them, and at full height they would fill the frame.
    add_tower(m, {west, 0, north}, north_crown);
    add_tower(m, {east, 0, north}, north_crown);
    add_side_wall(m, 82.2, south_west, {west, 0, north});
    add_side_wall(m, 100.05, south_east, {east, 0, north});
    // South: a low wall with the gate, and a bridge with windows high above it.
    double gate_west = south_west.x + clear_of_hollow(nearest_face(-25.0, 1.0, south_west.z));
    add_slab(m, {gate_west, base, -25.0}, {1, 0, 0}, {0, 1, 0}, 97.0 - gate_west, 16.0 - base, 2.0,
             {{89.0 - gate_west, 94.8 - gate_west}}, 0.9, 7.5);
    size_t bridge = m.parts.size();
    add_slab(m, {85.0, 27.6, -25.0}, {1, 0, 0}, {0, 1, 0}, 13.0, 4.0, 1.6, {{1.5, 3.9}, {5.3, 7.7}, {9.1, 11.5}},
             1.0, 3.0);
    // The bridge's ends are cut on a slant inside the towers' walls: its outer
    // face meets their outsides, its inner face stops clear of their hollows.
    double bridge_west = south_west.x + clear_of_hollow(nearest_face(-25.0, 0.8, south_west.z));
    double bridge_east = south_east.x - clear_of_hollow(nearest_face(-25.0, 0.8, south_east.z));
    transform_part(m, bridge, [&](dvec p) {
        if (p.z > -25.0)
            p.x = std::clamp(p.x, bridge_west, bridge_east);
        return p;
    });
    for (int i = 0; i < 4; i++)
        add_box(m, {86.85 + i * 3.1, 32.3, -25.0}, {0.7, 0.7, 0.6});
    // North: a plain wall with a round window on its outer face, merlons on top.
    add_box(m, {91.6, (base + 24.0) / 2, 19.3}, {5.5, (24.0 - base) / 2, 0.9});
    size_t window = m.parts.size();
    add_torus(m, {91.6, 0, 20.6}, 3.2, 0.55);
    transform_part(m, window, [](dvec p) { return turn_x(p, {91.6, 0, 20.6}, 90) + dvec{0, 16.5, 0}; });
    for (int i = 0; i < 4; i++)
        add_box(m, {87.2 + i * 2.9, 24.8, 19.3}, {0.7, 0.8, 0.8});
    // The courtyard: the fountain's rims and the kerb at the foot of its
    // basin, and the cloister.
    add_torus(m, {fountain_centre.x, fountain_bowl_top, fountain_centre.z}, fountain_bowl_radius, 0.2);
    add_torus(m, {fountain_centre.x, fountain_basin_top, fountain_centre.z}, fountain_basin_radius, 0.3);
    add_torus(m, {fountain_centre.x, 6.95, fountain_centre.z}, fountain_basin_radius + 0.5, 0.4);
    int pillars = 0;
    for (double x : {85.4, 97.8})
        for (int i = 0; i < 14; i++)
            add_pillar(m, x, -18.0 + i * 32.0 / 13, pillars++ < 25 ? 24 : 23, 7.5);
    for (auto [x, z] : {std::pair{88.2, -19.5}, {95.0, -19.5}, {88.2, 13.5}, {95.0, 13.5}})
        add_pillar(m, x, z, pillars++ < 25 ? 24 : 23, 9.0);
    require_clear_of_scene(m, "fortress");
    return finish_scenery("scenery_tall", m, 3834, 7488, fortress_low, fortress_high, first, 3);
}
