// Building blocks of the mesh generator: a part under construction, rings of
// points joined into surfaces, and the simple solids the meshes are made of
// (prisms, boxes, lathes, rings, slabs with holes, bevelled boxes).
//
// Every closed solid is wound counter-clockwise seen from outside; open
// surfaces are turned to face away from a point inside the object.
//
// Depends on: model.h.
// Threads: single-threaded tool.
#pragma once

#include "model.h"

#include <vector>

using loop = std::vector<uint32_t>;
using points = std::vector<dvec>;

// A part under construction: its vertices and triangles go straight into the model.
struct part_builder {
    model *m;
    uint32_t first_vertex, first_triangle;
};

part_builder begin_part(model &m);
uint32_t add_vertex(part_builder &b, dvec p);
loop add_loop(part_builder &b, const points &ring);
void add_triangle(part_builder &b, uint32_t a, uint32_t c, uint32_t d);
// The loop a-b-c-d as two triangles, split along the shorter diagonal.
void add_quad(part_builder &b, uint32_t a, uint32_t c, uint32_t d, uint32_t e);
// Ends a closed part and winds it so that its volume is positive.
void end_closed_part(part_builder &b);
// Ends an open surface, turned so that its faces look away from `inside`.
void end_open_part(part_builder &b, dvec inside);

// Surfaces between loops. Loops run the same way round; join_loops makes the
// quads (a[i], a[i+1], b[i+1], b[i]).
void join_loops(part_builder &b, const loop &a, const loop &c);
// Like join_loops for loops of different sizes, matched by the angle of each
// vertex about the vertical line through `centre`.
void stitch_loops(part_builder &b, const loop &a, const loop &c, dvec centre);
// A flat polygon over the loop, wound the same way as the loop (ear clipping).
void fill_polygon(part_builder &b, const loop &l);
// A fan from `apex` to the loop, wound like the loop.
void fill_fan(part_builder &b, const loop &l, uint32_t apex);
// The loop the other way round, to cap a surface from its other side.
loop reversed(const loop &l);

// Joins the rings r[0] .. r[n-1] into one surface; each end ring is capped
// flat or left open, or (sweep_to_apex) the last ring is closed by a fan to
// an apex. The start cap faces away from the second ring.
enum class sweep_end { open, flat };
void sweep(part_builder &b, const std::vector<loop> &rings, sweep_end start, sweep_end end);
void sweep_to_apex(part_builder &b, const std::vector<loop> &rings, sweep_end start, uint32_t apex);

// Point rings.
// A regular polygon about (cx, y, cz) in the horizontal plane, vertex 0 at
// angle `phase` degrees, where angle a points to (-sin a, 0, -cos a) and the
// angles grow counter-clockwise seen from above.
points ring_xz(double cx, double y, double cz, double radius, int n, double phase = 0);
// The same ring with separate radii along x and z.
points ellipse_xz(double cx, double y, double cz, double rx, double rz, int n, double phase = 0);
// A ring about an arbitrary axis: centre c, radius vectors u and v (unit),
// point i at c + u r cos t + v r sin t with t = phase + 360 i / n.
points ring_about(dvec c, dvec u, dvec v, double ru, double rv, int n, double phase = 0);

// Whole closed parts.
// A prism: two rings of equal size with flat caps.
void add_prism(model &m, const points &bottom, const points &top);
// A box given by its eight corners: bottom four, then top four, each in the
// same order round.
void add_hexahedron(model &m, const points &corners);
// An axis-aligned box turned by `yaw` degrees about the vertical through its centre.
void add_box(model &m, dvec centre, dvec half, double yaw = 0);
// A lathe: profile points (radius, height) swept round a vertical axis through
// (cx, cz) with n segments. A profile point of radius 0 at an end becomes an
// apex; otherwise the end gets a flat cap.
struct profile_point {
    double r, y;
};
void add_lathe(model &m, const std::vector<profile_point> &profile, double cx, double cz, int n,
               double phase = 0, double rx_scale = 1, double rz_scale = 1);
// A ring (genus one): the closed profile (radius, height) swept round the
// vertical axis through (cx, base_y, cz), n segments.
void add_revolved_ring(model &m, const std::vector<profile_point> &profile, dvec centre, int n,
                       double phase = 0);
// A flat slab (genus = holes): a width x height rectangle in the plane of u
// (across) and v (up) from `corner`, `thickness` along u x v, with a row of
// rectangular holes from across0 to across1, all from v0 to v1.
struct slab_hole {
    double across0, across1;
};
void add_slab(model &m, dvec corner, dvec u, dvec v, double width, double height,
              double thickness, const std::vector<slab_hole> &holes, double v0, double v1);
// The bevelled box of the piano keys: 24 vertices, 8 corner triangles and 18
// quads. `vertices` holds the 24 vertex positions in the keys' layout.
void add_bevelled_box_vertices(model &m, const points &vertices);
// A bevelled box from its extents and bevel size, turned by `yaw` about its
// vertical centre line.
void add_bevelled_box(model &m, dvec low, dvec high, double bevel, double yaw = 0);
// The keys' triangle list (44 triangles) for vertex numbers 0..23.
std::vector<triangle> bevelled_box_triangles();

// Moves the vertices of part `index` through f.
template <class F> void transform_part(model &m, size_t index, F f)
{
    const part &p = m.parts[index];
    for (uint32_t i = 0; i < p.vertex_count; i++)
        m.positions[p.first_vertex + i] = f(m.positions[p.first_vertex + i]);
}
// Turns p by `degrees` about the vertical axis through `centre`, the way the
// scene's yaw turns: +x toward -z.
dvec turn_y(dvec p, dvec centre, double degrees);
// Turns p about the x axis through `centre` (right-handed).
dvec turn_x(dvec p, dvec centre, double degrees);

// An ellipsoid with poles: `rings` rings of `segments` points between the
// poles at centre -/+ w * radii.z; u and v (unit, across w) carry radii.x and
// radii.y. The rings start at angle `phase` from u toward v.
void add_ellipsoid(model &m, dvec centre, dvec u, dvec v, dvec w, dvec radii, int rings, int segments,
                   double phase = 0);
