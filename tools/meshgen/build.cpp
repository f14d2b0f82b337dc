// Building blocks of the mesh generator (see build.h).
#include "build.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

// Records where the model's vertex and triangle lists end, so that finish_part takes every vertex
// and triangle added after this call as the part. Parts must therefore be built one at a time on a
// model: another builder's additions in between would fall into the same range.
part_builder begin_part(model &m)
{
    return {&m, uint32_t(m.positions.size()), uint32_t(m.triangles.size())};
}

// Returns the vertex's index in the whole model, not within the part, because that is what
// triangles store.
uint32_t add_vertex(part_builder &b, dvec p)
{
    b.m->positions.push_back(p);
    return uint32_t(b.m->positions.size() - 1);
}

loop add_loop(part_builder &b, const points &ring)
{
    loop l;
    for (dvec p : ring)
        l.push_back(add_vertex(b, p));
    return l;
}

void add_triangle(part_builder &b, uint32_t a, uint32_t c, uint32_t d)
{
    b.m->triangles.push_back({a, c, d});
}

void add_quad(part_builder &b, uint32_t a, uint32_t c, uint32_t d, uint32_t e)
{
    const std::vector<dvec> &p = b.m->positions;
    // The loop's diagonals are a-d and c-e. On a tie, as in a square, the a-d split is taken. Both
    // splits keep the a, c, d, e winding, so the quad faces the same way either way.
    if (length(p[d] - p[a]) <= length(p[e] - p[c])) {
        add_triangle(b, a, c, d);
        add_triangle(b, a, d, e);
    } else {
        add_triangle(b, a, c, e);
        add_triangle(b, c, d, e);
    }
}

// Sums dot(a, b × c) / 6, the signed volume of the tetrahedron each triangle makes with the
// origin. Over a closed surface the origin drops out, and the total is positive when the triangles
// wind counter-clockwise seen from outside.
static double signed_volume(const model &m, uint32_t first, uint32_t count)
{
    double v = 0;
    for (uint32_t t = first; t < first + count; t++) {
        const triangle &tr = m.triangles[t];
        v += dot(m.positions[tr.a], cross(m.positions[tr.b], m.positions[tr.c]));
    }
    return v / 6;
}

// Swapping the second and third corners reverses each triangle's winding and so negates the
// range's signed volume.
static void flip(model &m, uint32_t first, uint32_t count)
{
    for (uint32_t t = first; t < first + count; t++)
        std::swap(m.triangles[t].b, m.triangles[t].c);
}

static part finish_part(part_builder &b, bool closed)
{
    model &m = *b.m;
    return {b.first_vertex, uint32_t(m.positions.size()) - b.first_vertex, b.first_triangle,
            uint32_t(m.triangles.size()) - b.first_triangle, closed};
}

void end_closed_part(part_builder &b)
{
    part p = finish_part(b, true);
    // A part of exactly zero volume is left as built.
    if (signed_volume(*b.m, p.first_triangle, p.triangle_count) < 0)
        flip(*b.m, p.first_triangle, p.triangle_count);
    b.m->parts.push_back(p);
}

void end_open_part(part_builder &b, dvec inside)
{
    part p = finish_part(b, false);
    model &m = *b.m;
    // Each cross product is twice the triangle's area times its normal, so larger faces weigh more
    // in the sum. The whole part is flipped together, never single triangles, so a surface wound
    // inconsistently stays that way.
    double facing = 0;
    for (uint32_t t = p.first_triangle; t < p.first_triangle + p.triangle_count; t++) {
        const triangle &tr = m.triangles[t];
        dvec a = m.positions[tr.a], c = m.positions[tr.b], d = m.positions[tr.c];
        dvec centroid = (a + c + d) * (1.0 / 3);
        facing += dot(cross(c - a, d - a), centroid - inside);
    }
    if (facing < 0)
        flip(m, p.first_triangle, p.triangle_count);
    m.parts.push_back(p);
}

