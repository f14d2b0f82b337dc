// The pulsing figure, modelled at 20 units per world unit with +z to its
// front: a shell body of six horizontal bands (each rising from just inside
// the one below, joined by a spine at the back), a raised socket round its
// left eye, dark trim (a base, four splayed legs, four ribs up its corners,
// four horns on top), and three face parts (two eyes and a round mouth) that
// sit just behind the shell's front and are pushed out through it on every
// beat.
//
// Depends on: build.h, finish.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"

#include <algorithm>
#include <iterator>

namespace {

// The body's rounded-rectangle cross-sections.
const double centre_x = -1.2367;
const double bottom_y = -2.33014, shoulder_y = 92, top_y = 110.019;
const int around = 24;

struct section {
    double y, half_x, back, front;
};

// Linear between (y0, a) and (y1, b).
double ramp(double y, double y0, double a, double y1, double b) { return a + (b - a) * (y - y0) / (y1 - y0); }

// The body's front bulges at the belly and recedes at the eyes.
double front_at(double y)
{
    static const double table[][2] = {{bottom_y, 21.0}, {16, 23.7363}, {17.5, 23.6}, {30, 21.0}, {45, 20.0},
                                      {60, 18.6},       {75, 17.0},    {shoulder_y, 16.0}, {top_y, 10}};
    for (size_t i = 1; i < std::size(table); i++)
        if (y <= table[i][0])
            return ramp(y, table[i - 1][0], table[i - 1][1], table[i][0], table[i][1]);
    return table[std::size(table) - 1][1];
}

section body_section(double y)
{
    if (y <= shoulder_y)
        return {y, ramp(y, bottom_y, 22.62, shoulder_y, 32.842), ramp(y, bottom_y, -28.255, shoulder_y, -41.1274),
                front_at(y)};
    return {y, ramp(y, shoulder_y, 32.842, top_y, 21), ramp(y, shoulder_y, -41.1274, top_y, -31), front_at(y)};
}

// Point i of `around` on the section (i = 0 at the back centre, counting
// counter-clockwise seen from above: 6 is the left side, 12 the front).
dvec body_point(const section &s, double i)
{
    double a = radians(360.0 * i / around);
    auto soft = [](double u) { return std::copysign(std::sqrt(std::fabs(u)), u); };
    double centre_z = (s.front + s.back) / 2, half_z = (s.front - s.back) / 2;
    return {centre_x + s.half_x * soft(-std::sin(a)), s.y, centre_z + half_z * soft(-std::cos(a))};
}

points body_ring(double y)
{
    points r;
    section s = body_section(y);
    for (int i = 0; i < around; i++)
        r.push_back(body_point(s, i));
    return r;
}

// The body's four corners, as ring positions: back-left, front-left,
// front-right, back-right.
const int corners[4] = {3, 9, 15, 21};
// The horizontal outward direction at ring position i.
dvec outward_at(int i)
{
    double a = radians(360.0 * i / around);
    return normalised({-std::sin(a), 0, -std::cos(a)});
}

const dvec first_position = {-20.2569, -2.05666, -24.2967};

// How far each band reaches down inside the band below it, and how far in
// from that band's top edge it passes: the slats overlap like shingles laid
// upward, so no line of sight passes between them.
const double band_lap = 3.0, band_tuck = 2.0;

// The horizontal unit normal of a ring at point i, pointing into the body.
dvec inward_normal(const points &ring, size_t i)
{
    size_t n = ring.size();
    dvec t = ring[(i + 1) % n] - ring[(i + n - 1) % n];
    dvec normal = normalised(dvec{t.z, 0, -t.x});
    dvec to_centre = dvec{centre_x, ring[i].y, 0} - ring[i];
    section s = body_section(ring[i].y);
    to_centre.z = (s.front + s.back) / 2 - ring[i].z;
    return dot(normal, to_centre) < 0 ? normal * -1 : normal;
}

// Where a band is joined to the one below it: the ring points of the spine
// at the back (every band) and of the two bridges on the back corners (the
// middle band only), each point and the next.
const size_t spine = around - 1, bridges[2] = {2, 20};
bool joined(size_t band, size_t i)
{
    auto at = [&](size_t first) { return i == first || i == (first + 1) % around; };
    return at(spine) || (band == 3 && (at(bridges[0]) || at(bridges[1])));
}

// The bottom ring of band `band` (from 0) whose top ring is `top`: it starts
// `band_lap` below the top of the band below it (rings `below_bottom`,
// `below_top`), at least `band_tuck` inside that band both where it starts
// and where it passes the band's top edge. Where the bands are joined it
// starts only half as far down, so that the joining quads slope like a
// ledge facing up: a steep fold would face inward, against the bands, and
// darken their normals; the half depth still hides the inside.
points tucked_ring(size_t band, const points &below_bottom, const points &below_top, const points &top)
{
    double y_edge = below_top[0].y, y_start = y_edge - band_lap;
    double k = band_lap / (top[0].y - y_start);  // from the start to the edge, as a share of the band
    double f = (y_start - below_bottom[0].y) / (y_edge - below_bottom[0].y);
    points r;
    for (size_t i = 0; i < top.size(); i++) {
        dvec in = inward_normal(below_top, i);
        dvec past_edge = (below_top[i] + in * band_tuck - top[i] * k) * (1 / (1 - k));
        dvec below = lerp(below_bottom[i], below_top[i], f), at_start = below + in * band_tuck;
        if (joined(band, i))
            r.push_back(below_top[i] + in * band_tuck - dvec{0, band_lap / 2, 0});
        else
            r.push_back(dot(past_edge - below, in) > band_tuck ? past_edge : at_start);
    }
    return r;
}

// Six bands of two rings, each starting inside the one below; the overlaps
// are bridged by quads.
void add_body(model &m)
{
    const double band_tops[6] = {16, 35, 54, 73, shoulder_y, top_y};
    part_builder b = begin_part(m);
    std::vector<loop> rings;
    points bottom = body_ring(bottom_y), below_bottom, below_top;
    for (size_t band = 0; band < 6; band++) {
        points top = body_ring(band_tops[band]);
        if (band > 0)
            bottom = tucked_ring(band, below_bottom, below_top, top);
        rings.push_back(add_loop(b, bottom));
        rings.push_back(add_loop(b, top));
        join_loops(b, rings[rings.size() - 2], rings.back());
        below_bottom = bottom, below_top = top;
    }
    fill_polygon(b, rings.back());
    // The spine at the back joins every band to the next; two more bridges
    // on the back corners hold the middle.
    auto bridge = [&](size_t band, size_t i) {
        const loop &below = rings[2 * band - 1], &above = rings[2 * band];
        size_t j = (i + 1) % around;
        add_quad(b, below[i], below[j], above[j], above[i]);
    };
    for (size_t band = 1; band < 6; band++)
        bridge(band, spine);
    for (size_t i : bridges)
        bridge(3, i);
    end_open_part(b, {centre_x, 50, -8});
}

// The raised socket round the left eye: a cone-shaped rim from the body's
// front out to its frontmost plane, with a small brow at the top.
void add_socket(model &m)
{
    const dvec centre = {-13.07, 67.3, 0};
    const int n = 33;
    const double outer = 7.0, inner = 5.75, rim_z = front_at(centre.y) + 2.5;
    part_builder b = begin_part(m);
    points out_ring, in_ring;
    for (int i = 0; i < n; i++) {
        double a = radians(90 + 360.0 * i / n);
        dvec d = {std::cos(a), std::sin(a), 0};
        dvec o = centre + d * outer, q = centre + d * inner;
        o.z = front_at(o.y) - 0.6 - band_tuck;  // behind the body, whose bands lie up to band_tuck in
        q.z = rim_z;
        out_ring.push_back(o);
        in_ring.push_back(q);
    }
    loop o = add_loop(b, out_ring), q = add_loop(b, in_ring);
    // The brow: in the two quads either side of the top, a raised middle point.
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        if (i == 0 || i == n - 1) {
            dvec mid = (out_ring[size_t(i)] + out_ring[size_t(j)] + in_ring[size_t(i)] + in_ring[size_t(j)]) * 0.25;
            mid = mid + dvec{0, 0.5, 0.9};
            uint32_t c = add_vertex(b, mid);
            for (auto [p, r] : {std::pair{o[size_t(i)], o[size_t(j)]}, {o[size_t(j)], q[size_t(j)]},
                                {q[size_t(j)], q[size_t(i)]}, {q[size_t(i)], o[size_t(i)]}})
                add_triangle(b, p, r, c);
        } else {
            add_quad(b, o[size_t(i)], o[size_t(j)], q[size_t(j)], q[size_t(i)]);
        }
    }
    end_open_part(b, {centre.x, centre.y, 0});
}

}  // namespace

