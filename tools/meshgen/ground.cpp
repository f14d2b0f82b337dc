// The ground: one closed slab of land. Its top is a height field sampled on
// rings about the middle of the scene (dense near the figures, coarse far
// out), shaped at its rim into a rounded rectangle; a skirt drops from the rim
// to a flat bottom.
//
// Depends on: build.h, finish.h, world.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"
#include "world.h"

#include <algorithm>

namespace {

const dvec middle = {15, 0, 10};
// The first vertex lies on the rim at the south-west corner, whose rounding
// is chosen to pass through it.
const dvec first_world = {-372.6315, -1.80223, -281.557};

double corner_radius()
{
    double a = first_world.x - ground_low_x, b = first_world.z - ground_low_z;
    return (a + b) + std::sqrt(2 * a * b);
}

bool inside_rim(double x, double z)
{
    double r = corner_radius();
    double cx = std::clamp(x, ground_low_x + r, ground_high_x - r);
    double cz = std::clamp(z, ground_low_z + r, ground_high_z - r);
    return x >= ground_low_x && x <= ground_high_x && z >= ground_low_z && z <= ground_high_z &&
           std::hypot(x - cx, z - cz) <= r;
}

// Where the ray from the middle at angle a (radians, as the rings count)
// leaves the land; on a straight side the coordinate is set exactly.
dvec rim_point(double a)
{
    dvec d = {-std::sin(a), 0, -std::cos(a)};
    double inside = 0, outside = 2000;
    for (int i = 0; i < 200; i++) {
        double t = (inside + outside) / 2;
        dvec p = middle + d * t;
        (inside_rim(p.x, p.z) ? inside : outside) = t;
    }
    dvec p = middle + d * inside;
    double r = corner_radius();
    bool along_x = p.z > ground_low_z + r && p.z < ground_high_z - r;
    bool along_z = p.x > ground_low_x + r && p.x < ground_high_x - r;
    if (along_x)
        p.x = p.x < middle.x ? ground_low_x : ground_high_x;
    if (along_z)
        p.z = p.z < middle.z ? ground_low_z : ground_high_z;
    return p;
}

struct ring_plan {
    double radius;  // on a circle; the outer rings bend out to the rim
    int count;
};

// Rings from the middle outward, spaced about as far apart as their points,
// with `total` points in all (the outermost ring counted twice: the rim on
// top and again at the bottom). The spacing grows until the points fit; what
// is left over goes to the outer rings, one each.
std::vector<ring_plan> plan_rings(int total)
{
    const double outer = 420;
    for (double coarse = 1.0;; coarse += 0.005) {
        auto spacing = [&](double r) { return coarse * std::max(1.1, 0.088 * r); };
        std::vector<ring_plan> rings;
        for (double r = 1.0; r < outer; r += 0.92 * spacing(r))
            rings.push_back({r, std::clamp(int(std::lround(2 * M_PI * r / spacing(r))), 6, 72)});
        rings.push_back({outer, rings.back().count});
        int sum = rings.back().count;
        for (const ring_plan &r : rings)
            sum += r.count;
        int extra = total - sum;
        if (extra < 0)
            continue;
        if (extra > int(rings.size()) / 2) {
            fprintf(stderr, "meshgen: ground rings cannot hold %d points\n", total);
            exit(1);
        }
        for (size_t i = rings.size() - 1 - size_t(extra); i + 1 < rings.size(); i++)
            rings[i].count++;
        return rings;
    }
}

}  // namespace

finished_mesh make_scenery_ground()
{
    std::vector<ring_plan> plan = plan_rings(3231 - 2);
    double outer = plan.back().radius;
    // The rim ring is turned so that one of its points is the first vertex.
    double first_angle = std::atan2(-(first_world.x - middle.x), -(first_world.z - middle.z));
    model m;
    part_builder b = begin_part(m);
    uint32_t centre = add_vertex(b, {middle.x, terrain_height(middle.x, middle.z), middle.z});
    std::vector<loop> rings;
    for (const ring_plan &r : plan) {
        double bend = std::pow(std::clamp((r.radius - 100) / (outer - 100), 0.0, 1.0), 1.5);
        double phase = &r == &plan.back() ? first_angle : 0.37 * double(rings.size());
        points ring;
        for (int j = 0; j < r.count; j++) {
            double a = phase + 2 * M_PI * j / r.count;
            dvec rim = rim_point(a);
            double reach = length(rim - middle);
            double along = r.radius + (reach * r.radius / outer - r.radius) * bend;
            dvec p = &r == &plan.back() ? rim : middle + dvec{-std::sin(a), 0, -std::cos(a)} * along;
            p.y = terrain_height(p.x, p.z);
            ring.push_back(p);
        }
        rings.push_back(add_loop(b, ring));
    }
    fill_fan(b, reversed(rings.front()), centre);
    for (size_t i = 0; i + 1 < rings.size(); i++)
        stitch_loops(b, rings[i], rings[i + 1], middle);
    // The skirt and the flat bottom.
    points bottom_ring;
    for (uint32_t v : rings.back())
        bottom_ring.push_back({m.positions[v].x, ground_bottom, m.positions[v].z});
    loop bottom = add_loop(b, bottom_ring);
    join_loops(b, rings.back(), bottom);
    fill_fan(b, bottom, add_vertex(b, {middle.x, ground_bottom, middle.z}));
    end_closed_part(b);
    // The highest point: the hill top's middle, exactly.
    dvec hill = (fortress_low + fortress_high) * 0.5;
    uint32_t top = nearest_vertex(m, {hill.x, 6.8, hill.z});
    m.positions[top].y = ground_top;
    for (uint32_t v = 0; v < m.positions.size(); v++)
        if (v != top && m.positions[v].y >= ground_top - 0.005) {
            fprintf(stderr, "meshgen: ground vertex %u reaches the hill top\n", v);
            exit(1);
        }
    uint32_t first = rings.back()[0];
    m.positions[first].y = first_world.y;
    for (dvec &p : m.positions)
        p = p * 20;
    mesh_target target = {3231, 6458, {-7529.02, -113.12, -6125.66}, {8405.74, 136.924, 6342.85},
                          {-7452.63, -36.0446, -5631.14}};
    fit_extents(m, target.low, target.high, 1e-6);
    make_first(m, first, target.first, 0.05);
    return finish_mesh("scenery_ground", m, target, rounding::significant);
}