// Needs loops of equal size. The pair at i = n - 1 wraps to index 0, so n vertices per loop give n
// quads and 2n triangles.
void join_loops(part_builder &b, const loop &a, const loop &c)
{
    assert(a.size() == c.size());
    size_t n = a.size();
    for (size_t i = 0; i < n; i++) {
        size_t j = (i + 1) % n;
        add_quad(b, a[i], a[j], c[j], c[i]);
    }
}

// The angle of p about the vertical through `centre`, as a fraction of a turn
// in the direction the rings run (see ring_xz).
static double turn_fraction(dvec p, dvec centre)
{
    // atan2(-dx, -dz) inverts the ring formula: a ring point at angle a sits at (-sin a, -cos a)
    // from the centre. For example, a point due -x of the centre gives atan2(1, 0) = π/2, a
    // quarter turn, which is the 90° ring vertex. Negative results are moved into [0, 1).
    double a = std::atan2(-(p.x - centre.x), -(p.z - centre.z)) / (2 * M_PI);
    return a < 0 ? a + 1 : a;
}

void stitch_loops(part_builder &b, const loop &a, const loop &c, dvec centre)
{
    const std::vector<dvec> &p = b.m->positions;
    size_t na = a.size(), nc = c.size();
    // Unwrapped angles, each loop starting near the angle of a[0].
    auto unwrap = [&](const loop &l, size_t start, double from) {
        // The table holds one more entry than the loop, ending back at the start vertex, so the
        // last gap closes the loop. Each later angle gets whole turns added until it is no smaller
        // than the one before, so the list never decreases.
        std::vector<double> t(l.size() + 1);
        for (size_t k = 0; k <= l.size(); k++) {
            double f = turn_fraction(p[l[(start + k) % l.size()]], centre);
            // For example, from = 0.95 and f = 0.02 give floor(-0.43) = -1, so f becomes 1.02.
            if (k == 0)
                f -= std::floor(f - from + 0.5);  // within half a turn of `from`
            while (k > 0 && f < t[k - 1])
                f += 1;
            t[k] = f;
        }
        return t;
    };
    // Finds the vertex of c nearest a[0] in angle, measured the shorter way round. That distance
    // is at most half a turn, so the initial 2 is always beaten, and ties keep the lowest index.
    double t0 = turn_fraction(p[a[0]], centre);
    size_t start = 0;
    double best = 2;
    for (size_t j = 0; j < nc; j++) {
        double d = std::fabs(turn_fraction(p[c[j]], centre) - t0);
        d = std::min(d, 1 - d);
        if (d < best)
            best = d, start = j;
    }
    std::vector<double> ta = unwrap(a, 0, t0), tc = unwrap(c, start, t0);
    size_t i = 0, j = 0;
    // Works like a sorted merge. Each step adds one triangle and moves along whichever loop's next
    // vertex comes first, a on ties, giving na + nc triangles. The j == nc test comes first, so
    // tc[j + 1] is never read past its end.
    while (i < na || j < nc) {
        bool advance_a = j == nc || (i < na && ta[i + 1] <= tc[j + 1]);
        uint32_t ai = a[i % na], cj = c[(start + j) % nc];
        // Both triangle shapes wind like the quads join_loops makes from a[i], a[i+1], c[i+1],
        // c[i].
        if (advance_a) {
            add_triangle(b, ai, a[(i + 1) % na], cj);
            i++;
        } else {
            add_triangle(b, ai, c[(start + j + 1) % nc], cj);
            j++;
        }
    }
}

loop reversed(const loop &l) { return loop(l.rbegin(), l.rend()); }

// One triangle per loop edge, in loop order, so there are l.size() triangles, all sharing apex.
void fill_fan(part_builder &b, const loop &l, uint32_t apex)
{
    for (size_t i = 0; i < l.size(); i++)
        add_triangle(b, l[i], l[(i + 1) % l.size()], apex);
}