finished_mesh make_figure_shell()
{
    model m;
    add_body(m);
    add_socket(m);
    mesh_target target = {356, 394, {-34.0787, bottom_y, -41.1274}, {31.6053, top_y, 23.7363}, first_position};
    fit_extents(m, target.low, target.high, 1e-6);
    make_first(m, nearest_vertex(m, first_position, 0), first_position, 0.6);
    return finish_mesh("figure_shell", m, target, rounding::significant);
}

namespace {

// A rib up one corner of the body: a thin diamond-section bar, capped at the
// top, from the bottom corner past the shoulder.
void add_rib(model &m, int corner, double top)
{
    dvec low = body_point(body_section(bottom_y), corners[corner]);
    dvec high = body_point(body_section(shoulder_y), corners[corner]);
    low.y = first_position.y;
    dvec out = outward_at(corners[corner]), side = cross({0, 1, 0}, out);
    auto ring = [&](dvec c) {
        return points{c, c + out * 2.2 + side * 2.2, c + out * 4.4, c + out * 2.2 - side * 2.2};
    };
    dvec up = high - low;
    dvec end = low + up * ((top - low.y) / up.y);
    part_builder b = begin_part(m);
    sweep(b, {add_loop(b, ring(low)), add_loop(b, ring(end))}, sweep_end::open, sweep_end::flat);
    end_open_part(b, low + up * 0.5 - out * 2);
}

// A horn on one top corner: a square spire leaning out a little.
void add_horn(model &m, int corner, double tip)
{
    dvec base = body_point(body_section(88), corners[corner]);
    dvec out = outward_at(corners[corner]), side = cross({0, 1, 0}, out);
    const double heights[3] = {88, 95, 102}, halves[3] = {5.0, 4.2, 2.8};
    part_builder b = begin_part(m);
    std::vector<loop> rings;
    for (int k = 0; k < 3; k++) {
        dvec c = base + out * (0.2 + 0.08 * (heights[k] - 88));
        c.y = heights[k];
        double h = halves[k];
        rings.push_back(add_loop(b, {c - out * h, c + side * h, c + out * h, c - side * h}));
    }
    dvec apex = base + out * (0.2 + 0.08 * (tip - 88));
    apex.y = tip;
    sweep_to_apex(b, rings, sweep_end::open, add_vertex(b, apex));
    end_open_part(b, base + out * 0.6 + dvec{0, 6, 0});
}

// The base: a ten-sided skirt round the bottom of the body, closed on top.
void add_base(model &m)
{
    section s = body_section(bottom_y);
    double cz = (s.front + s.back) / 2;
    part_builder b = begin_part(m);
    loop low = add_loop(b, ellipse_xz(centre_x, -12.8, cz, 26.5, 28.5, 10, 18));
    loop high = add_loop(b, ellipse_xz(centre_x, 3.6, cz, 28.2, 30.6, 10, 18));
    sweep(b, {low, high}, sweep_end::open, sweep_end::flat);
    end_open_part(b, {centre_x, -4, cz});
}

// A leg from under the base, splayed out to its foot.
void add_leg(model &m, dvec top_centre, double foot_x0, double foot_x1, double foot_z0, double foot_z1)
{
    const double half = 4;
    points corners;
    for (auto [x, z] : {std::pair{foot_x0, foot_z0}, {foot_x1, foot_z0}, {foot_x1, foot_z1}, {foot_x0, foot_z1}})
        corners.push_back({x, -33.25, z});
    for (auto [sx, sz] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        corners.push_back(top_centre + dvec{sx * half, 0, sz * half});
    add_hexahedron(m, corners);
}

}  // namespace

finished_mesh make_figure_trim()
{
    model m;
    add_rib(m, 0, 103);
    add_rib(m, 1, 97);
    add_rib(m, 2, 97);
    add_rib(m, 3, 103);
    add_horn(m, 0, 111.655);
    add_horn(m, 1, 105.5);
    add_horn(m, 2, 105.5);
    add_horn(m, 3, 111.3);
    add_base(m);
    add_leg(m, {-16, -4.25, -17}, -34.5931, -26.5931, -42.3416, -34.3416);
    add_leg(m, {13.5, -4.25, -17}, 24.4255, 32.4255, -42.3416, -34.3416);
    add_leg(m, {-16, -4.25, 10}, -34.5931, -26.5931, 20.5775, 28.5775);
    add_leg(m, {13.5, -4.25, 10}, 24.4255, 32.4255, 20.5775, 28.5775);
    mesh_target target = {136, 196, {-34.5931, -33.25, -42.3416}, {32.4255, 111.655, 28.5775}, first_position};
    fit_extents(m, target.low, target.high, 1e-6);
    make_first(m, nearest_vertex(m, first_position, 0), first_position, 0.6);
    return finish_mesh("figure_trim", m, target, rounding::significant);
}

namespace {

// A face part: a plunger turned about the z axis, with a wide flange hidden
// in the body and a narrower domed front that shows when it is pushed out.
// Two coincident copies of it make the mesh.
finished_mesh make_face_part(const char *name, dvec low, dvec high, dvec first)
{
    double cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2, rx = (high.x - low.x) / 2, ry = (high.y - low.y) / 2;
    double z0 = low.z, depth = high.z - low.z;
    // The first vertex lies on the second ring, which is turned to meet it.
    double fx = (first.x - cx) / rx, fy = (first.y - cy) / ry;
    double first_radius = std::hypot(fx, fy), first_angle = std::atan2(fy, fx) * 180 / M_PI;
    struct ring_shape {
        double radius, z;
        bool turned;
    };
    const ring_shape rings[7] = {{0.3, z0, true},
                                 {first_radius, first.z, true},
                                 {1, z0 + 0.25 * depth, false},
                                 {1, z0 + 0.42 * depth, false},
                                 {0.62, z0 + 0.6 * depth, false},
                                 {0.5, z0 + 0.9 * depth, false},
                                 {0.22, high.z, false}};
    model m;
    part_builder b = begin_part(m);
    std::vector<loop> loops;
    for (const ring_shape &r : rings)
        loops.push_back(add_loop(b, ring_about({cx, cy, r.z}, {1, 0, 0}, {0, 1, 0}, rx * r.radius, ry * r.radius,
                                               24, r.turned ? first_angle : 0)));
    sweep(b, loops, sweep_end::flat, sweep_end::flat);
    end_closed_part(b);
    mesh_target target = {336, 664, low, high, first};
    fit_extents(m, low, high, 1e-6);
    make_first(m, loops[1][0], first, 1e-6);
    // The second copy: the same vertices and triangles, in the same order.
    size_t n = m.positions.size(), t = m.triangles.size();
    for (size_t i = 0; i < n; i++)
        m.positions.push_back(m.positions[i]);
    for (size_t i = 0; i < t; i++)
        m.triangles.push_back({m.triangles[i].a + uint32_t(n), m.triangles[i].b + uint32_t(n),
                               m.triangles[i].c + uint32_t(n)});
    m.parts.push_back({uint32_t(n), uint32_t(n), uint32_t(t), uint32_t(t), true});
    return finish_mesh(name, m, target, rounding::significant);
}

}  // namespace

finished_mesh make_figure_pulse_left()
{
    return make_face_part("figure_pulse_left", {-21.4955, 60.5307, -7.91849}, {-4.63647, 76.2047, 20.0609},
                          {-16.8128, 65.3472, -7.5633});
}

finished_mesh make_figure_pulse_centre()
{
    return make_face_part("figure_pulse_centre", {-20.7675, 17.4256, -6.55855}, {20.7675, 59.5147, 23.3155},
                          {-9.23089, 35.1792, -5.59914});
}

finished_mesh make_figure_pulse_right()
{
    return make_face_part("figure_pulse_right", {-1.97201, 63.2179, -8.9643}, {23.572, 89.1591, 19.7515},
                          {5.123, 73.0629, -8.37426});
}