// Ear clipping of a planar polygon, choosing at each step the ear whose
// smallest angle is largest, so long flat caps get reasonable triangles.
void fill_polygon(part_builder &b, const loop &l)
{
    const std::vector<dvec> &p = b.m->positions;
    size_t n = l.size();
    dvec normal{0, 0, 0};
    // Newell's formula gives a normal whose length is twice the polygon's area and whose direction
    // follows the loop's winding by the right-hand rule. It also works for non-convex loops.
    for (size_t i = 0; i < n; i++) {
        dvec a = p[l[i]], c = p[l[(i + 1) % n]];
        normal.x += (a.y - c.y) * (a.z + c.z);
        normal.y += (a.z - c.z) * (a.x + c.x);
        normal.z += (a.x - c.x) * (a.y + c.y);
    }
    normal = normalised(normal);
    // Starts from the x axis unless the normal lies nearly along x, where the cross product would
    // be short; in that case y is used.
    dvec u = std::fabs(normal.x) < 0.9 ? dvec{1, 0, 0} : dvec{0, 1, 0};
    u = normalised(cross(u, normal));
    u = normalised(u - normal * dot(u, normal));
    // u × v equals the normal, so the loop projected onto (u, v) always runs counter-clockwise.
    // That is why a positive cross2 marks a convex corner, and why every clipped triangle keeps
    // the loop's winding.
    dvec v = cross(normal, u);
    struct p2 {
        double x, y;
    };
    std::vector<p2> q(n);
    for (size_t i = 0; i < n; i++)
        q[i] = {dot(p[l[i]], u), dot(p[l[i]], v)};
    // cross2 is positive when o, a, c turn counter-clockwise. angle clamps its cosine before acos,
    // so rounding cannot push the value out of range.
    auto cross2 = [](p2 o, p2 a, p2 c) { return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x); };
    auto angle = [](p2 o, p2 a, p2 c) {
        double ax = a.x - o.x, ay = a.y - o.y, cx = c.x - o.x, cy = c.y - o.y;
        return std::acos(std::clamp((ax * cx + ay * cy) / (std::hypot(ax, ay) * std::hypot(cx, cy)), -1.0, 1.0));
    };
    std::vector<size_t> left(n);
    for (size_t i = 0; i < n; i++)
        left[i] = i;
    while (left.size() > 3) {
        size_t m = left.size(), best = m;
        double best_quality = -1;
        // scale is the distance from the first remaining vertex to the farthest one. This makes
        // the flatness threshold of 1e-9 × scale² grow with the polygon; corners below it count as
        // flat and are never clipped.
        double scale = 0;
        for (size_t k = 0; k < m; k++)
            scale = std::max(scale, std::hypot(q[left[k]].x - q[left[0]].x, q[left[k]].y - q[left[0]].y));
        for (size_t k = 0; k < m; k++) {
            p2 a = q[left[(k + m - 1) % m]], o = q[left[k]], c = q[left[(k + 1) % m]];
            if (cross2(a, o, c) <= 1e-9 * scale * scale)
                continue;  // reflex or flat corner
            bool empty = true;
            // An ear is rejected if any other remaining vertex lies inside the triangle or on its
            // edges, that is, when all three cross2 values are at least 0.
            for (size_t r = 0; r < m && empty; r++) {
                if (r == k || r == (k + 1) % m || r == (k + m - 1) % m)
                    continue;
                p2 s = q[left[r]];
                empty = !(cross2(a, o, s) >= 0 && cross2(o, c, s) >= 0 && cross2(c, a, s) >= 0);
            }
            if (!empty)
                continue;
            // Quality is the triangle's smallest angle. Any valid ear beats the initial -1, and
            // ties keep the lowest k. For example, a square's ears all have 45° minimum angles, so
            // k = 0 is clipped as (l[3], l[0], l[1]).
            double quality = std::min({angle(a, o, c), angle(o, c, a), angle(c, a, o)});
            if (quality > best_quality)
                best_quality = quality, best = k;
        }
        // Reached when no corner is both convex and empty, for example when every remaining corner
        // is flat. The message gives the original corner count.
        if (best == m) {
            fprintf(stderr, "meshgen: polygon of %zu corners cannot be filled\n", n);
            exit(1);
        }
        add_triangle(b, l[left[(best + m - 1) % m]], l[left[best]], l[left[(best + 1) % m]]);
        left.erase(left.begin() + long(best));
    }
    add_triangle(b, l[left[0]], l[left[1]], l[left[2]]);
}

void sweep(part_builder &b, const std::vector<loop> &rings, sweep_end start, sweep_end end)
{
    // The end cap uses the last ring as it is, while the start cap uses the first ring reversed.
    // Every ring must have the same size, which join_loops asserts.
    if (start == sweep_end::flat)
        fill_polygon(b, reversed(rings.front()));
    for (size_t r = 0; r + 1 < rings.size(); r++)
        join_loops(b, rings[r], rings[r + 1]);
    if (end == sweep_end::flat)
        fill_polygon(b, rings.back());
}

void sweep_to_apex(part_builder &b, const std::vector<loop> &rings, sweep_end start, uint32_t apex)
{
    sweep(b, rings, start, sweep_end::open);
    fill_fan(b, rings.back(), apex);
}

points ring_xz(double cx, double y, double cz, double radius, int n, double phase)
{
    return ellipse_xz(cx, y, cz, radius, radius, n, phase);
}

points ellipse_xz(double cx, double y, double cz, double rx, double rz, int n, double phase)
{
    points r;
    for (int i = 0; i < n; i++) {
        // With phase 0, vertex 0 is at (cx, y, cz - rz); for n = 4, vertex 1 is at (cx - rx, y,
        // cz).
        double a = radians(phase + 360.0 * i / n);
        r.push_back({cx - rx * std::sin(a), y, cz - rz * std::cos(a)});
    }
    return r;
}

points ring_about(dvec c, dvec u, dvec v, double ru, double rv, int n, double phase)
{
    points r;
    for (int i = 0; i < n; i++) {
        // u carries the cosine and v the sine, so with phase 0 vertex 0 lies at c + u ru.
        double t = radians(phase + 360.0 * i / n);
        r.push_back(c + u * (ru * std::cos(t)) + v * (rv * std::sin(t)));
    }
    return r;
}

void add_prism(model &m, const points &bottom, const points &top)
{
    // bottom and top must have the same size, because side i joins low[i] and low[i+1] to
    // high[i+1] and high[i]. end_closed_part sets the winding whichever way the rings run.
    part_builder b = begin_part(m);
    loop low = add_loop(b, bottom), high = add_loop(b, top);
    // The top cap first: most shots look down on the scenery, and nothing
    // culls back faces, so the bottom cap drawn last fails the depth test
    // instead of being shaded and then hidden.
    fill_polygon(b, high);
    // The sides the highest first, which tells only for a prism lying down
    // (a fallen drum, a step): its underside then fails the depth test.
    size_t n = low.size();
    std::vector<size_t> sides(n);
    for (size_t i = 0; i < n; i++)
        sides[i] = i;
    const std::vector<dvec> &p = b.m->positions;
    // An edge's height is the sum of its two bottom-ring ends' y values; the top ring does not
    // count. stable_sort keeps edges of equal height in index order, so an upright prism's sides
    // come out 0 to n-1.
    auto height = [&](size_t i) { return p[low[i]].y + p[low[(i + 1) % n]].y; };
    std::stable_sort(sides.begin(), sides.end(), [&](size_t i, size_t j) { return height(i) > height(j); });
    for (size_t i : sides) {
        size_t j = (i + 1) % n;
        add_quad(b, low[i], low[j], high[j], high[i]);
    }
    fill_polygon(b, reversed(low));
    end_closed_part(b);
}

void add_hexahedron(model &m, const points &corners)
{
    // The first four points form the bottom ring and the next four the top, so corners needs
    // exactly eight entries.
    add_prism(m, points(corners.begin(), corners.begin() + 4), points(corners.begin() + 4, corners.end()));
}

dvec turn_y(dvec p, dvec centre, double degrees)
{
    // For example, with degrees = 90, d = (1, 0, 0) becomes (0, 0, -1).
    double s = std::sin(radians(degrees)), c = std::cos(radians(degrees));
    dvec d = p - centre;
    return centre + dvec{d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

dvec turn_x(dvec p, dvec centre, double degrees)
{
    // For example, with degrees = 90, d = (0, 1, 0) becomes (0, 0, 1).
    double s = std::sin(radians(degrees)), c = std::cos(radians(degrees));
    dvec d = p - centre;
    return centre + dvec{d.x, d.y * c - d.z * s, d.y * s + d.z * c};
}

void add_box(model &m, dvec centre, dvec half, double yaw)
{
    // Adds the bottom four corners, then the top four, each going (-x,-z), (+x,-z), (+x,+z),
    // (-x,+z) before the yaw.
    points corners;
    for (double y : {-half.y, half.y})
        for (auto [sx, sz] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            corners.push_back(turn_y(centre + dvec{sx * half.x, y, sz * half.z}, centre, yaw));
    add_hexahedron(m, corners);
}

void add_lathe(model &m, const std::vector<profile_point> &profile, double cx, double cz, int n,
               double phase, double rx_scale, double rz_scale)
{
    part_builder b = begin_part(m);
    // The r tests compare with exactly 0. The bools act as 0 or 1 offsets in the ring range below.
    // For example, five profile points with r = 0 at both ends give rings for k = 1 to 3; the
    // first apex is added before the rings and the last after them.
    bool start_apex = profile.front().r == 0, end_apex = profile.back().r == 0;
    std::vector<loop> rings;
    uint32_t first_apex = 0;
    if (start_apex)
        first_apex = add_vertex(b, {cx, profile.front().y, cz});
    for (size_t k = start_apex; k < profile.size() - end_apex; k++)
        rings.push_back(add_loop(
            b, ellipse_xz(cx, profile[k].y, cz, profile[k].r * rx_scale, profile[k].r * rz_scale, n, phase)));
    if (start_apex)
        fill_fan(b, reversed(rings.front()), first_apex);
    sweep_end start = start_apex ? sweep_end::open : sweep_end::flat;
    if (end_apex)
        sweep_to_apex(b, rings, start, add_vertex(b, {cx, profile.back().y, cz}));
    else
        sweep(b, rings, start, sweep_end::flat);
    end_closed_part(b);
}

void add_revolved_ring(model &m, const std::vector<profile_point> &profile, dvec centre, int n, double phase)
{
    part_builder b = begin_part(m);
    std::vector<loop> sections;
    // Each section is the whole profile placed at angle a, in ellipse_xz's direction. Section
    // vertex k is profile point k, so there are n × profile.size() vertices.
    for (int i = 0; i < n; i++) {
        double a = radians(phase + 360.0 * i / n);
        dvec out{-std::sin(a), 0, -std::cos(a)};
        points section;
        for (profile_point q : profile)
            section.push_back(centre + out * q.r + dvec{0, q.y, 0});
        sections.push_back(add_loop(b, section));
    }
    // The bands between profile points, the highest first: the shots mostly
    // look down, so the lower faces, drawn last, fail the depth test where
    // the upper ones hide them instead of being shaded and then covered.
    size_t profile_points = profile.size();
    std::vector<size_t> bands(profile_points);
    for (size_t k = 0; k < profile_points; k++)
        bands[k] = k;
    auto height = [&](size_t k) { return profile[k].y + profile[(k + 1) % profile_points].y; };
    std::stable_sort(bands.begin(), bands.end(), [&](size_t p, size_t q) { return height(p) > height(q); });
    // Band k joins profile point k to point k + 1, wrapping to 0. Because the sections also wrap,
    // the surface closes without caps, using 2 × n × profile.size() triangles.
    for (size_t k : bands) {
        size_t l = (k + 1) % profile_points;
        for (int i = 0; i < n; i++) {
            const loop &a = sections[size_t(i)], &c = sections[size_t((i + 1) % n)];
            add_quad(b, a[k], a[l], c[l], c[k]);
        }
    }
    end_closed_part(b);
}

void add_slab(model &m, dvec corner, dvec u, dvec v, double width, double height, double thickness,
              const std::vector<slab_hole> &holes, double v0, double v1)
{
    // w is the unit normal. The front face lies thickness/2 along +w and the back face the same
    // distance along -w.
    dvec w = normalised(cross(u, v));
    part_builder b = begin_part(m);
    // One face's outline: corners A B C D, then each hole's TL TR BR BL.
    std::vector<std::pair<double, double>> flat = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    for (slab_hole h : holes)
        for (auto q : {std::pair{h.across0, v1}, {h.across1, v1}, {h.across1, v0}, {h.across0, v0}})
            flat.push_back(q);
    loop front, back;
    for (auto [s, t] : flat)
        front.push_back(add_vertex(b, corner + u * s + v * t + w * (thickness / 2)));
    for (auto [s, t] : flat)
        back.push_back(add_vertex(b, corner + u * s + v * t - w * (thickness / 2)));
    size_t k = holes.size();
    // The four slab corners are indices 0 to 3, followed by four per hole. TL and TR lie at v1 and
    // BR and BL at v0.
    auto hole = [](size_t i, int corner_index) { return 4 + 4 * i + size_t(corner_index); };
    enum { TL, TR, BR, BL };
    std::vector<loop> regions;
    // With no holes the face is the rectangle 0 1 2 3, which runs counter-clockwise in (u, v).
    if (k == 0) {
        regions.push_back({0, 1, 2, 3});
    } else {
        // Each region runs counter-clockwise in (u, v): a strip above the holes, one below, one
        // left of the first hole, one right of the last, and one between each pair of neighbours.
        // The regions assume holes sorted by across, apart from one another, inside the rectangle,
        // and with v0 < v1.
        loop top, bottom = {0, 1};
        for (size_t i = 0; i < k; i++)
            top.insert(top.end(), {uint32_t(hole(i, TL)), uint32_t(hole(i, TR))});
        top.insert(top.end(), {2, 3});
        for (size_t i = k; i-- > 0;)
            bottom.insert(bottom.end(), {uint32_t(hole(i, BR)), uint32_t(hole(i, BL))});
        regions.push_back(top);
        regions.push_back(bottom);
        regions.push_back({0, uint32_t(hole(0, BL)), uint32_t(hole(0, TL)), 3});
        regions.push_back({1, 2, uint32_t(hole(k - 1, TR)), uint32_t(hole(k - 1, BR))});
        for (size_t i = 0; i + 1 < k; i++)
            regions.push_back({uint32_t(hole(i, BR)), uint32_t(hole(i + 1, BL)), uint32_t(hole(i + 1, TL)),
                               uint32_t(hole(i, TR))});
    }
    for (const loop &r : regions) {
        loop f, c;
        for (uint32_t i : r)
            f.push_back(front[i]), c.push_back(back[i]);
        // The front keeps that winding, whose normal u × v points along +w, out of the front face.
        // The back copy is reversed so that it faces -w.
        fill_polygon(b, f);
        fill_polygon(b, reversed(c));
    }
    // Sides: for each edge P->Q that the front face runs along, the quad Q P P' Q'.
    std::vector<loop> boundaries = {{0, 1, 2, 3}};
    // Hole outlines run clockwise in (u, v), against the outer outline, so the solid lies on the
    // same side of every directed edge. Example with one hole: 16 vertices and 32 triangles, so 16
    // - 48 + 32 = 0, genus one.
    for (size_t i = 0; i < k; i++)
        boundaries.push_back({uint32_t(hole(i, TL)), uint32_t(hole(i, TR)), uint32_t(hole(i, BR)),
                              uint32_t(hole(i, BL))});
    for (const loop &r : boundaries)
        for (size_t i = 0; i < r.size(); i++) {
            uint32_t p = r[i], q = r[(i + 1) % r.size()];
            add_quad(b, front[q], front[p], back[p], back[q]);
        }
    end_closed_part(b);
}

std::vector<triangle> bevelled_box_triangles()
{
    std::vector<triangle> t;
    // Vertex 3c + k is corner c's k-th vertex, so each corner triangle uses only that corner's
    // three vertices.
    for (uint32_t c = 0; c < 8; c++)
        t.push_back({3 * c, 3 * c + 1, 3 * c + 2});
    static const uint32_t quads[18][4] = {
        // faces: -x, +x, -y, +y, -z, +z
        {0, 11, 22, 12}, {4, 16, 20, 6}, {2, 5, 8, 9}, {13, 21, 18, 15}, {1, 14, 17, 3}, {7, 19, 23, 10},
        // bevels along the twelve edges
        {0, 2, 9, 11}, {0, 12, 14, 1}, {1, 3, 5, 2}, {3, 17, 16, 4}, {4, 6, 8, 5}, {6, 20, 19, 7},
        {7, 10, 9, 8}, {10, 23, 22, 11}, {12, 22, 21, 13}, {13, 15, 17, 14}, {15, 18, 20, 16},
        {18, 21, 23, 19}};
    // Every quad is split along q[0]-q[2], unlike add_quad, giving 8 + 36 = 44 triangles.
    for (const auto &q : quads) {
        t.push_back({q[0], q[1], q[2]});
        t.push_back({q[0], q[2], q[3]});
    }
    return t;
}

void add_bevelled_box_vertices(model &m, const points &vertices)
{
    assert(vertices.size() == 24);
    part_builder b = begin_part(m);
    // l maps the table's numbers 0 to 23 to model indices, since the part's vertices start
    // wherever the model's list ended.
    loop l = add_loop(b, vertices);
    for (triangle t : bevelled_box_triangles())
        add_triangle(b, l[t.a], l[t.b], l[t.c]);
    end_closed_part(b);
}

void add_bevelled_box(model &m, dvec low, dvec high, double bevel, double yaw)
{
    // Each corner's three vertices lie on the three faces that meet there,
    // moved in by the bevel along the other two axes; the order of faces per
    // corner is the keys' layout.
    static const int corner_sides[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                           {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
    // The axis of the face each vertex lies on (0 x, 1 y, 2 z).
    static const int face_axis[8][3] = {{0, 2, 1}, {2, 0, 1}, {0, 2, 1}, {1, 2, 0},
                                        {0, 1, 2}, {1, 0, 2}, {1, 2, 0}, {1, 0, 2}};
    dvec centre = (low + high) * 0.5;
    const double lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
    points v;
    for (int c = 0; c < 8; c++)
        for (int k = 0; k < 3; k++) {
            double at[3];
            for (int axis = 0; axis < 3; axis++) {
                // Example: corner 0 is (-, -, -), and its vertex k = 0 lies on the x face. Before
                // the yaw it is therefore (low.x, low.y + bevel, low.z + bevel).
                double edge = corner_sides[c][axis] < 0 ? lo[axis] : hi[axis];
                double inward = corner_sides[c][axis] < 0 ? bevel : -bevel;
                at[axis] = axis == face_axis[c][k] ? edge : edge + inward;
            }
            v.push_back(turn_y({at[0], at[1], at[2]}, centre, yaw));
        }
    add_bevelled_box_vertices(m, v);
}

void add_ellipsoid(model &m, dvec centre, dvec u, dvec v, dvec w, dvec radii, int rings, int segments, double phase)
{
    part_builder b = begin_part(m);
    uint32_t south = add_vertex(b, centre - w * radii.z);
    std::vector<loop> loops;
    for (int k = 1; k <= rings; k++) {
        // polar lies strictly between 0 and π, so no ring collapses onto a pole. With rings = 3
        // the angles are 45°, 90° and 135°, and the middle ring has the full radii at the centre.
        double polar = M_PI * k / (rings + 1);
        dvec c = centre - w * (radii.z * std::cos(polar));
        loops.push_back(add_loop(b, ring_about(c, u, v, radii.x * std::sin(polar), radii.y * std::sin(polar),
                                               segments, phase)));
    }
    // The fan uses the first ring reversed, so it faces away from the next ring. The solid has
    // rings × segments + 2 vertices and 2 × segments × rings triangles.
    fill_fan(b, reversed(loops.front()), south);
    sweep_to_apex(b, loops, sweep_end::open, add_vertex(b, centre + w * radii.z));
    end_closed_part(b);
}
